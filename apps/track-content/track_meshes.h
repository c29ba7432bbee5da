// Procedural meshes of the track: gate walls with a shaped opening, the empty
// gate frame, road and curb ribbons along straight and quarter-turn paths, and
// the finish line. Triangles face outward (clockwise seen from outside).
#pragma once
#include "polygon.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"
#include <string>
#include <vector>

namespace trackgen {

struct MeshData {
    std::vector<rt::Vector3> positions, normals;
    std::vector<rt::Color> colors;  // empty, or one per vertex
    std::vector<uint32_t> indices;

    // Adds a flat triangle or quad, wound so its face looks along `normal`.
    void triangle(rt::Vector3 a, rt::Vector3 b, rt::Vector3 c, rt::Vector3 normal, rt::Color color = rt::Color::white());
    void quad(rt::Vector3 a, rt::Vector3 b, rt::Vector3 c, rt::Vector3 d, rt::Vector3 normal, rt::Color color = rt::Color::white());
    void box(rt::Vector3 min, rt::Vector3 max, rt::Color color = rt::Color::white());
    void append(const MeshData& other);
    bool useColors = false;
};

// A wall across one lane (x across, y up, z along the road; origin at the wall's
// foot) with the opening cut out of it: `opening` in the wall plane, counter-clockwise.
MeshData gateWall(const Polygon& opening);
// Two posts and a lintel: the frame a gate shows when it has no wall.
MeshData gateFrame();

// The centre line of a segment and the lateral offset from it.
struct TrackPath {
    enum class Kind { Straight, LeftTurn, RightTurn } kind = Kind::Straight;
    float length = 10;  // straights: along z; turns: the centre line's arc length
    float start = 0;    // along z before the path begins: an arc after a straight lead-in
    int samples = 10;

    static TrackPath straight(float length);
    static TrackPath turn(bool left, float start = 0);
    // A point `lateral` to the right of the centre line at arc distance s, height y.
    rt::Vector3 point(float lateral, float s, float y = 0) const;
    rt::Vector3 right(float s) const;
};

// The drivable surface and the slab's sides (palette ground material 0).
MeshData roadMesh(const TrackPath& path);
// Raised curbs on both edges and the dashed line between the lanes (ground material 1).
MeshData borderMesh(const TrackPath& path);
// A chequered band across the road at z, with vertex colours.
MeshData finishLineMesh(float z);
// Posts and a chequered banner over the road at z, with vertex colours.
MeshData finishArchMesh(float z);

} // namespace trackgen

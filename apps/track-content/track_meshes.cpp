/*
 * Turns a gate opening or a stretch of track into vertex positions, normals, colors and triangle
 * indices. The basic shapes fix their own winding from the normal they are given, so the builders
 * above them mostly think in corners and facing directions. Road and curb pieces are swept along a
 * path that maps sideways offset, distance and height to a position, which lets the same strip
 * code serve straights and turns. The gate wall instead starts from a 2D triangulation, whose area
 * is checked before it is extruded to the wall's thickness. Builders append to a mesh and return
 * it by value, with no state shared between calls.
 */
#include "track_meshes.h"
#include "game/content/track_layout.h"
#include <cmath>
#include <stdexcept>
#include <string>

using rt::Color;
using rt::Vector2;
using rt::Vector3;
using namespace content;

namespace trackgen {

namespace {
constexpr float kHalfPi = 1.57079632679f;
constexpr float kCurbHeight = 0.15f;
const Color kDark(0.08f, 0.08f, 0.1f, 1), kLight(0.96f, 0.96f, 0.96f, 1), kPost(0.55f, 0.56f, 0.6f, 1);
} // namespace

// Swaps b and c when the corners wind against the normal, so callers may pass them in either
// order. Vertices are not shared with neighbouring triangles, which keeps edges hard.
void MeshData::triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 normal, Color color) {
    if (Vector3::dot(Vector3::cross(b - a, c - a), normal) < 0) std::swap(b, c);
    uint32_t base = uint32_t(positions.size());
    for (Vector3 p : {a, b, c}) {
        positions.push_back(p);
        normals.push_back(normal);
        colors.push_back(color);
    }
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void MeshData::quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal, Color color) {
    // a b c d go round the quad; shared corners keep the vertex count down.
    bool flip = Vector3::dot(Vector3::cross(b - a, c - a), normal) < 0;
    uint32_t base = uint32_t(positions.size());
    for (Vector3 p : {a, b, c, d}) {
        positions.push_back(p);
        normals.push_back(normal);
        colors.push_back(color);
    }
    // Both orders split the quad along a-c; the flipped one reverses each triangle. The facing
    // test looks at a, b and c alone, so the corners must go round a flat, convex quad, in either
    // direction.
    if (flip) indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    else indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// The flags in P pick the low or high corner on each axis. mn must be below mx on every axis: the
// normals are fixed, so swapped bounds would turn faces inward.
void MeshData::box(Vector3 mn, Vector3 mx, Color color) {
    auto P = [&](int x, int y, int z) { return Vector3(x ? mx.x : mn.x, y ? mx.y : mn.y, z ? mx.z : mn.z); };
    quad(P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1), Vector3::right(), color);
    quad(P(0, 0, 0), P(0, 0, 1), P(0, 1, 1), P(0, 1, 0), Vector3::left(), color);
    quad(P(0, 1, 0), P(0, 1, 1), P(1, 1, 1), P(1, 1, 0), Vector3::up(), color);
    quad(P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1), Vector3::down(), color);
    quad(P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1), Vector3::forward(), color);
    quad(P(0, 0, 0), P(0, 1, 0), P(1, 1, 0), P(1, 0, 0), Vector3::back(), color);
}

void MeshData::append(const MeshData& o) {
    // Taken before the vertices are inserted, because the other mesh's indices count from zero and
    // must be shifted past those already here.
    uint32_t base = uint32_t(positions.size());
    positions.insert(positions.end(), o.positions.begin(), o.positions.end());
    normals.insert(normals.end(), o.normals.begin(), o.normals.end());
    colors.insert(colors.end(), o.colors.begin(), o.colors.end());
    for (uint32_t i : o.indices) indices.push_back(base + i);
    // One colored part switches vertex colors on for the whole merged mesh, so the colors stored
    // in the other parts start to count as well.
    useColors = useColors || o.useColors;
}

// The opening must be counter-clockwise, lie strictly inside the wall rectangle and already be in
// wall coordinates: x centred on the gate, y up from its base.
MeshData gateWall(const Polygon& opening) {
    const float w = kGateWidth / 2, h = kGateHeight, t = kGateThickness / 2;
    const Polygon outer = {{-w, 0}, {w, 0}, {w, h}, {-w, h}};
    Triangulation tri = triangulateWithHole(outer, opening);
    // The faces must cover the wall exactly once around the opening.
    double covered = 0;
    for (size_t i = 0; i < tri.triangles.size(); i += 3)
        covered += signedArea({tri.points[tri.triangles[i]], tri.points[tri.triangles[i + 1]], tri.points[tri.triangles[i + 2]]});
    // A clockwise opening has negative area, which would raise this above the full wall's area.
    // The tolerance is relative: for 10 square units, a difference of up to 0.001 passes.
    const double expected = signedArea(outer) - signedArea(opening);
    if (std::fabs(covered - expected) > 1e-4 * expected)
        throw std::runtime_error("gate wall triangulation covers " + std::to_string(covered) + " instead of " + std::to_string(expected));
    MeshData m;
    // Both faces share the triangulation: one vertex per point per face.
    for (float z : {-t, t}) {
        const Vector3 n = z < 0 ? Vector3::back() : Vector3::forward();
        uint32_t base = uint32_t(m.positions.size());
        for (Vector2 p : tri.points) {
            m.positions.push_back({p.x, p.y, z});
            m.normals.push_back(n);
            m.colors.push_back(Color::white());
        }
        // Counter-clockwise in (x, y) faces +z.
        for (size_t i = 0; i < tri.triangles.size(); i += 3) {
            uint32_t a = base + tri.triangles[i], b = base + tri.triangles[i + 1], c = base + tri.triangles[i + 2];
            // The back face is seen from the other side, so the same triangle needs its last two
            // corners swapped.
            if (z < 0) m.indices.insert(m.indices.end(), {a, c, b});
            else m.indices.insert(m.indices.end(), {a, b, c});
        }
    }
    // The opening's inner sides look into the opening.
    for (size_t i = 0, n = opening.size(); i < n; ++i) {
        Vector2 a = opening[i], b = opening[(i + 1) % n];
        Vector2 e = (b - a).normalized();
        // The edge direction turned a quarter to the left, which is the inside of a
        // counter-clockwise outline. A bottom edge running along (1, 0) gets the normal (0, 1), up
        // into the hole.
        Vector3 normal(-e.y, e.x, 0);
        m.quad({a.x, a.y, -t}, {b.x, b.y, -t}, {b.x, b.y, t}, {a.x, a.y, t}, normal);
    }
    m.quad({-w, 0, -t}, {-w, h, -t}, {-w, h, t}, {-w, 0, t}, Vector3::left());
    m.quad({w, 0, -t}, {w, 0, t}, {w, h, t}, {w, h, -t}, Vector3::right());
    m.quad({-w, h, -t}, {-w, h, t}, {w, h, t}, {w, h, -t}, Vector3::up());
    m.quad({-w, 0, -t}, {w, 0, -t}, {w, 0, t}, {-w, 0, t}, Vector3::down());
    return m;
}

// The posts stop where the top beam begins. Running them to full height would put coplanar faces
// on top of each other and make them flicker.
MeshData gateFrame() {
    const float w = kGateWidth / 2, h = kGateHeight, t = kGateThickness / 2, post = 0.3f;
    MeshData m;
    m.box({-w, 0, -t}, {-w + post, h - post, t});
    m.box({w - post, 0, -t}, {w, h - post, t});
    m.box({-w, h - post, -t}, {w, h, t});
    return m;
}

TrackPath TrackPath::straight(float length) {
    TrackPath p;
    p.kind = Kind::Straight;
    p.length = length;
    // Rounding up keeps rows at one unit or shorter: a length of 7.2 gives 8 rows of 0.9.
    p.samples = int(std::ceil(length));  // about one row per unit, for the road's bend
    return p;
}

// A quarter circle whose length is measured along the centre line. With 24 samples, each row turns
// 3.75 degrees.
TrackPath TrackPath::turn(bool left, float start) {
    TrackPath p;
    p.kind = left ? Kind::LeftTurn : Kind::RightTurn;
    p.length = kTurnRadius * kHalfPi;
    p.start = start;
    p.samples = 24;
    return p;
}

// Positive lateral is to the right of travel. A left turn circles a centre at x = -kTurnRadius, so
// moving right lengthens the radius; a right turn mirrors this and shortens it. At s = 0 both give
// x = lateral and z = start, which lines up with a straight's cross-section. Offsets must stay
// smaller than the turn radius, or the inner side folds through the centre.
Vector3 TrackPath::point(float lateral, float s, float y) const {
    if (kind == Kind::Straight) return {lateral, y, start + s};
    const float a = s / kTurnRadius;
    if (kind == Kind::LeftTurn) {
        const float r = kTurnRadius + lateral;
        return {-kTurnRadius + r * std::cos(a), y, start + r * std::sin(a)};
    }
    const float r = kTurnRadius - lateral;
    return {kTurnRadius - r * std::cos(a), y, start + r * std::sin(a)};
}

// The unit direction in which point() moves as lateral grows, so the two must change together. A
// left turn ends with (0, 0, 1), as travel then runs along -x.
Vector3 TrackPath::right(float s) const {
    if (kind == Kind::Straight) return Vector3::right();
    const float a = s / kTurnRadius;
    return kind == Kind::LeftTurn ? Vector3(std::cos(a), 0, std::sin(a)) : Vector3(std::cos(a), 0, -std::sin(a));
}

namespace {

// A strip between two lateral offsets at one height (facing up), or at one
// lateral offset between two heights (facing along ±right), from s0 to s1.
void flatStrip(MeshData& m, const TrackPath& path, float d0, float d1, float y, float s0, float s1, int rows) {
    for (int i = 0; i < rows; ++i) {
        // A row's end and the next row's start come from the same expression, so their vertices
        // match exactly and no crack opens between them.
        float a = s0 + (s1 - s0) * float(i) / float(rows), b = s0 + (s1 - s0) * float(i + 1) / float(rows);
        m.quad(path.point(d0, a, y), path.point(d1, a, y), path.point(d1, b, y), path.point(d0, b, y), Vector3::up());
    }
}

void wallStrip(MeshData& m, const TrackPath& path, float d, float y0, float y1, float side) {
    for (int i = 0; i < path.samples; ++i) {
        float a = path.length * float(i) / float(path.samples), b = path.length * float(i + 1) / float(path.samples);
        // The average of the two end directions is perpendicular to the chord between them, so it
        // is the true normal of this flat segment even on a turn.
        Vector3 n = (path.right(a) + path.right(b)).normalized() * side;
        m.quad(path.point(d, a, y0), path.point(d, a, y1), path.point(d, b, y1), path.point(d, b, y0), n);
    }
}

void endCap(MeshData& m, const TrackPath& path, float s, float d0, float d1, float y0, float y1, float dir) {
    // On a straight this is +z. A dir of -1 makes the cap face back from the start, 1 makes it
    // face onward from the end.
    Vector3 forward = Vector3::cross(path.right(s), Vector3::up());  // along the road
    m.quad(path.point(d0, s, y0), path.point(d1, s, y0), path.point(d1, s, y1), path.point(d0, s, y1), forward * dir);
}

} // namespace

// The top covers the lanes alone, while the sides stand at the outer edge of the curbs. The strips
// left open between them are covered by the curb tops from borderMesh, so the two meshes belong
// together on the same path.
MeshData roadMesh(const TrackPath& path) {
    MeshData m;
    const float edge = kRoadHalfWidth + kCurbWidth;
    flatStrip(m, path, -kRoadHalfWidth, kRoadHalfWidth, 0, 0, path.length, path.samples);
    wallStrip(m, path, -edge, -kGroundDepth, 0, -1);
    wallStrip(m, path, edge, -kGroundDepth, 0, 1);
    endCap(m, path, 0, -edge, edge, -kGroundDepth, 0, -1);
    endCap(m, path, path.length, -edge, edge, -kGroundDepth, 0, 1);
    return m;
}

MeshData borderMesh(const TrackPath& path) {
    MeshData m;
    const float in = kRoadHalfWidth, out = kRoadHalfWidth + kCurbWidth;
    for (float side : {-1.0f, 1.0f}) {
        flatStrip(m, path, side < 0 ? -out : in, side < 0 ? -in : out, kCurbHeight, 0, path.length, path.samples);
        // The inner side faces the road, hence the negated side; the outer one faces away from it.
        wallStrip(m, path, in * side, 0, kCurbHeight, -side);
        wallStrip(m, path, out * side, 0, kCurbHeight, side);
        endCap(m, path, 0, side < 0 ? -out : in, side < 0 ? -in : out, 0, kCurbHeight, -1);
        endCap(m, path, path.length, side < 0 ? -out : in, side < 0 ? -in : out, 0, kCurbHeight, 1);
    }
    // Dashes between the lanes: 1.5 long every 3 units, lifted just off the road.
    const float dash = 1.5f, period = 3.0f, half = 0.07f;
    // Starting half a gap in keeps the rhythm across joined pieces whose length is a multiple of
    // 3: a length of 6 has dashes at 0.75 and 3.75, ending 0.75 before the join. A dash that would
    // not fit whole is dropped, and the small allowance keeps one that ends exactly at the edge
    // despite rounding.
    for (float s = 0.75f; s + dash <= path.length + 1e-3f; s += period)
        flatStrip(m, path, -half, half, 0.01f, s, s + dash, path.kind == TrackPath::Kind::Straight ? 2 : 3);
    return m;
}

MeshData finishLineMesh(float z) {
    MeshData m;
    m.useColors = true;
    const int columns = 12, rows = 2;
    // The height lies just above both the road surface and the lane dashes at 0.01, so the checks
    // are not hidden by either.
    const float w = 2 * kRoadHalfWidth / columns, depth = 0.6f, y = 0.012f;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The two rows are centred on z, reaching 0.6 to each side of it.
            float x0 = -kRoadHalfWidth + w * float(c), z0 = z - depth * rows / 2 + depth * float(r);
            m.quad({x0, y, z0}, {x0 + w, y, z0}, {x0 + w, y, z0 + depth}, {x0, y, z0 + depth}, Vector3::up(),
                   (r + c) % 2 ? kDark : kLight);
        }
    return m;
}

MeshData finishArchMesh(float z) {
    MeshData m;
    m.useColors = true;
    // The posts stand on the middle of each curb's width.
    const float x = kRoadHalfWidth + kCurbWidth / 2, post = 0.3f, top = 4.6f, banner = 0.8f, t = 0.1f;
    m.box({-x - post / 2, 0, z - post / 2}, {-x + post / 2, top, z + post / 2}, kPost);
    m.box({x - post / 2, 0, z - post / 2}, {x + post / 2, top, z + post / 2}, kPost);
    const int columns = 16, rows = 2;
    // The banner spans heights 3.7 to 4.5, leaving 0.1 of post above it.
    const float w = 2 * x / columns, h = banner / rows, y0 = top - banner - 0.1f;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            float x0 = -x + w * float(c), yy = y0 + h * float(r);
            Color col = (r + c) % 2 ? kDark : kLight;
            m.quad({x0, yy, z - t}, {x0 + w, yy, z - t}, {x0 + w, yy + h, z - t}, {x0, yy + h, z - t}, Vector3::back(), col);
            m.quad({x0, yy, z + t}, {x0 + w, yy, z + t}, {x0 + w, yy + h, z + t}, {x0, yy + h, z + t}, Vector3::forward(), col);
        }
    // Top and bottom close the banner. Its ends need no faces, because they lie at the post
    // centres and the banner, 0.2 thick, is hidden inside the 0.3 posts there.
    m.quad({-x, y0 + banner, z - t}, {x, y0 + banner, z - t}, {x, y0 + banner, z + t}, {-x, y0 + banner, z + t}, Vector3::up(), kDark);
    m.quad({-x, y0, z - t}, {x, y0, z - t}, {x, y0, z + t}, {-x, y0, z + t}, Vector3::down(), kDark);
    return m;
}

} // namespace trackgen

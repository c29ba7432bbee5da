// 2D polygon work for gate openings: the union of two star-shaped outlines, and
// ear-clipping triangulation of a rectangle with one polygonal hole.
#pragma once
#include "platform/math/vector.h"
#include <cstdint>
#include <vector>

namespace trackgen {

using Polygon = std::vector<rt::Vector2>;

double signedArea(const Polygon& p);
// Even-odd rule; points on an edge may go either way.
bool contains(const Polygon& p, rt::Vector2 q);
// Distance from q to the polygon's boundary.
float boundaryDistance(const Polygon& p, rt::Vector2 q);

// The union of two counter-clockwise outlines that are both star-shaped around
// some common point; the result is counter-clockwise and contains every point
// of both. Outlines without such a point go through contourUnion.
Polygon starUnion(const Polygon& a, const Polygon& b);

// The union's outer boundary traced from a sampled distance field (any simple
// outlines); accurate to a small fraction of a grid cell.
Polygon contourUnion(const Polygon& a, const Polygon& b, int resolution = 440);
// Douglas-Peucker simplification of a closed ring.
Polygon simplify(const Polygon& p, float tolerance);

// Drops vertices that lie on the line through their neighbours (within `tolerance`).
Polygon dropCollinear(const Polygon& p, float tolerance = 1e-5f);

struct Triangulation {
    std::vector<rt::Vector2> points;   // outer points, then the hole's
    std::vector<uint32_t> triangles;   // counter-clockwise index triples
};
// Triangulates the region inside `outer` and outside `hole` (both
// counter-clockwise, the hole strictly inside). `outer` must be convex.
Triangulation triangulateWithHole(const Polygon& outer, const Polygon& hole);

} // namespace trackgen

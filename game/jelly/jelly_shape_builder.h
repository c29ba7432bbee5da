// Builds the jelly's shape meshes from one sphere-topology base mesh: every
// shape moves the same base vertices, so all shapes share one vertex count,
// order and triangle list (the elastic mesh blends them vertex by vertex).
// The content tool apps/jelly-shapes writes them to assets/meshes/jelly/.
#pragma once
#include "game/jelly/jelly_state.h"
#include "platform/render/mesh.h"
#include <memory>
#include <vector>

namespace jelly {

// Vertex count of an icosphere: 10 * 4^s + 2 (2: 162, 3: 642, 4: 2,562, 5: 10,242).
int icosphereVertexCount(int subdivisions);
// The unit sphere (radius 1, centred at the origin), triangles clockwise seen from
// outside. Its vertices run row by row through five flat strips of the
// triangle lattice, the two poles last, so most vertices find their
// neighbours at the same index offsets (the elastic mesh relies on that for
// speed, not for results). Throws std::invalid_argument for subdivisions outside 0..7.
std::shared_ptr<rt::Mesh> buildIcosphere(int subdivisions);
// Coarser triangle lists of a mesh in buildIcosphere's vertex order and
// topology (every shape mesh built from it): each undoes one subdivision, over
// the same vertices, down to no fewer than `minTriangles`; each list's
// triangles keep their winding. Empty when the mesh is not such a sphere.
std::vector<std::vector<uint32_t>> icosphereCoarserLevels(const std::vector<uint32_t>& triangles, int vertexCount,
                                                          int minTriangles);
// The shape standing on y = 0: its outline (shape_outlines.h) lifted by 0.5 in
// x-y, with a rounded depth along z. Normals are recomputed from the triangles.
std::shared_ptr<rt::Mesh> buildShapeMesh(const rt::Mesh& unitSphere, JellyState state);

} // namespace jelly

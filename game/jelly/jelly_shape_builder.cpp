#include "game/jelly/jelly_shape_builder.h"
#include "game/jelly/shape_outlines.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>

using rt::Vector2;
using rt::Vector3;

namespace jelly {

namespace {

// Depth of each shape: exponent of the rounded profile (2 round, larger boxier)
// and half its thickness along z.
struct Depth {
    float exponent;
    float halfDepth;
};

Depth depthOf(JellyState s) {
    switch (s) {
    case JellyState::SPHERE: return {2.0f, 0.5f};
    case JellyState::CYLINDER: return {4.0f, 0.0f};  // follows the circular cross-section
    case JellyState::CUBE: return {5.0f, 0.5f};
    case JellyState::RECTANGLE: return {4.0f, 0.3f};
    case JellyState::HEXAGON: return {3.0f, 0.36f};
    case JellyState::TRAPEZOID: return {3.5f, 0.32f};
    default: return {3.0f, 0.3f};
    }
}

// Farthest crossing of the ray centre + t * dir with the outline.
float rayToOutline(const std::vector<Vector2>& poly, Vector2 centre, Vector2 dir) {
    float best = 0;
    for (size_t i = 0, n = poly.size(); i < n; ++i) {
        Vector2 a = poly[i] - centre, b = poly[(i + 1) % n] - centre;
        Vector2 e = b - a;
        float den = dir.x * e.y - dir.y * e.x;
        if (std::fabs(den) < 1e-12f) continue;
        float t = (a.x * e.y - a.y * e.x) / den;       // along the ray
        float u = (a.x * dir.y - a.y * dir.x) / den;   // along the edge
        if (u >= -1e-6f && u <= 1 + 1e-6f && t > best) best = t;
    }
    return best;
}

} // namespace

int icosphereVertexCount(int subdivisions) { return 10 * (1 << (2 * subdivisions)) + 2; }

std::shared_ptr<rt::Mesh> buildIcosphere(int subdivisions) {
    if (subdivisions < 0 || subdivisions > 7)
        throw std::invalid_argument("icosphere subdivisions must be 0..7, not " + std::to_string(subdivisions));
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vector3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : v) p = p.normalized();
    const std::vector<uint32_t> baseTriangles = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2,
                                                 10, 7, 6, 7, 1, 8, 3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5,
                                                 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    std::vector<uint32_t> f = baseTriangles;
    // Where each vertex sits on the twenty faces it touches: (face, a, b) are
    // its weights on the face's second and third corners, in steps of the
    // current subdivision (the first corner has the rest).
    struct FacePlace {
        int face, a, b;
    };
    std::vector<std::vector<FacePlace>> places(v.size());
    for (size_t i = 0; i < f.size(); i += 3) {
        const int face = int(i / 3);
        places[f[i]].push_back({face, 0, 0});
        places[f[i + 1]].push_back({face, 1, 0});
        places[f[i + 2]].push_back({face, 0, 1});
    }
    const auto placeOn = [&](uint32_t vertex, int face) {
        for (const FacePlace& p : places[vertex])
            if (p.face == face) return p;
        throw std::logic_error("icosphere: a vertex is not on the face it was made on");
    };
    for (int s = 0; s < subdivisions; ++s) {
        for (auto& list : places)
            for (FacePlace& p : list) p.a *= 2, p.b *= 2;
        std::unordered_map<uint64_t, uint32_t> mid;
        auto midpoint = [&](uint32_t a, uint32_t b, int face) {
            const FacePlace pa = placeOn(a, face), pb = placeOn(b, face);
            const FacePlace here{face, (pa.a + pb.a) / 2, (pa.b + pb.b) / 2};
            uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) {
                auto& known = places[it->second];
                if (std::none_of(known.begin(), known.end(), [&](const FacePlace& p) { return p.face == face; }))
                    known.push_back(here);
                return it->second;
            }
            v.push_back(((v[a] + v[b]) * 0.5f).normalized());
            uint32_t id = uint32_t(v.size() - 1);
            mid.emplace(key, id);
            places.push_back({here});
            return id;
        };
        std::vector<uint32_t> next;
        next.reserve(f.size() * 4);
        for (size_t i = 0; i < f.size(); i += 3) {
            // Each triangle splits into four in its place, so a triangle's base face is its index over 4^s.
            const int face = int(i / 3) >> (2 * s);
            uint32_t a = f[i], b = f[i + 1], c = f[i + 2];
            uint32_t ab = midpoint(a, b, face), bc = midpoint(b, c, face), ca = midpoint(c, a, face);
            uint32_t tris[] = {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca};
            next.insert(next.end(), std::begin(tris), std::end(tris));
        }
        f = std::move(next);
    }
    // Clockwise from outside in a left-handed world: (b - a) x (c - a) points out.
    for (size_t i = 0; i < f.size(); i += 3) {
        Vector3 a = v[f[i]], b = v[f[i + 1]], c = v[f[i + 2]];
        if (Vector3::dot(Vector3::cross(b - a, c - a), a + b + c) < 0) std::swap(f[i + 1], f[i + 2]);
    }

    // Vertex order: the twenty faces unfold into five flat strips of four, from
    // vertex 0 down to vertex 3, each an m x 2m piece of one triangle lattice.
    // Strip k owns the lattice rows i = 1..m, each of the 2m points j = 0..2m-1,
    // and the two poles come last. Along a row, the neighbours of an inner point
    // are the same index offsets, so the elastic mesh sums its normals from
    // contiguous runs.
    const int m = 1 << subdivisions;
    const uint32_t upper[5] = {11, 5, 1, 7, 10};  // the ring around vertex 0, in winding order
    const uint32_t lower[5] = {4, 9, 8, 6, 2};    // below each edge of that ring
    // Lattice place (in steps of m) of the corners of each strip.
    const auto stripPlace = [&](int k, uint32_t corner, int& i, int& j) {
        const uint32_t u0 = upper[k], u1 = upper[(k + 1) % 5], l0 = lower[k], l1 = lower[(k + 1) % 5];
        const std::pair<uint32_t, std::pair<int, int>> table[] = {{0, {0, 0}}, {u0, {1, 0}}, {u1, {0, 1}},
                                                                  {l0, {1, 1}}, {l1, {0, 2}}, {3, {1, 2}}};
        for (const auto& [id, place] : table)
            if (id == corner) {
                i = place.first, j = place.second;
                return true;
            }
        return false;
    };
    // Per face, its strip and its corners' lattice places.
    struct FaceFrame {
        int strip = -1;
        int i[3], j[3];
    };
    std::vector<FaceFrame> frames(20);
    for (int face = 0; face < 20; ++face)
        for (int k = 0; k < 5 && frames[size_t(face)].strip < 0; ++k) {
            FaceFrame fr;
            bool all = true;
            for (int c = 0; c < 3 && all; ++c) all = stripPlace(k, baseTriangles[size_t(3 * face + c)], fr.i[c], fr.j[c]);
            if (all) fr.strip = k, frames[size_t(face)] = fr;
        }
    const uint32_t poles = uint32_t(10 * m * m);
    std::vector<uint32_t> order(v.size(), UINT32_MAX);  // old index -> new index
    for (size_t old = 0; old < v.size(); ++old) {
        if (old == 0 || old == 3) {
            order[old] = poles + (old == 0 ? 0 : 1);
            continue;
        }
        for (const FacePlace& p : places[old]) {
            const FaceFrame& fr = frames[size_t(p.face)];
            const int w0 = m - p.a - p.b;
            const int i = w0 * fr.i[0] + p.a * fr.i[1] + p.b * fr.i[2];
            const int j = w0 * fr.j[0] + p.a * fr.j[1] + p.b * fr.j[2];
            if (i >= 1 && i <= m && j >= 0 && j < 2 * m) {
                const uint32_t index = uint32_t(fr.strip * 2 * m * m + (i - 1) * 2 * m + j);
                if (order[old] != UINT32_MAX && order[old] != index)
                    throw std::logic_error("icosphere: a vertex falls in two strips");
                order[old] = index;
            }
        }
    }
    std::vector<Vector3> ordered(v.size());
    std::vector<bool> taken(v.size(), false);
    for (size_t old = 0; old < v.size(); ++old) {
        if (order[old] >= v.size() || taken[order[old]]) throw std::logic_error("icosphere: the strip order is not a permutation");
        taken[order[old]] = true;
        ordered[order[old]] = v[old];
    }
    for (uint32_t& index : f) index = order[index];

    auto mesh = std::make_shared<rt::Mesh>("icosphere" + std::to_string(subdivisions));
    mesh->setVertices(ordered);
    mesh->setNormals(std::move(ordered));
    mesh->setTriangles(std::move(f));
    mesh->recalculateBounds();
    return mesh;
}

namespace {

// One subdivision undone: a triangle with no coarse corner is the middle of
// four, and across each of its edges lies a triangle with one coarse corner.
// The middle (ab, bc, ca) of (a, b, c) has c across (bc, ca), a across (ca, ab)
// and b across (ab, bc), in the same winding. Empty when the list is not that.
std::vector<uint32_t> undoSubdivision(const std::vector<uint32_t>& fine, const std::function<bool(uint32_t)>& coarse) {
    std::unordered_map<uint64_t, uint32_t> opposite;  // directed edge -> its triangle's third corner
    opposite.reserve(fine.size());
    const auto key = [](uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; };
    for (size_t i = 0; i < fine.size(); i += 3)
        for (int k = 0; k < 3; ++k) opposite[key(fine[i + size_t(k)], fine[i + size_t((k + 1) % 3)])] = fine[i + size_t((k + 2) % 3)];
    std::vector<uint32_t> out;
    size_t corners = 0;
    for (size_t i = 0; i < fine.size(); i += 3) {
        const uint32_t x = fine[i], y = fine[i + 1], z = fine[i + 2];
        const int n = int(coarse(x)) + int(coarse(y)) + int(coarse(z));
        if (n == 1) {
            ++corners;
            continue;
        }
        if (n != 0) return {};
        uint32_t across[3];
        const uint32_t edge[3][2] = {{x, y}, {y, z}, {z, x}};
        for (int k = 0; k < 3; ++k) {
            auto it = opposite.find(key(edge[k][1], edge[k][0]));
            if (it == opposite.end() || !coarse(it->second)) return {};
            across[k] = it->second;
        }
        out.insert(out.end(), {across[2], across[0], across[1]});
    }
    if (out.size() * 4 != fine.size() || corners * 4 != 3 * (fine.size() / 3)) return {};
    return out;
}

} // namespace

std::vector<std::vector<uint32_t>> icosphereCoarserLevels(const std::vector<uint32_t>& triangles, int vertexCount,
                                                          int minTriangles) {
    std::vector<std::vector<uint32_t>> levels;
    int m = 1;
    while (10 * m * m + 2 < vertexCount) m *= 2;
    if (10 * m * m + 2 != vertexCount || triangles.size() != size_t(20 * m * m) * 3) return levels;
    const uint32_t poles = uint32_t(10 * m * m);
    const std::vector<uint32_t>* fine = &triangles;
    // The lattice place of vertex k*2m^2 + (i-1)*2m + j is row i, column j of
    // strip k; a coarser level keeps the places on every other row and column.
    for (int stride = 2; stride <= m && int(fine->size() / 12) >= minTriangles; stride *= 2) {
        auto coarse = [&](uint32_t v) {
            if (v >= poles) return true;
            const uint32_t rest = v % uint32_t(2 * m * m);
            const uint32_t i = rest / uint32_t(2 * m) + 1, j = rest % uint32_t(2 * m);
            return i % uint32_t(stride) == 0 && j % uint32_t(stride) == 0;
        };
        std::vector<uint32_t> level = undoSubdivision(*fine, coarse);
        if (level.empty()) break;
        levels.push_back(std::move(level));
        fine = &levels.back();
    }
    return levels;
}

std::shared_ptr<rt::Mesh> buildShapeMesh(const rt::Mesh& unitSphere, JellyState state) {
    const std::vector<Vector2>& outline = shapeOutline(state);
    const Vector2 centre = shapeOutlineCentre(state);
    const Depth depth = depthOf(state);
    float halfWidth = 0;
    for (const Vector2& p : outline) halfWidth = std::max(halfWidth, std::fabs(p.x));
    const float q = 2.0f / depth.exponent;

    std::vector<Vector3> out;
    out.reserve(size_t(unitSphere.vertexCount()));
    for (const Vector3& u : unitSphere.vertices()) {
        const float rho = std::sqrt(u.x * u.x + u.y * u.y);
        // Rounded profile: (s, d) on the superellipse |s|^e + |d|^e = 1.
        const float s = std::pow(std::min(rho, 1.0f), q);
        const float d = std::pow(std::min(std::fabs(u.z), 1.0f), q);
        Vector2 xy = centre;
        if (rho > 1e-7f) {
            Vector2 dir(u.x / rho, u.y / rho);
            xy = centre + dir * (rayToOutline(outline, centre, dir) * s);
        }
        float half = depth.halfDepth;
        if (state == JellyState::CYLINDER) {
            float r = halfWidth, x = std::min(std::fabs(xy.x), r);
            half = std::sqrt(std::max(0.0f, r * r - x * x));
        }
        out.push_back({xy.x, xy.y + 0.5f, std::copysign(half * d, u.z)});
    }
    auto mesh = std::make_shared<rt::Mesh>(std::string(jellyStateName(state)));
    std::string lower = mesh->name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    mesh->name = lower;
    mesh->setVertices(std::move(out));
    mesh->setTriangles(unitSphere.triangles());
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

} // namespace jelly

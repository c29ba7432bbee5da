#include "game/jelly/jelly_shape_builder.h"
#include "game/jelly/shape_outlines.h"
#include <algorithm>
#include <cmath>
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
    std::vector<uint32_t> f = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2,
                               10, 7, 6, 7, 1, 8, 3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5,
                               2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int s = 0; s < subdivisions; ++s) {
        std::unordered_map<uint64_t, uint32_t> mid;
        auto midpoint = [&](uint32_t a, uint32_t b) {
            uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            v.push_back(((v[a] + v[b]) * 0.5f).normalized());
            uint32_t id = uint32_t(v.size() - 1);
            mid.emplace(key, id);
            return id;
        };
        std::vector<uint32_t> next;
        next.reserve(f.size() * 4);
        for (size_t i = 0; i < f.size(); i += 3) {
            uint32_t a = f[i], b = f[i + 1], c = f[i + 2];
            uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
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
    auto mesh = std::make_shared<rt::Mesh>("icosphere" + std::to_string(subdivisions));
    mesh->setVertices(v);
    mesh->setNormals(v);
    mesh->setTriangles(std::move(f));
    mesh->recalculateBounds();
    return mesh;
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

/*
 * Builds the plinth mesh in code and, once at start, dresses the menu in the palette of the level
 * to be played. The saved number leads to a list index, the index to a level and the level to its
 * palette; without a palette, start stops before it touches scenery or pedestal. The mesh grows
 * ring by ring, each ring joined to the one before, with the top and side kept in separate
 * submeshes so that each can take its own ground material.
 */
#include "game/ui/menu_backdrop.h"
#include "game/race/game_data.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include <algorithm>
#include <cmath>

RT_REGISTER_COMPONENT(MenuBackdrop)

namespace {

struct MeshBuilder {
    std::vector<rt::Vector3> vertices, normals;
    std::vector<rt::Color> colors;
    std::vector<uint32_t> triangles[2];

    uint32_t add(rt::Vector3 p, rt::Vector3 n, rt::Color c) {
        vertices.push_back(p);
        normals.push_back(n);
        colors.push_back(c);
        return uint32_t(vertices.size() - 1);
    }
    // Wound so that the face looks along its vertices' normals.
    void triangle(int submesh, uint32_t a, uint32_t b, uint32_t c) {
        // Callers may pass the corners in either order: a face pointing against the summed normals
        // has two corners swapped. A triangle without area gives 0 and keeps its order.
        const rt::Vector3 face = rt::Vector3::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        if (rt::Vector3::dot(face, normals[a] + normals[b] + normals[c]) < 0) std::swap(b, c);
        triangles[submesh].insert(triangles[submesh].end(), {a, b, c});
    }
    // Joins two rings of `segments + 1` vertices (the seam repeated).
    void band(int submesh, uint32_t inner, uint32_t outer, int segments) {
        // The repeated seam vertex means i + 1 needs no wrap: with 48 segments the last quad joins
        // vertices 47 and 48, and 48 lies where 0 does.
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = inner + uint32_t(i), b = a + 1, c = outer + uint32_t(i), d = c + 1;
            triangle(submesh, a, c, d);
            triangle(submesh, a, d, b);
        }
    }
};

} // namespace

std::shared_ptr<rt::Mesh> makePedestalMesh(float radius, float height, float shadowRadius, float shadowDarkness,
                                           int segments) {
    segments = std::max(segments, 8);
    radius = std::max(radius, 0.01f);
    // Keeps the ring radii in ascending order. At 0 the three inner rings collapse onto the centre
    // and shade returns white throughout.
    shadowRadius = std::clamp(shadowRadius, 0.0f, radius);
    MeshBuilder m;
    auto around = [&](int i) {
        const float a = float(i) / float(segments) * 2 * rt::kPi;
        return rt::Vector3(std::cos(a), 0, std::sin(a));
    };
    // The top: rings out from the centre; the shadow fades out smoothly by its radius.
    const float rings[] = {0.35f * shadowRadius, 0.7f * shadowRadius, shadowRadius, radius};
    auto shade = [&](float r) {
        const float t = shadowRadius > 0 ? std::clamp(r / shadowRadius, 0.0f, 1.0f) : 1.0f;
        // An inverted smoothstep, 1 at the centre and 0 at the shadow's edge. With radius 1.2 and
        // darkness 0.5, r = 0.84 gives t = 0.7, s = 0.216 and a brightness of about 0.89; the
        // centre gets 0.5.
        const float s = 1 - t * t * (3 - 2 * t);
        const float v = 1 - shadowDarkness * s;
        return rt::Color(v, v, v, 1);
    };
    const uint32_t centre = m.add({0, 0, 0}, rt::Vector3::up(), shade(0));
    uint32_t previous = 0;
    for (size_t k = 0; k < std::size(rings); ++k) {
        const uint32_t first = uint32_t(m.vertices.size());
        for (int i = 0; i <= segments; ++i) m.add(around(i) * rings[k], rt::Vector3::up(), shade(rings[k]));
        // The innermost ring has no ring before it, so it closes as a fan around the centre
        // vertex.
        if (k == 0)
            for (int i = 0; i < segments; ++i) m.triangle(0, centre, first + uint32_t(i), first + uint32_t(i) + 1);
        else
            m.band(0, previous, first, segments);
        previous = first;
    }
    // The side: a rounded lip under the top's edge, then a slight flare to the foot.
    const float lip = std::min(0.15f * radius, height * 0.25f);
    const struct { float r, y, up; } side[] = {
        {radius, 0, 0.8f}, {radius + lip * 0.4f, -lip * 0.6f, 0.35f}, {radius + lip * 0.4f, -lip * 1.5f, 0.05f},
        {radius * 1.12f, -height, 0.05f}};
    // The side begins with its own ring on the top's edge instead of sharing vertices, because its
    // normals lean outwards and its colour is plain white.
    for (size_t k = 0; k < std::size(side); ++k) {
        const uint32_t first = uint32_t(m.vertices.size());
        for (int i = 0; i <= segments; ++i) {
            const rt::Vector3 out = around(i);
            const rt::Vector3 normal = (out * (1 - side[k].up) + rt::Vector3::up() * side[k].up).normalized();
            m.add(out * side[k].r + rt::Vector3(0, side[k].y, 0), normal, rt::Color::white());
        }
        if (k > 0) m.band(1, previous, first, segments);
        previous = first;
    }

    auto mesh = std::make_shared<rt::Mesh>("Pedestal");
    mesh->setVertices(std::move(m.vertices));
    mesh->setNormals(std::move(m.normals));
    mesh->setColors(std::move(m.colors));
    mesh->setSubMeshCount(2);
    mesh->setTriangles(std::move(m.triangles[0]), 0);
    mesh->setTriangles(std::move(m.triangles[1]), 1);
    mesh->recalculateBounds();
    return mesh;
}

// A list that is set wins even when it is empty; _levels is not a fallback for it.
const std::vector<std::shared_ptr<LevelData>>& MenuBackdrop::levels() const { return _levelList ? _levelList->levels() : _levels; }

int MenuBackdrop::levelIndex() const {
    if (levels().empty() || !_dataSO) return -1;
    return GameDataManager::levelListIndex(_dataSO->level, int(levels().size()));
}

std::shared_ptr<LevelData> MenuBackdrop::levelToPlay() const {
    const int index = levelIndex();
    // The index is not checked against the upper end here, so levelListIndex has to stay below the
    // size it was given.
    return index < 0 ? nullptr : levels()[size_t(index)];
}

void MenuBackdrop::start() {
    const std::shared_ptr<LevelData> level = levelToPlay();
    const std::shared_ptr<ColorPalette> palette = level ? level->colorPallete() : nullptr;
    if (!palette) {
        rt::Log::warning("[MenuBackdrop::start] No level palette to show: the backdrop stays bare.");
        return;
    }
    // Scenery and pedestal are independent: either may be unset and the other is still dressed.
    if (TerrainScenery* scenery = _scenery.get()) scenery->placeOnPlan(palette, levelIndex());
    rt::MeshRenderer* pedestal = _pedestal.get();
    if (!pedestal) return;
    rt::MeshFilter* filter = pedestal->getComponent<rt::MeshFilter>();
    if (!filter) filter = &pedestal->gameObject().addComponent<rt::MeshFilter>();
    filter->setMesh(makePedestalMesh(_pedestalRadius, _pedestalHeight, _shadowRadius, _shadowDarkness));
    // The road on top, the border round the side; a palette with one ground material uses it for both.
    const auto& ground = palette->groundMaterials();
    // The material order must match the submeshes, top first and side second. An empty list leaves
    // the renderer's materials as they were.
    if (!ground.empty()) pedestal->setSharedMaterials({ground.front(), ground.size() > 1 ? ground[1] : ground.front()});
}

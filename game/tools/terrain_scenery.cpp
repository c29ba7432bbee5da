/*
 * Covers the ground around a track with square terrain tiles, low ones near the track and hills
 * further out. A loaded level supplies the bounds of its rendered parts and its palette's
 * material; placeOnPlan instead uses one fixed rectangle and also sets sky and fog. Both end in
 * place(), which removes the previous tiles before laying a new grid. Tile choice and rotation
 * come from a hash of level, column and row, so the same inputs give the same scenery.
 */
#include "game/tools/terrain_scenery.h"

#include "framework/core/listener_helpers.h"
#include "game/race/color_palette.h"
#include "game/race/level_generator.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <cmath>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(TerrainScenery)

namespace {

// Unsigned arithmetic wraps by definition, so the hash is repeatable. The offsets on b and c keep
// column 0 and row 0 from contributing nothing.
uint32_t mix(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Overlap of two rectangles on the ground (x, z).
bool overlapsXZ(const rt::Bounds& b, float x0, float z0, float x1, float z1) {
    // Touching edges count as overlap, and height is ignored.
    return b.min().x <= x1 && b.max().x >= x0 && b.min().z <= z1 && b.max().z >= z0;
}

} // namespace

// May return null, in which case place() leaves the tiles the material of their template.
std::shared_ptr<rt::Material> TerrainScenery::terrainMaterialOf(const ColorPalette& palette) {
    if (palette.terrainMaterial()) return palette.terrainMaterial();
    // Palettes made before the terrain had its own colour: the road's border.
    return palette.groundMaterials().size() > 1 ? palette.groundMaterials()[1] : nullptr;
}

void TerrainScenery::start() {
    // The argument is a copy of the shared pointer, so placeOnPlan can move it back into _palette.
    if (_palette) placeOnPlan(_palette);
}

void TerrainScenery::placeOnPlan(std::shared_ptr<ColorPalette> palette, int levelIndex) {
    _palette = std::move(palette);
    if (!_palette) return;
    // The plan rectangle stands in for the track, so tiles touching it or within the clearance
    // count as near and the hills fall in the margin around it.
    place({rt::Bounds(_planCenter, _planSize)}, levelIndex, terrainMaterialOf(*_palette));
    if (_palette->skyboxMaterial()) rt::RenderSettings::get().skybox = _palette->skyboxMaterial();
    rt::RenderSettings::get().fogColor = _palette->fogColor();
}

void TerrainScenery::onEnable() {
    addListener(*this, Events::LEVEL_LOADED, EventHandler<int>(this, &TerrainScenery::onLevelLoaded));
}

void TerrainScenery::onDisable() {
    // The handler has to name the same object and method as in onEnable for the two calls to pair
    // up.
    removeListener(*this, Events::LEVEL_LOADED, EventHandler<int>(this, &TerrainScenery::onLevelLoaded));
}

void TerrainScenery::onLevelLoaded(rt::Object*, const Event<int>& eventData) {
    LevelGenerator* generator = LevelGenerator::instance();
    if (!generator) return;
    std::vector<rt::Bounds> track;
    for (const auto& part : generator->levelParts()) {
        if (!part) continue;
        for (rt::MeshRenderer* r : part->getComponentsInChildren<rt::MeshRenderer>()) {
            rt::Bounds b;
            // Renderers that report no bounds are skipped; if none report any, place() only clears
            // the old tiles.
            if (r->worldBounds(b)) track.push_back(b);
        }
    }
    std::shared_ptr<rt::Material> material;
    if (const auto& level = generator->currentLevelData())
        if (const auto& palette = level->colorPallete()) material = terrainMaterialOf(*palette);
    place(track, eventData.data(), material);
}

void TerrainScenery::place(const std::vector<rt::Bounds>& track, int levelIndex, std::shared_ptr<rt::Material> material) {
    for (auto& tile : _tiles)
        if (tile) rt::destroy(*tile);
    _tiles.clear();
    // Past this check at least one pool has entries and the divisions by the tile size are valid.
    if (track.empty() || _tileSize <= 0 || (_lowTerrains.empty() && _hillTerrains.empty())) return;

    rt::Bounds plan = track.front();
    for (const rt::Bounds& b : track) plan.encapsulate(b);
    const float x0 = plan.min().x - _margin, z0 = plan.min().z - _margin;
    // Rounding up makes the grid cover the plan plus its margin. A plan 100 wide with margin 50
    // and tiles of 96 needs 200 / 96, so 3 columns spanning 288; the surplus 88 is split, starting
    // the grid 44 before x0.
    const int columns = int(std::ceil((plan.size().x + 2 * _margin) / _tileSize));
    const int rows = int(std::ceil((plan.size().z + 2 * _margin) / _tileSize));
    // Centre the grid on the plan.
    const float sx = x0 - (float(columns) * _tileSize - (plan.size().x + 2 * _margin)) / 2;
    const float sz = z0 - (float(rows) * _tileSize - (plan.size().z + 2 * _margin)) / 2;
    const uint32_t seed = uint32_t(levelIndex);

    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            const float ax = sx + float(col) * _tileSize, az = sz + float(row) * _tileSize;
            bool near = false;
            // The tile's rectangle is grown by the clearance on each side, and the first hit
            // settles it.
            for (const rt::Bounds& b : track)
                if (overlapsXZ(b, ax - _trackClearance, az - _trackClearance, ax + _tileSize + _trackClearance,
                               az + _tileSize + _trackClearance)) {
                    near = true;
                    break;
                }
            // Either pool stands in for the other when that one is empty, so the chosen pool has
            // entries and the modulo below cannot divide by zero.
            const auto& pool = near || _hillTerrains.empty() ? (_lowTerrains.empty() ? _hillTerrains : _lowTerrains) : _hillTerrains;
            const uint32_t h = mix(seed, uint32_t(col), uint32_t(row));
            const std::shared_ptr<rt::Template>& source = pool[h % pool.size()];
            // An unset pool entry leaves its cell bare.
            if (!source) continue;
            const rt::Vector3 at(ax + _tileSize / 2, _baseHeight, az + _tileSize / 2);
            // Quarter turns keep a square tile on its cell as long as its origin is at its centre.
            // Bits 8 and 9 pick the turn: h = 0x312 gives 3, so 270 degrees, while in a pool of
            // two the lowest bit picks entry 0.
            const rt::Quaternion turn = rt::Quaternion::euler({0, 90.0f * float((h >> 8) % 4), 0});
            rt::GameObject& tile = rt::instantiate(*source, at, turn, _parent.get());
            if (material)
                if (auto* renderer = tile.getComponent<rt::MeshRenderer>()) renderer->setSharedMaterial(material);
            // Remembered so that the next call to place() can destroy it.
            _tiles.emplace_back(&tile);
        }
}

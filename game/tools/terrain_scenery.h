// Lays terrain tiles beside and below the race track once the level is built
// ("LEVEL_LOADED"): a grid of square tiles over the track's ground plan and a
// margin, low ground where a tile comes near the track (its top stays under the
// road) and hills elsewhere, picked and turned by the level's index, coloured
// by the palette's terrain material. All tiles sit at one base height and their
// height maps fall to 0 at the edges, so neighbours meet without steps.
// With a designer-set _palette (a scene without a level) it lays the tiles at
// start around the ground plan _planCenter/_planSize, and takes the palette's
// sky and fog colour; placeOnPlan does the same with a palette chosen later
// (the menu's, from the level about to be played).
#pragma once
#include "framework/core/event.h"
#include "game/race/color_palette.h"
#include "platform/assets/document.h"
#include "platform/math/geometry.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"
#include <memory>
#include <vector>

class TerrainScenery : public rt::Behaviour {
public:
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onLevelLoaded(rt::Object* sender, const TolvarLib::Event<int>& eventData);

    // Places the tiles around the given ground plan (world bounds of the track's
    // pieces); replaces tiles placed before.
    void place(const std::vector<rt::Bounds>& track, int levelIndex, std::shared_ptr<rt::Material> material);
    // Lays the tiles around the designer's ground plan in the palette's terrain colour, and sets its sky and fog.
    // The level index picks and turns the tiles, as in that level's race.
    void placeOnPlan(std::shared_ptr<ColorPalette> palette, int levelIndex = 0);
    const std::shared_ptr<ColorPalette>& palette() const { return _palette; }
    const std::vector<rt::Ref<rt::GameObject>>& tiles() const { return _tiles; }

    // Designer data, for set-up in code.
    void setup(rt::Transform* parent, std::vector<std::shared_ptr<rt::Template>> low,
               std::vector<std::shared_ptr<rt::Template>> hills, float tileSize, float margin, float clearance,
               float baseHeight) {
        _parent = parent;
        _lowTerrains = std::move(low);
        _hillTerrains = std::move(hills);
        _tileSize = tileSize;
        _margin = margin;
        _trackClearance = clearance;
        _baseHeight = baseHeight;
    }

    void setPlan(std::shared_ptr<ColorPalette> palette, rt::Vector3 center, rt::Vector3 size) {
        _palette = std::move(palette);
        _planCenter = center;
        _planSize = size;
    }

    FIELDS(_parent, _lowTerrains, _hillTerrains, _tileSize, _margin, _trackClearance, _baseHeight, _palette, _planCenter,
           _planSize)

private:
    static std::shared_ptr<rt::Material> terrainMaterialOf(const ColorPalette& palette);

    rt::Ref<rt::Transform> _parent;
    std::vector<std::shared_ptr<rt::Template>> _lowTerrains;
    std::vector<std::shared_ptr<rt::Template>> _hillTerrains;
    float _tileSize = 96;        // world units per tile side (the templates' extent)
    float _margin = 96;          // ground beyond the track's plan on every side
    float _trackClearance = 10;  // tiles closer than this to the track are low ground
    float _baseHeight = -4;      // y of every tile's edges
    std::shared_ptr<ColorPalette> _palette;
    rt::Vector3 _planCenter;
    rt::Vector3 _planSize;

    std::vector<rt::Ref<rt::GameObject>> _tiles;
};

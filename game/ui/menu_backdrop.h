// The menu's backdrop in the look of the level the player is about to play:
// the terrain, sky and fog of that level's palette, and a pedestal under the
// idling jelly, a round plinth of the level's road (top) and border (sides)
// with a soft contact shadow baked into its top, lit like the race's track.
#pragma once
#include "framework/data/data_so.h"
#include "game/race/level_data.h"
#include "game/race/level_list.h"
#include "game/tools/terrain_scenery.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include <memory>
#include <vector>

// A round plinth with its top centred at the origin: submesh 0 the top, whose
// vertex colours darken towards the centre within shadowRadius (by shadowDarkness
// at the centre), submesh 1 the side, flaring slightly down to y = -height.
std::shared_ptr<rt::Mesh> makePedestalMesh(float radius, float height, float shadowRadius, float shadowDarkness,
                                           int segments = 48);

class MenuBackdrop : public rt::Behaviour {
public:
    void start() override;

    // The level the saved number selects (wrapping round the list), as the race picks it; none when the list is empty.
    std::shared_ptr<LevelData> levelToPlay() const;
    // Its index in the list, -1 without one.
    int levelIndex() const;
    const std::vector<std::shared_ptr<LevelData>>& levels() const;

    // Designer data; set in code by tests and tools. The level list is the race's.
    std::shared_ptr<DataSO> _dataSO;
    std::vector<std::shared_ptr<LevelData>> _levels;
    std::shared_ptr<LevelList> _levelList;  // the race's list; wins over _levels when set
    rt::Ref<TerrainScenery> _scenery;
    rt::Ref<rt::MeshRenderer> _pedestal;
    float _pedestalRadius = 1.6f;
    float _pedestalHeight = 4;
    float _shadowRadius = 1.2f;
    float _shadowDarkness = 0.5f;

    FIELDS(_dataSO, _levels, _levelList, _scenery, _pedestal, _pedestalRadius, _pedestalHeight, _shadowRadius, _shadowDarkness)
};

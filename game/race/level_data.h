// One level's record: its segment templates in driving order (the last carries
// the finish), its jelly shapes in shape-index order, the gate kinds for the
// gated segments, the two lanes' sideways positions and its palette.
#pragma once
#include "game/jelly/jelly_state_so.h"
#include "game/race/color_palette.h"
#include "game/race/track_types.h"
#include "platform/assets/asset_record.h"
#include "platform/assets/document.h"
#include <memory>
#include <vector>

class LevelData : public rt::AssetRecord {
public:
    const std::vector<std::shared_ptr<rt::Template>>& levelParts() const { return _levelParts; }
    const std::vector<std::shared_ptr<JellyStateSO>>& jellyStates() const { return _jellyStates; }
    const std::vector<ObstackleType>& obstacles() const { return _obstacles; }
    float playerPosX() const { return _playerPosX; }
    float enemyPosX() const { return _enemyPosX; }
    const std::shared_ptr<ColorPalette>& colorPallete() const { return _colorPallete; }

    // Designer data, for set-up in code.
    void setLevelParts(std::vector<std::shared_ptr<rt::Template>> parts) { _levelParts = std::move(parts); }
    void setJellyStates(std::vector<std::shared_ptr<JellyStateSO>> states) { _jellyStates = std::move(states); }
    void setObstacles(std::vector<ObstackleType> kinds) { _obstacles = std::move(kinds); }
    void setLanes(float playerPosX, float enemyPosX) {
        _playerPosX = playerPosX;
        _enemyPosX = enemyPosX;
    }
    void setColorPallete(std::shared_ptr<ColorPalette> palette) { _colorPallete = std::move(palette); }

private:
    std::vector<std::shared_ptr<rt::Template>> _levelParts;
    std::vector<std::shared_ptr<JellyStateSO>> _jellyStates;
    std::vector<ObstackleType> _obstacles;
    float _playerPosX = 0;
    float _enemyPosX = 0;
    std::shared_ptr<ColorPalette> _colorPallete;

    FIELDS(_levelParts, _jellyStates, _obstacles, _playerPosX, _enemyPosX, _colorPallete)
};

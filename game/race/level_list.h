// The levels in playing order, kept once for every scene that picks a level
// (the race and the menu's backdrop). The saved level number wraps round it.
#pragma once
#include "game/race/level_data.h"
#include "platform/assets/asset_record.h"
#include <memory>
#include <vector>

class LevelList : public rt::AssetRecord {
public:
    const std::vector<std::shared_ptr<LevelData>>& levels() const { return _levels; }
    void setLevels(std::vector<std::shared_ptr<LevelData>> levels) { _levels = std::move(levels); }

private:
    std::vector<std::shared_ptr<LevelData>> _levels;

    FIELDS(_levels)
};

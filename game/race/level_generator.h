// Builds the race scene's track from the current level's record when the scene
// starts: segments chained end to end, each linked to the next one's gates,
// gate kinds from the level's list, colours from its palette, both jellies at
// the start line, sky and fog, the road length; then "LEVEL_LOADED". A scene
// singleton through which others reach the jellies and the road length.
#pragma once
#include "framework/core/singleton.h"
#include "game/race/enemy.h"
#include "game/race/level_data.h"
#include "game/race/level_part.h"
#include "game/race/player.h"
#include "platform/assets/document.h"
#include "platform/scene/transform.h"
#include <memory>
#include <vector>

class LevelGenerator : public TolvarLib::BaseSingleton<LevelGenerator> {
public:
    Player* player() const { return _player.get(); }
    Enemy* enemy() const { return _enemy.get(); }
    // Straight segments' lengths added to the designer's value, the last segment excluded.
    float roadLength() const { return _roadLength; }
    const std::shared_ptr<LevelData>& currentLevelData() const { return _currentLevelData; }
    // The segments built, in driving order.
    const std::vector<rt::Ref<LevelPart>>& levelParts() const { return _builtParts; }

    void start() override;
    void loadCurrentLevel();

    // Designer data, for set-up in code.
    void setup(rt::Transform* levelParent, std::shared_ptr<rt::Template> playerTemplate,
               std::shared_ptr<rt::Template> enemyTemplate, float generateStartZ, float playerStart);

private:
    rt::Ref<rt::Transform> _levelParent;
    std::shared_ptr<rt::Template> _playerTemplate;
    std::shared_ptr<rt::Template> _enemyTemplate;
    float _generateStartZ = 0;
    float _playerStart = 0;
    float _roadLength = 0;

    rt::Ref<Player> _player;
    rt::Ref<Enemy> _enemy;
    std::shared_ptr<LevelData> _currentLevelData;
    std::vector<rt::Ref<LevelPart>> _builtParts;

    FIELDS(_levelParent, _playerTemplate, _enemyTemplate, _generateStartZ, _playerStart, _roadLength)
};

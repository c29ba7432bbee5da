/*
 * Builds the whole track in one pass of loadCurrentLevel(), run from start(). Segments come first
 * because the later steps (linking gates, handing out kinds, colouring) walk the finished list.
 * The racers are then created and initialised, and the load event goes out last. A missing record,
 * segment, end marker or racer template throws and stops the build at that point.
 */
#include "game/race/level_generator.h"

#include "framework/core/listener_helpers.h"
#include "game/race/game_data.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include "platform/render/render_settings.h"
#include "platform/scene/game_object.h"
#include <stdexcept>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(LevelGenerator)

void LevelGenerator::start() { loadCurrentLevel(); }

// Appends to the built list and adds to the road length without clearing either, so it expects to
// run once per generator.
void LevelGenerator::loadCurrentLevel() {
    GameDataManager* data = GameDataManager::instance();
    if (!data) throw std::runtime_error("[LevelGenerator::loadCurrentLevel] no GameDataManager in the scene");
    _currentLevelData = data->getCurrentLevel();
    if (!_currentLevelData) throw std::invalid_argument("[LevelGenerator::loadCurrentLevel] the current level is missing");
    const LevelData& level = *_currentLevelData;
    rt::Transform* parent = _levelParent.get();

    // Each segment starts where the previous one's end marker is, turned as it is.
    rt::Vector3 position = rt::Vector3::forward() * _generateStartZ;
    rt::Vector3 euler;
    const auto& templates = level.levelParts();
    for (size_t i = 0; i < templates.size(); ++i) {
        if (!templates[i]) throw std::invalid_argument("[LevelGenerator::loadCurrentLevel] level '" + level.name() +
                                                       "' has an empty segment " + std::to_string(i));
        LevelPart& part = rt::instantiate<LevelPart>(*templates[i], parent);
        part.transform().setPosition(position);
        part.transform().setEulerAngles(euler);
        rt::Transform* end = part.partEnd();
        if (!end) throw std::invalid_argument("[LevelGenerator::loadCurrentLevel] segment '" + templates[i]->path() +
                                              "' has no end marker");
        position = end->position();
        euler = end->eulerAngles();
        _builtParts.emplace_back(&part);
        // The last segment is left out: three straight segments of 40, 40 and 30 add 80 to the
        // length.
        if (i + 1 < templates.size()) _roadLength += part.roadLength();
    }

    // Comparing j + 1 with the size, rather than j with size - 1, keeps an empty list from
    // wrapping round. The last segment's links stay as they are.
    for (size_t j = 0; j + 1 < _builtParts.size(); ++j) {
        LevelPart* next = _builtParts[j + 1].get();
        _builtParts[j]->setNextObstaclePlayer(next->obstaclePlayer());
        _builtParts[j]->setNextObstacleEnemy(next->obstacleEnemy());
    }

    // Kinds go to the gated segments in order; plain segments use none up.
    const auto& kinds = level.obstacles();
    // With segments gated, plain, gated and two kinds, the first takes kind 0, the plain one
    // returns false and leaves the index at 1, and the third takes kind 1. Gates beyond the list
    // keep the kind they had.
    size_t kind = 0;
    for (size_t j = 0; j < _builtParts.size() && kind < kinds.size(); ++j)
        if (_builtParts[j]->setObstacleType(kinds[kind])) ++kind;

    if (const auto& palette = level.colorPallete())
        for (auto& part : _builtParts) part->setSkin(*palette);

    if (!_playerTemplate || !_enemyTemplate)
        throw std::invalid_argument("[LevelGenerator::loadCurrentLevel] the player or enemy template is missing");
    // Both handles are stored before either init() runs, so player() and enemy() already answer
    // during it.
    _player = &rt::instantiate<Player>(*_playerTemplate, parent);
    _enemy = &rt::instantiate<Enemy>(*_enemyTemplate, parent);
    _player->init(_currentLevelData, _playerStart);
    _enemy->init(_currentLevelData, _playerStart);

    if (const auto& palette = level.colorPallete()) {
        rt::RenderSettings::get().skybox = palette->skyboxMaterial();
        rt::RenderSettings::get().fogColor = palette->fogColor();
    }

    dispatchEvent(*this, Event<int>(Events::LEVEL_LOADED, data->currentLevelIndex()));
}

void LevelGenerator::setup(rt::Transform* levelParent, std::shared_ptr<rt::Template> playerTemplate,
                           std::shared_ptr<rt::Template> enemyTemplate, float generateStartZ, float playerStart) {
    _levelParent = levelParent;
    _playerTemplate = std::move(playerTemplate);
    _enemyTemplate = std::move(enemyTemplate);
    _generateStartZ = generateStartZ;
    _playerStart = playerStart;
}

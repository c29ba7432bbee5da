#include "game/race/game_data.h"

#include "framework/core/listener_helpers.h"
#include "framework/data/database.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include <algorithm>
#include <stdexcept>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(GameDataManager)

int GameDataManager::levelListIndex(int savedLevel, int count) {
    int index = std::max(0, savedLevel - 1);
    return ((index % count) + count) % count;
}

std::shared_ptr<LevelData> GameDataManager::getCurrentLevel() const {
    if (_levels.empty()) throw std::out_of_range("[GameDataManager::getCurrentLevel] the level list is empty");
    return _levels[static_cast<size_t>(levelListIndex(_saveData->level, static_cast<int>(_levels.size())))];
}

float GameDataManager::calculateMoveSpeedBonus(float noMistakeDuration, float canPassDuration, bool changingState) const {
    float a = std::clamp(noMistakeDuration / _noMistakeBonusRequiredTime, 0.0f, 1.0f);
    float b = std::clamp(canPassDuration / _canPassBonusRequiredTime, 0.0f, 1.0f);
    float bonus = a * _noMistakeBonus + b * _canPassBonus;
    if (!changingState) bonus += _notChangingBonus;
    return bonus;
}

void GameDataManager::onLevelComplete(rt::Object*, const Event<int>&) {
    _saveData->level += 1;
    if (Database* db = SingletonDontDestroy<Database>::instance()) db->saveGame();
}

void GameDataManager::onEnable() {
    addListener(*this, Events::LEVEL_COMPLETED, EventHandler<int>(this, &GameDataManager::onLevelComplete));
}

void GameDataManager::onDisable() {
    removeListener(*this, Events::LEVEL_COMPLETED, EventHandler<int>(this, &GameDataManager::onLevelComplete));
}

void GameDataManager::setTuning(const Tuning& t) {
    _minSpeed = t.minSpeed;
    _noMistakeBonus = t.noMistakeBonus;
    _noMistakeBonusRequiredTime = t.noMistakeBonusRequiredTime;
    _canPassBonus = t.canPassBonus;
    _canPassBonusRequiredTime = t.canPassBonusRequiredTime;
    _notChangingBonus = t.notChangingBonus;
}

#include "game/race/game_data.h"

#include "framework/core/listener_helpers.h"
#include "framework/data/database.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(GameDataManager)

int GameDataManager::levelListIndex(int savedLevel, int count) {
    int index = savedLevel > 1 ? savedLevel - 1 : 0;
    return ((index % count) + count) % count;
}

std::shared_ptr<LevelData> GameDataManager::getCurrentLevel() const {
    const auto& levels = levelsInPlay();
    if (levels.empty()) throw std::out_of_range("[GameDataManager::getCurrentLevel] the level list is empty");
    return levels[static_cast<size_t>(levelListIndex(_saveData->level, static_cast<int>(levels.size())))];
}

namespace {
// The earned share of a bonus; a required time of 0 with no time spent (0/0)
// earns what a zero time earns, nothing, rather than NaN.
float earnedShare(float duration, float requiredTime) {
    float share = duration / requiredTime;
    return std::isnan(share) ? 0.0f : std::clamp(share, 0.0f, 1.0f);
}
} // namespace

float GameDataManager::calculateMoveSpeedBonus(float noMistakeDuration, float canPassDuration, bool changingState) const {
    float a = earnedShare(noMistakeDuration, _noMistakeBonusRequiredTime);
    float b = earnedShare(canPassDuration, _canPassBonusRequiredTime);
    float bonus = a * _noMistakeBonus + b * _canPassBonus;
    if (!changingState) bonus += _notChangingBonus;
    return bonus;
}

void GameDataManager::onLevelComplete(rt::Object*, const Event<int>&) {
    // The highest level stays where it is rather than overflowing.
    if (_saveData->level < std::numeric_limits<int>::max()) _saveData->level += 1;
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

/*
 * Turns a finished race into saved progress and works out the racers' speed bonus. While enabled,
 * the manager listens for a level's completion or failure; either event pays a reward into
 * _saveData and then asks the Database to save, and completion also raises the level number. That
 * same number, wrapped round the level list, selects what getCurrentLevel returns.
 */
#include "game/race/game_data.h"

#include "framework/core/listener_helpers.h"
#include "framework/data/database.h"
#include "game/race/level_generator.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(GameDataManager)

int GameDataManager::levelListIndex(int savedLevel, int count) {
    // Saved levels count from 1, so level 1 gives index 0, and anything lower is held at 0 too.
    // With count 3, level 4 gives 3 % 3 = 0, the first level again. A count of 0 would divide by
    // zero, so getCurrentLevel checks for an empty list first.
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
    // A positive duration over a required time of 0 is infinite and clamps to the full share of 1.
    float share = duration / requiredTime;
    return std::isnan(share) ? 0.0f : std::clamp(share, 0.0f, 1.0f);
}
} // namespace

float GameDataManager::calculateMoveSpeedBonus(float noMistakeDuration, float canPassDuration, bool changingState) const {
    // Both bonuses grow linearly up to their required time: 1 second of 4 with a bonus of 2 adds
    // 0.5.
    float a = earnedShare(noMistakeDuration, _noMistakeBonusRequiredTime);
    float b = earnedShare(canPassDuration, _canPassBonusRequiredTime);
    float bonus = a * _noMistakeBonus + b * _canPassBonus;
    if (!changingState) bonus += _notChangingBonus;
    return bonus;
}

int GameDataManager::rewardFor(bool won, int crashes) const {
    return std::max(0, (won ? _winReward : _loseReward) + (crashes == 0 ? _noCrashBonus : 0));
}

// A missing generator, player or racer counts as 0 crashes, which rewardFor treats as a clean run.
int GameDataManager::playerCrashes() {
    LevelGenerator* generator = rt::findObjectOfType<LevelGenerator>();
    Player* player = generator ? generator->player() : nullptr;
    JellyRacer* racer = player ? player->jellyRacer() : nullptr;
    return racer ? racer->crashCount() : 0;
}

void GameDataManager::earnReward(bool won) {
    // Summed in 64 bits, since a 32-bit sum could overflow before the cap below applies.
    const std::int64_t money = std::int64_t(_saveData->money) + rewardFor(won, playerCrashes());
    // A purse at the top stays full rather than overflowing.
    _saveData->money = static_cast<std::int32_t>(std::min<std::int64_t>(money, std::numeric_limits<std::int32_t>::max()));
}

void GameDataManager::onLevelComplete(rt::Object*, const Event<int>&) {
    // The highest level stays where it is rather than overflowing.
    if (_saveData->level < std::numeric_limits<int>::max()) _saveData->level += 1;
    // Paid before the save, so that one save holds both the new level and the reward.
    earnReward(true);
    if (Database* db = SingletonDontDestroy<Database>::instance()) db->saveGame();
}

void GameDataManager::onLevelFailed(rt::Object*, const Event<int>&) {
    earnReward(false);
    if (Database* db = SingletonDontDestroy<Database>::instance()) db->saveGame();
}

void GameDataManager::setRewards(int win, int lose, int noCrashBonus) {
    _winReward = win;
    _loseReward = lose;
    _noCrashBonus = noCrashBonus;
}

void GameDataManager::onEnable() {
    addListener(*this, Events::LEVEL_COMPLETED, EventHandler<int>(this, &GameDataManager::onLevelComplete));
    addListener(*this, Events::LEVEL_FAILED, EventHandler<int>(this, &GameDataManager::onLevelFailed));
}

void GameDataManager::onDisable() {
    removeListener(*this, Events::LEVEL_COMPLETED, EventHandler<int>(this, &GameDataManager::onLevelComplete));
    removeListener(*this, Events::LEVEL_FAILED, EventHandler<int>(this, &GameDataManager::onLevelFailed));
}

void GameDataManager::setTuning(const Tuning& t) {
    _minSpeed = t.minSpeed;
    _noMistakeBonus = t.noMistakeBonus;
    _noMistakeBonusRequiredTime = t.noMistakeBonusRequiredTime;
    _canPassBonus = t.canPassBonus;
    _canPassBonusRequiredTime = t.canPassBonusRequiredTime;
    _notChangingBonus = t.notChangingBonus;
}

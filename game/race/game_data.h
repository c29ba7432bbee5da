// The race's tuning and level choice (a scene singleton): the level list, the
// racers' speed model, the current level from the saved level number
// (wrapping round the list), and advancing and saving that number when a
// level is completed.
#pragma once
#include "framework/core/event.h"
#include "framework/core/singleton.h"
#include "framework/data/data_so.h"
#include "game/race/level_data.h"
#include "game/race/level_list.h"
#include <limits>
#include <memory>
#include <vector>

class GameDataManager : public TolvarLib::BaseSingleton<GameDataManager> {
public:
    float minSpeed() const { return _minSpeed; }
    // The speed used while turning.
    float turnSpeed() const { return _minSpeed + _notChangingBonus; }
    // Counts from 1.
    int currentLevelNumber() const { return _saveData->level; }
    // Saturates at the lowest int instead of overflowing (a stored level may be anything).
    int currentLevelIndex() const { return _saveData->level == std::numeric_limits<int>::min() ? _saveData->level : _saveData->level - 1; }

    // The level the saved number selects, after the last one the first again.
    // Throws std::out_of_range when the list is empty.
    std::shared_ptr<LevelData> getCurrentLevel() const;
    // Index into a list of count levels for a saved level number (count > 0).
    static int levelListIndex(int savedLevel, int count);

    float calculateMoveSpeedBonus(float noMistakeDuration, float canPassDuration, bool changingState) const;

    void onLevelComplete(rt::Object* sender, const TolvarLib::Event<int>& eventData);
    // Coins for a finished level: the win or loss reward, and the clean-run bonus with no crash.
    int rewardFor(bool won, int crashes) const;
    // The player's crash count in this scene's race (0 before one is built).
    static int playerCrashes();
    // Adds the reward of a level just finished to the saved money and saves.
    void earnReward(bool won);
    void onLevelFailed(rt::Object* sender, const TolvarLib::Event<int>& eventData);

    void onEnable() override;
    void onDisable() override;

    // The levels in play: the shared level list's when one is named, else the own list.
    const std::vector<std::shared_ptr<LevelData>>& levelsInPlay() const { return _levelList ? _levelList->levels() : _levels; }

    // Designer data.
    std::vector<std::shared_ptr<LevelData>>& levels() { return _levels; }
    std::shared_ptr<DataSO>& saveData() { return _saveData; }
    struct Tuning {
        float minSpeed = 0, noMistakeBonus = 0, noMistakeBonusRequiredTime = 0, canPassBonus = 0,
              canPassBonusRequiredTime = 0, notChangingBonus = 0;
    };
    void setTuning(const Tuning& t);
    void setRewards(int win, int lose, int noCrashBonus);

private:
    std::vector<std::shared_ptr<LevelData>> _levels;
    std::shared_ptr<LevelList> _levelList;
    std::shared_ptr<DataSO> _saveData;
    float _minSpeed = 0;
    float _noMistakeBonus = 0;
    float _noMistakeBonusRequiredTime = 0;
    float _canPassBonus = 0;
    float _canPassBonusRequiredTime = 0;
    float _notChangingBonus = 0;
    int _winReward = 0;
    int _loseReward = 0;
    int _noCrashBonus = 0;

    FIELDS(_levels, _levelList, _saveData, _minSpeed, _noMistakeBonus, _noMistakeBonusRequiredTime, _canPassBonus,
           _canPassBonusRequiredTime, _notChangingBonus, _winReward, _loseReward, _noCrashBonus)
};

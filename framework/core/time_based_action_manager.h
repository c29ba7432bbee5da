// Designer-listed jobs that run when the game announces a change of game phase
// ("ON_JOB_SCENE_CHANGE" with a JobScene): once from a level on, every N
// levels, or once after N minutes of play. Due jobs are queued and run one at
// a time, each starting when the previous one calls its completion callback.
// A job is recorded in the key-value store ("TimeBasedAction_" + job key +
// condition names) when it starts running, so it survives relaunches.
#pragma once
#include "framework/core/event.h"
#include "framework/core/player_progress.h"
#include "platform/assets/asset_record.h"
#include "platform/scene/component.h"
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TolvarLib {

class TimeBasedActionManager : public rt::Behaviour {
public:
    static constexpr const char* TAG = "TimeBasedAction_";
    // The game's Events catalogue names the same event.
    static constexpr const char* ON_JOB_SCENE_CHANGE = "ON_JOB_SCENE_CHANGE";

    enum class JobScene { MENU = 0, INGAME = 1, ENDGAME = 2 };

    struct Condition : rt::Serializable {
        enum class Type { NONE = 0, ONE_TIME = 1, FREQUENCY = 2 };
        enum class OneTimeConditions { NONE = 0, MIN_LEVEL = 1, PLAY_TIME = 2, AFTER_DAYS = 3 };
        enum class FrequencyConditions { NONE = 0, LEVEL_BASED = 1, PLAY_TIME = 2, AFTER_DAYS = 3 };
        Type conditionType = Type::NONE;
        OneTimeConditions oneTimeCondition = OneTimeConditions::NONE;
        FrequencyConditions frequencyCondition = FrequencyConditions::NONE;
        FIELDS_AS("_conditionType, _oneTimeCondition, _frequencyCondition",
                  conditionType, oneTimeCondition, frequencyCondition)
    };

    // The job's action: each handler gets a completion callback and calls it
    // when its work is done. Wired in code; nothing in a document can name code.
    class OnJobCompletedEvent {
    public:
        using Handler = std::function<void(std::function<void()> onDone)>;
        void addListener(Handler h) { _handlers.push_back(std::move(h)); }
        void removeAllListeners() { _handlers.clear(); }
        void invoke(const std::function<void()>& onDone) const;
        size_t listenerCount() const { return _handlers.size(); }

    private:
        std::vector<Handler> _handlers;
    };

    struct Job : rt::Serializable {
        Condition condition;
        JobScene jobScene = JobScene::MENU;
        std::string jobKey = "key_???";
        int groupId = 0;
        int minLevel = 0;
        int maxLevel = 0;
        float minPlayTime = 0;  // minutes
        int afterDays = 0;
        int levelInterval = 0;
        bool connectionNeeds = false;
        bool expend = false;
        OnJobCompletedEvent onJobComplete;

        std::string GetKey() const;
        FIELDS_AS("_condition, _jobScene, _jobKey, _groupId, _minLevel, _maxLevel, _minPlayTime, _afterDays, "
                  "_levelInterval, _connectionNeeds, _expend",
                  condition, jobScene, jobKey, groupId, minLevel, maxLevel, minPlayTime, afterDays, levelInterval,
                  connectionNeeds, expend)
    };

    // Reports a progress record that does not supply the player's progress.
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void checkJobs(rt::Object* sender, const Event<JobScene>& eventData);

    // Designer data, for set-up in code. The record is the player's progress
    // (any record that supplies IPlayerProgress); only its level and run start are read.
    void setDataSo(std::shared_ptr<rt::AssetRecord> data) { dataSo = std::move(data); }
    std::vector<Job>& jobList() { return jobs; }
    const std::deque<Job*>& pending() const { return pendingJobs; }

    bool checkMaxLevelCondition(const Job& job) const;
    bool checkOneTimeCompleted(const std::string& key) const;
    bool checkInvervalCompletedOnThatLevel(const std::string& key, int level) const;

    FIELDS_AS("_dataSo, _jobs", dataSo, jobs)

private:
    void AddJob(Job& job);
    void CheckPendingJobs();
    bool hasSameGroup(int groupId) const;
    bool checkInternetCondition(const Job& job) const;
    bool checkMinLevelForOneTime(const Job& job) const;
    bool checkPlayTimeOneTime(const Job& job) const;
    bool checkIntervalCondition(const Job& job) const;
    const IPlayerProgress* progress() const { return dynamic_cast<const IPlayerProgress*>(dataSo.get()); }
    int level() const;

    // Entries point into `jobs`, which does not change while jobs are checked.
    std::deque<Job*> pendingJobs;
    std::shared_ptr<rt::AssetRecord> dataSo;
    std::vector<Job> jobs;
};

} // namespace TolvarLib

RT_ENUM_NAMES(TolvarLib::TimeBasedActionManager::JobScene, "MENU", "INGAME", "ENDGAME")
RT_ENUM_NAMES(TolvarLib::TimeBasedActionManager::Condition::Type, "NONE", "ONE_TIME", "FREQUENCY")
RT_ENUM_NAMES(TolvarLib::TimeBasedActionManager::Condition::OneTimeConditions, "NONE", "MIN_LEVEL", "PLAY_TIME",
              "AFTER_DAYS")
RT_ENUM_NAMES(TolvarLib::TimeBasedActionManager::Condition::FrequencyConditions, "NONE", "LEVEL_BASED", "PLAY_TIME",
              "AFTER_DAYS")

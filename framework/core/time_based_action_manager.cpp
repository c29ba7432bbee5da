/*
 * Decides which listed jobs are due when a phase event arrives and starts them in turn. checkJobs
 * walks the list in order, queues pointers to the due jobs and hands over to CheckPendingJobs,
 * which takes the front one, records it under its GetKey() text and calls its handlers. Their
 * callback leads back into CheckPendingJobs, so the queue drains by completions. The check methods
 * read the stored number back, 1 for a one-time job and the level for a level-based one.
 */
#include "framework/core/time_based_action_manager.h"

#include "framework/core/listener_helpers.h"
#include "framework/core/utils.h"
#include "platform/assets/type_registry.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage.h"
#include <algorithm>

namespace TolvarLib {

RT_REGISTER_COMPONENT(TimeBasedActionManager)

namespace {

using Condition = TimeBasedActionManager::Condition;

template <class E>
std::string nameOf(E value) {
    // A value outside the table becomes its decimal number; negative ones too, since the cast
    // makes them huge.
    const auto& names = rt::EnumNames<E>::names();
    const size_t i = static_cast<size_t>(value);
    return i < names.size() ? std::string(names[i]) : std::to_string(static_cast<int>(value));
}

bool isLevelBased(const Condition& c) {
    return c.conditionType == Condition::Type::FREQUENCY &&
           c.frequencyCondition == Condition::FrequencyConditions::LEVEL_BASED;
}

bool isOneTime(const Condition& c, Condition::OneTimeConditions kind) {
    return c.conditionType == Condition::Type::ONE_TIME && c.oneTimeCondition == kind;
}

void record(const std::string& key, int value) {
    rt::KeyValueStore::setInt(key, value);
    // Written at once: a job that ran must stay done even if the run ends badly.
    try {
        rt::KeyValueStore::save();
    } catch (const std::exception& e) {
        rt::Log::error(std::string("[TimeBasedActionManager::CheckPendingJobs] Error: ") + e.what());
    }
}

} // namespace

void TimeBasedActionManager::OnJobCompletedEvent::invoke(const std::function<void()>& onDone) const {
    // A copy: a handler may rewire the event while it runs.
    const std::vector<Handler> handlers = _handlers;
    for (const Handler& h : handlers) h(onDone);
}

// Stored records are found again by this exact text, so changing a jobKey or an enum name loses a
// job's record. A one-time MIN_LEVEL job with jobKey "rate" gives
// "TimeBasedAction_rateONE_TIMEMIN_LEVEL".
std::string TimeBasedActionManager::Job::GetKey() const {
    std::string key = std::string(TAG) + jobKey + nameOf(condition.conditionType);
    if (condition.conditionType == Condition::Type::ONE_TIME) key += nameOf(condition.oneTimeCondition);
    else if (condition.conditionType == Condition::Type::FREQUENCY) key += nameOf(condition.frequencyCondition);
    return key;
}

void TimeBasedActionManager::awake() {
    if (dataSo && !progress())
        rt::Log::error("[TimeBasedActionManager::awake] dataSo '" + dataSo->assetPath() + "' is a " + rt::detail::typeName(typeid(*dataSo)) +
                       ", not the player's progress: every job reads level 0");
}

int TimeBasedActionManager::level() const {
    const IPlayerProgress* p = progress();
    return p ? p->progressLevel() : 0;
}

void TimeBasedActionManager::onEnable() {
    addListener(*this, ON_JOB_SCENE_CHANGE, EventHandler<JobScene>(this, &TimeBasedActionManager::checkJobs));
}

void TimeBasedActionManager::onDisable() {
    removeListener(*this, ON_JOB_SCENE_CHANGE, EventHandler<JobScene>(this, &TimeBasedActionManager::checkJobs));
}

void TimeBasedActionManager::checkJobs(rt::Object*, const Event<JobScene>& eventData) {
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        if (job.jobScene != eventData.data()) continue;
        const Condition& c = job.condition;
        bool due = false;
        // This kind passes without a level, record or network check, and CheckPendingJobs stores
        // nothing for it, so it can run again on every matching event.
        if (c.conditionType == Condition::Type::NONE)
            due = c.frequencyCondition == Condition::FrequencyConditions::LEVEL_BASED;
        else if (isOneTime(c, Condition::OneTimeConditions::MIN_LEVEL))
            due = checkMinLevelForOneTime(job) && checkInternetCondition(job);
        else if (isOneTime(c, Condition::OneTimeConditions::PLAY_TIME))
            due = checkPlayTimeOneTime(job) && checkInternetCondition(job);
        else if (isLevelBased(c))
            due = checkIntervalCondition(job) && checkInternetCondition(job);
        if (due) AddJob(job);
    }
    CheckPendingJobs();
}

// A job still waiting from an earlier event is not queued twice. Pointers are compared, so two
// list entries with equal data stay separate jobs.
void TimeBasedActionManager::AddJob(Job& job) {
    if (std::find(pendingJobs.begin(), pendingJobs.end(), &job) == pendingJobs.end()) pendingJobs.push_back(&job);
}

void TimeBasedActionManager::CheckPendingJobs() {
    if (pendingJobs.empty()) return;
    Job* job = pendingJobs.front();
    // Taken off before its handlers run: a handler that finishes at once re-enters this method and
    // must find the next job in front, not this one.
    pendingJobs.pop_front();
    const Condition& c = job->condition;
    if (isLevelBased(c)) record(job->GetKey(), level());
    else if (isOneTime(c, Condition::OneTimeConditions::MIN_LEVEL) || isOneTime(c, Condition::OneTimeConditions::PLAY_TIME))
        record(job->GetKey(), 1);
    rt::Ref<rt::Component> self(this);
    job->onJobComplete.invoke([self] {
        if (auto* manager = static_cast<TimeBasedActionManager*>(self.get())) manager->CheckPendingJobs();
    });
}

// Group 0 means ungrouped. Only waiting jobs count, so when several level-based jobs of one group
// come due on the same event, the earliest in the list is queued and the others are turned down
// unrecorded.
bool TimeBasedActionManager::hasSameGroup(int groupId) const {
    if (groupId == 0) return false;
    return std::any_of(pendingJobs.begin(), pendingJobs.end(), [groupId](const Job* j) { return j->groupId == groupId; });
}

// Asked last in checkJobs. A job held back here is neither queued nor recorded, so a later event
// can still pick it up.
bool TimeBasedActionManager::checkInternetCondition(const Job& job) const {
    return !job.connectionNeeds || rt::Device::isNetworkReachable();
}

bool TimeBasedActionManager::checkMinLevelForOneTime(const Job& job) const {
    return rt::KeyValueStore::getInt(job.GetKey()) != 1 && level() >= job.minLevel;
}

bool TimeBasedActionManager::checkPlayTimeOneTime(const Job& job) const {
    if (rt::KeyValueStore::getInt(job.GetKey()) == 1) return false;
    const IPlayerProgress* p = progress();
    const long long since = p ? p->runStartTime() : 0;
    return job.minPlayTime <= static_cast<float>(Utility::Utils::getMinutesFrom(since));
}

bool TimeBasedActionManager::checkIntervalCondition(const Job& job) const {
    const int L = level();
    // An interval of 0 means "only at minLevel" (no division by zero); 64 bits keep
    // the difference from overflowing.
    const long long step = static_cast<long long>(L) - job.minLevel;
    // With minLevel 5 and levelInterval 3, level 8 gives step 3 and remainder 0, while level 9
    // gives step 4 and remainder 1.
    const bool onStep = job.levelInterval == 0 ? step == 0 : step % job.levelInterval == 0;
    // The stored level blocks a second run on the same level. maxLevel is exclusive: with 10,
    // level 9 can pass and level 10 cannot; 0 means no limit.
    return onStep && rt::KeyValueStore::getInt(job.GetKey()) != L && (job.maxLevel == 0 || L < job.maxLevel) &&
           !hasSameGroup(job.groupId);
}

bool TimeBasedActionManager::checkMaxLevelCondition(const Job& job) const { return level() < job.maxLevel; }

bool TimeBasedActionManager::checkOneTimeCompleted(const std::string& key) const {
    return rt::KeyValueStore::getInt(key) == 1;
}

bool TimeBasedActionManager::checkInvervalCompletedOnThatLevel(const std::string& key, int level) const {
    return rt::KeyValueStore::getInt(key) == level;
}

} // namespace TolvarLib

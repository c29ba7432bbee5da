// Rate-limited and repeating tasks, and the timed-job manager with its stored
// job records (the key-value store in a temporary data folder).
#include <gtest/gtest.h>

#include "framework/core/listener_helpers.h"
#include "framework/core/task_interval.h"
#include "framework/core/task_repeater.h"
#include "framework/core/time_based_action_manager.h"
#include "framework/core/utils.h"
#include "framework/data/data_so.h"
#include "framework/data/game_state_so.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage.h"
#include "temp_dir.h"
#include <filesystem>

using namespace TolvarLib;
using TBAM = TimeBasedActionManager;
using Cond = TBAM::Condition;

namespace {

// A line at that level containing the text (callback failures carry a prefix).
bool logged(const rt::LogCapture& log, rt::LogLevel level, const std::string& part) {
    for (const std::string& t : log.texts(level))
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// Gives a test its own data folder, a fixed-step runtime and an online device. The data path is
// set before the runtime starts, so stored records go to the temporary folder from the beginning.
// The host is the owner that tasks run on and the sender of job events.
class TasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        dir = jrtest::makeTempDir("tasks");
        rt::Storage::setDataPath(dir);
        rt::Runtime::create({.fixedStep = true});
        rt::DeviceProfile online;
        online.networkReachability = rt::NetworkReachability::ReachableViaLocalAreaNetwork;
        rt::Device::setProfile(online);
        host = &rt::GameObject::create("Host").addComponent<rt::Behaviour>();
    }
    // The runtime goes down first, so nothing is still running when the folder is removed. The
    // device profile is static state and would otherwise carry over into later tests.
    void TearDown() override {
        rt::Runtime::shutdown();
        rt::Device::resetProfile();
        std::filesystem::remove_all(dir);
    }
    // Ticks until the game time reaches t seconds (fixed 1/60 s frames).
    void runUntil(float t) {
        while (rt::Time::time() < t - 1e-4f) rt::Runtime::current().tick();
    }

    std::string dir;
    rt::Behaviour* host = nullptr;
};

TEST_F(TasksTest, IntervalRunsNoMoreOftenThanItsInterval) {
    int runs = 0;
    TaskInterval limiter(host, 0.5f, [&] { ++runs; });
    EXPECT_TRUE(limiter.requestTaskExecution());  // time 0 is past -1 + 0.5
    EXPECT_FALSE(limiter.requestTaskExecution());
    runUntil(0.4f);
    EXPECT_FALSE(limiter.requestTaskExecution());
    runUntil(0.5f);
    EXPECT_TRUE(limiter.requestTaskExecution());
    // Four requests gave two runs: a refused request is dropped, not kept for later.
    EXPECT_EQ(runs, 2);
}

// The last run counts as being at -1 s, so an interval of 2 s allows the first run at -1 + 2 = 1
// s, neither at once nor after the full two seconds.
TEST_F(TasksTest, FirstIntervalRequestWaitsUntilIntervalMinusOne) {
    int runs = 0;
    TaskInterval limiter(host, 2.0f, [&] { ++runs; });
    EXPECT_FALSE(limiter.requestTaskExecution());
    runUntil(1.01f);
    EXPECT_TRUE(limiter.requestTaskExecution());
    EXPECT_EQ(runs, 1);
}

TEST_F(TasksTest, RepeaterChecksFiveTimesASecond) {
    std::vector<float> times;
    TaskRepeater repeater(host, 1.0f, [&] { times.push_back(rt::Time::time()); });
    runUntil(0.5f);
    EXPECT_TRUE(times.empty());  // not active yet
    repeater.activate();
    runUntil(3.5f);
    ASSERT_GE(times.size(), 2u);
    EXPECT_GE(times[0], 1.0f - 1e-4f);
    // The interval is tested only every 0.2 s, so a run can come up to 0.2 s late but not early.
    // The extra one and a half frames allow for the check itself landing on a frame boundary.
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 1.0f - 1e-4f);
        EXPECT_LE(times[i] - times[i - 1], 1.2f + 1.5f / 60);
    }
    const size_t before = times.size();
    repeater.deactivate();
    EXPECT_FALSE(repeater.isActive());
    runUntil(6.0f);
    EXPECT_EQ(times.size(), before);
}

TEST_F(TasksTest, RepeaterActivatedLateRunsAtOnceAndStopsWithItsOwner) {
    int runs = 0;
    TaskRepeater repeater(host, 1.0f, [&] { ++runs; });
    runUntil(2.0f);
    // Two seconds have passed since time 0, more than the interval, so activate runs the task
    // inside the call, before another tick.
    repeater.activate();
    EXPECT_EQ(runs, 1);
    host->setEnabled(false);  // the routine runs on the owner
    runUntil(5.0f);
    EXPECT_EQ(runs, 1);
}

// ---- timed jobs ----

TBAM::Job levelJob(std::string key, int minLevel, int interval, int group = 0, int maxLevel = 0) {
    // Group 0 sets no limit on how many jobs are queued together, and a maxLevel of 0 means no
    // upper level, so the defaults leave only minLevel and the interval to decide.
    TBAM::Job j;
    j.condition.conditionType = Cond::Type::FREQUENCY;
    j.condition.frequencyCondition = Cond::FrequencyConditions::LEVEL_BASED;
    j.jobScene = TBAM::JobScene::ENDGAME;
    j.jobKey = std::move(key);
    j.minLevel = minLevel;
    j.levelInterval = interval;
    j.groupId = group;
    j.maxLevel = maxLevel;
    return j;
}

TBAM::Job oneTimeJob(std::string key, Cond::OneTimeConditions kind, int minLevel, float minutes = 0) {
    TBAM::Job j;
    j.condition.conditionType = Cond::Type::ONE_TIME;
    j.condition.oneTimeCondition = kind;
    j.jobScene = TBAM::JobScene::MENU;
    j.jobKey = std::move(key);
    j.minLevel = minLevel;
    j.minPlayTime = minutes;
    return j;
}

// Adds a progress record shared between test and manager, so a test can change the level or the
// start time under a running manager. Play time starts at zero because the start stamp is taken in
// SetUp.
class JobsTest : public TasksTest {
protected:
    void SetUp() override {
        TasksTest::SetUp();
        data = std::make_shared<DataSO>();
        data->level = 1;
        data->initialPlayTime = Utility::Utils::timestamp();
    }
    // A manager on its own object with the jobs; every job's action is logged
    // in `ran` and completes at once unless `holdBack` names it.
    TBAM& makeManager(std::vector<TBAM::Job> jobs) {
        auto& go = rt::GameObject::create("Jobs");
        // The manager is filled while its object is inactive, because it checks its record when
        // the object is switched on. Activating first would start it with neither record nor jobs.
        go.setActive(false);
        auto& m = go.addComponent<TBAM>();
        m.setDataSo(data);
        for (auto& j : jobs) {
            // The key is copied into the listener, since the job itself is moved into the manager
            // below and a reference to it would not last.
            const std::string key = j.jobKey;
            j.onJobComplete.addListener([this, key](std::function<void()> done) {
                ran.push_back(key);
                if (key == holdBack) held = done;
                else done();
            });
        }
        m.jobList() = std::move(jobs);
        go.setActive(true);
        return m;
    }
    std::vector<std::string> phase(TBAM::JobScene scene, int level) {
        // The level must be set before the dispatch, which picks and runs the jobs before it
        // returns. The result therefore holds what ran in this one call.
        data->level = level;
        ran.clear();
        dispatchEvent(*host, Event<TBAM::JobScene>(TBAM::ON_JOB_SCENE_CHANGE, scene));
        return ran;
    }
    using Keys = std::vector<std::string>;

    std::shared_ptr<DataSO> data;
    std::vector<std::string> ran;
    std::string holdBack;
    std::function<void()> held;
};

// The key is a prefix, the job key, the type name and the condition name, joined without
// separators. Stored records are found by this text, so changing the format would make finished
// jobs look new.
TEST_F(JobsTest, StorageKeysNameTheConditions) {
    EXPECT_EQ(oneTimeJob("rate", Cond::OneTimeConditions::MIN_LEVEL, 5).GetKey(), "TimeBasedAction_rateONE_TIMEMIN_LEVEL");
    EXPECT_EQ(levelJob("daily", 1, 1).GetKey(), "TimeBasedAction_dailyFREQUENCYLEVEL_BASED");
    TBAM::Job none;
    EXPECT_EQ(none.GetKey(), "TimeBasedAction_key_???NONE");
}

TEST_F(JobsTest, LevelBasedJobIsDueOnItsStepsOnceEachAndBelowMaxLevel) {
    // Due levels are 2, 5 and 8, from (level - 2) % 3 == 0. The second 2 is refused because that
    // level is already recorded. 11 is also a step, (11 - 2) % 3 == 0, and only the maximum of 10
    // stops it. The record keeps the last level run, hence 8.
    makeManager({levelJob("ad", 2, 3, 0, 10)});
    struct Case {
        int level;
        bool due;
    } cases[] = {{1, false}, {2, true}, {2, false}, {3, false}, {4, false}, {5, true}, {8, true}, {10, false}, {11, false}};
    for (const Case& c : cases)
        EXPECT_EQ(phase(TBAM::JobScene::ENDGAME, c.level).size(), c.due ? 1u : 0u) << "level " << c.level;
    EXPECT_EQ(rt::KeyValueStore::getInt("TimeBasedAction_adFREQUENCYLEVEL_BASED"), 8);
    EXPECT_TRUE(phase(TBAM::JobScene::MENU, 14).empty());  // another phase
}

TEST_F(JobsTest, ZeroIntervalIsDueOnlyAtMinLevel) {
    // Zero cannot be a divisor, so it is a case of its own: level 3 matches minLevel, and no later
    // level counts as a step.
    makeManager({levelJob("once", 3, 0)});
    EXPECT_TRUE(phase(TBAM::JobScene::ENDGAME, 2).empty());
    EXPECT_EQ(phase(TBAM::JobScene::ENDGAME, 3), Keys{"once"});
    EXPECT_TRUE(phase(TBAM::JobScene::ENDGAME, 6).empty());
}

TEST_F(JobsTest, OneGroupQueuesOneJobAndTheQueueWaitsForCompletion) {
    holdBack = "first";
    makeManager({levelJob("first", 1, 1, 4), levelJob("second", 1, 1, 4), levelJob("free", 1, 1)});
    EXPECT_EQ(phase(TBAM::JobScene::ENDGAME, 3), Keys{"first"});  // "free" waits behind the running one
    ASSERT_TRUE(held);
    ran.clear();
    // Completing the first job starts the next queued one inside this call. "first" and "free" are
    // then recorded for level 3, which leaves "second" as the only one due in the next dispatch.
    held();
    EXPECT_EQ(ran, Keys{"free"});
    // "second" was never queued, so it is still due at this level.
    EXPECT_EQ(phase(TBAM::JobScene::ENDGAME, 3), Keys{"second"});
}

TEST_F(JobsTest, OneTimeJobsRunOnceAcrossRelaunches) {
    makeManager({oneTimeJob("rate", Cond::OneTimeConditions::MIN_LEVEL, 5),
                 oneTimeJob("tour", Cond::OneTimeConditions::PLAY_TIME, 0, 10)});
    EXPECT_TRUE(phase(TBAM::JobScene::MENU, 4).empty());
    data->initialPlayTime -= 11 * 60;  // eleven minutes into the run
    EXPECT_EQ(phase(TBAM::JobScene::MENU, 5), (Keys{"rate", "tour"}));

    // A new run reads the stored records from the data folder.
    rt::Runtime::shutdown();
    // Reloading drops the values in memory, so the check rests on what reached the folder. The
    // host died with the old runtime and must be made again before phase can dispatch from it.
    // Level and play time would both qualify again, so only the records hold the jobs back.
    rt::KeyValueStore::reload();
    rt::Runtime::create({.fixedStep = true});
    host = &rt::GameObject::create("Host").addComponent<rt::Behaviour>();
    EXPECT_EQ(rt::KeyValueStore::getInt("TimeBasedAction_rateONE_TIMEMIN_LEVEL"), 1);
    makeManager({oneTimeJob("rate", Cond::OneTimeConditions::MIN_LEVEL, 5),
                 oneTimeJob("tour", Cond::OneTimeConditions::PLAY_TIME, 0, 10)});
    EXPECT_TRUE(phase(TBAM::JobScene::MENU, 9).empty());
}

TEST_F(JobsTest, ConnectionNeedingJobWaitsWhileOffline) {
    auto job = oneTimeJob("share", Cond::OneTimeConditions::MIN_LEVEL, 1);
    // The level is high enough, so the missing connection is the only thing in the way. Nothing is
    // recorded, and the job stays due for a later dispatch.
    job.connectionNeeds = true;
    makeManager({job});
    rt::DeviceProfile offline;
    offline.networkReachability = rt::NetworkReachability::NotReachable;
    rt::Device::setProfile(offline);
    EXPECT_TRUE(phase(TBAM::JobScene::MENU, 2).empty());
    EXPECT_EQ(rt::KeyValueStore::getInt(job.GetKey()), 0);
}

TEST_F(JobsTest, NoneTypeLevelBasedIsQueuedEveryTimeAndStoresNothing) {
    // The condition type keeps its default, so no record is written and the same level queues the
    // job again.
    TBAM::Job j;
    j.condition.frequencyCondition = Cond::FrequencyConditions::LEVEL_BASED;
    j.jobKey = "tick";
    TBAM::Job days = oneTimeJob("days", Cond::OneTimeConditions::AFTER_DAYS, 1);
    days.jobScene = TBAM::JobScene::MENU;
    makeManager({j, days});
    EXPECT_EQ(phase(TBAM::JobScene::MENU, 1), Keys{"tick"});
    EXPECT_EQ(phase(TBAM::JobScene::MENU, 1), Keys{"tick"});
    EXPECT_FALSE(rt::KeyValueStore::hasKey(j.GetKey()));
}

TEST_F(JobsTest, LevelsBelowOneAndNegativeIntervalsFollowTheRules) {
    rt::LogCapture log;
    auto playTime = oneTimeJob("tour", Cond::OneTimeConditions::PLAY_TIME, 0);
    playTime.levelInterval = -1;  // never read by a play-time job
    auto firstLevel = oneTimeJob("rate", Cond::OneTimeConditions::MIN_LEVEL, 0);
    // "zero" has steps at 0, 3, 6 and "negative" at 1, 4, 7, since the sign of the divisor does
    // not change which remainders are 0. Level 5 leaves 5 % 3 = 2 and 4 % -3 = 1, so nothing is
    // due.
    std::vector<TBAM::Job> jobs = {levelJob("zero", 0, 3), levelJob("negative", 1, -3), firstLevel, playTime};
    for (auto& j : jobs) j.jobScene = TBAM::JobScene::ENDGAME;
    makeManager(jobs);
    EXPECT_TRUE(log.texts(rt::LogLevel::Error).empty());
    struct Case {
        int level;
        Keys due;
    } cases[] = {
        {3, {"zero", "rate", "tour"}},  // (3 - 0) % 3 == 0; the one-time jobs are then done
        {4, {"negative"}},              // (4 - 1) % -3 == 0 with truncating division
        {5, {}},
        {6, {"zero"}},
        {7, {"negative"}},
    };
    for (const Case& c : cases) EXPECT_EQ(phase(TBAM::JobScene::ENDGAME, c.level), c.due) << "level " << c.level;
}

TEST_F(JobsTest, ARecordThatIsNotTheProgressIsReported) {
    rt::LogCapture log;
    auto& go = rt::GameObject::create("Jobs");
    go.setActive(false);
    auto& m = go.addComponent<TBAM>();
    // The setter accepts this other record type; the mismatch comes out as a logged error when the
    // object is activated, and nothing is thrown to the caller.
    m.setDataSo(std::make_shared<GameStateSO>());
    go.setActive(true);
    EXPECT_TRUE(logged(log, rt::LogLevel::Error, "is a GameStateSO, not the player's progress"));
}

} // namespace

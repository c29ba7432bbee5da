/*
 * Drives the race's level manager by dispatching events, with no racer moving, and checks three
 * results together: the events sent on, the shared progress object and the save file read back
 * from disk. The fixture puts both managers on one object and lets the database and the game data
 * hold the same progress pointer, so a level or coin change made by one is what the other writes.
 * The tests at the end need no scene: they check level choice and speed bonus arithmetic on a lone
 * game data component, and those that create a runtime shut it down themselves.
 */
#include "temp_dir.h"
#include <gtest/gtest.h>
#include <limits>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/listener_helpers.h"
#include "framework/data/data_so.h"
#include "framework/data/database.h"
#include "framework/data/game_state_so.h"
#include "framework/data/nrbf_string.h"
#include "game/race/game_data.h"
#include "game/race/jelly_racer.h"
#include "game/race/level_manager.h"
#include "game/shared/events.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"

namespace fs = std::filesystem;
using namespace TolvarLib;

namespace {

// The race scene's two singletons, a database over a temporary data folder,
// two racers, and a recorder of everything the level manager sends.
class LevelFlowTest : public ::testing::Test {
protected:
    // The order matters: objects need the runtime, and the data path must point at the temporary
    // folder before the database is activated, because activation writes files.
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        dir = jrtest::makeTempDir("levelflow");
        rt::Storage::setDataPath(dir);

        progress = std::make_shared<DataSO>();
        progress->version = 100000;
        auto& dbObject = rt::GameObject::create("Database");
        // The object stays inactive while the component is added, so the save data is in place
        // before activation wakes it. The race scene below is built the same way.
        dbObject.setActive(false);
        dbObject.addComponent<Database>().saveData() = {progress, std::make_shared<GameStateSO>()};
        dbObject.setActive(true);  // first installation: level 1, files written

        auto& scene = rt::GameObject::create("Race");
        scene.setActive(false);
        levelManager = &scene.addComponent<LevelManager>();
        gameData = &scene.addComponent<GameDataManager>();
        gameData->saveData() = progress;
        scene.setActive(true);

        player = &rt::GameObject::create("Player").addComponent<JellyRacer>();
        enemy = &rt::GameObject::create("Enemy").addComponent<JellyRacer>();
        enemy->setRacerType(RacerType::ENEMY);

        // The recorder keeps int events as name and payload, such as "LEVEL_STARTED:0", and the
        // two arrival events as the bare name. The expected lists below depend on that format.
        auto* bus = SingletonDontDestroy<Dispatcher>::instance();
        for (const char* name : {Events::LEVEL_STARTED, Events::PLAYER_WIN, Events::LEVEL_COMPLETED, Events::PLAYER_LOSE,
                                 Events::LEVEL_FAILED})
            bus->add(name, EventHandler<int>::fromCallable([this](rt::Object*, const Event<int>& e) {
                sent.push_back(e.eventName() + ":" + std::to_string(e.data()));
            }));
        for (const char* name : {Events::PLAYER_REACHED_COMPLETE, Events::ENEMY_REACHED_COMPLETE})
            bus->add(name, EventHandler<rt::Object*>::fromCallable(
                               [this](rt::Object*, const Event<rt::Object*>& e) { sent.push_back(e.eventName()); }));
        // The capture has been running since the fixture was constructed, so the lines logged by
        // the first save are dropped here and saves() counts from the test body on.
        log.clear();
    }
    // The runtime goes down before the path is reset and the folder removed, so a write made
    // during shutdown would still land in the temporary folder.
    void TearDown() override {
        rt::Runtime::shutdown();
        rt::Storage::setDataPath("");
        fs::remove_all(dir);
    }

    // Takes the manager through its two steps to a running race: the loaded event leads to
    // STARTING, the start press to PLAYING. It works again after a finished level and also in the
    // middle of a race.
    void loadAndStart() {
        dispatchEvent(*levelManager, Event<int>(Events::LEVEL_LOADED, gameData->currentLevelIndex()));
        EXPECT_EQ(levelManager->levelState(), LevelState::STARTING);
        dispatchEvent(*levelManager, Event<rt::Object*>(Events::UI_START_PRESSED, nullptr));
        EXPECT_EQ(levelManager->levelState(), LevelState::PLAYING);
    }
    // Stands in for crossing the finish line: the racer is both the sender and the payload.
    void arrive(JellyRacer* racer) { dispatchEvent(*racer, Event<JellyRacer*>(Events::RACER_REACHED_COMPLETE, racer)); }
    // Counts saves by matching the whole log line, so a change to that wording, or to the number
    // of files the database holds, makes this return 0.
    int saves() const {
        int n = 0;
        for (auto& l : log.lines()) n += l.text == "[Database::saveGame] Total 2 files are saved.";
        return n;
    }
    // Reads the level from the file rather than from progress, which proves that the change was
    // written. The bytes are a string wrapped in NRBF whose text is JSON.
    int storedLevel() const {
        auto text = NrbfString::unwrap(rt::Storage::readAllBytes(dir + "/savedata/DataSO_0.sdata"));
        return rt::Json::parse(text)["level"].get<int>();
    }

    std::string dir;
    std::shared_ptr<DataSO> progress;
    // The four raw pointers refer to components owned by their game objects and must not be used
    // after the runtime shuts down.
    LevelManager* levelManager = nullptr;
    GameDataManager* gameData = nullptr;
    JellyRacer* player = nullptr;
    JellyRacer* enemy = nullptr;
    std::vector<std::string> sent;
    rt::LogCapture log;
};

// The player's arrival ends the level, and whether the enemy was there first decides the outcome.
// With the enemy first, two racers are listed and the level stays 1; with the player first, the
// level becomes 2 and the second arrival adds neither an event nor a racer.
TEST_F(LevelFlowTest, OutcomeFollowsArrivalOrder) {
    struct Case {
        const char* name;
        std::vector<RacerType> arrivals;
        std::vector<std::string> events;
        int level;
        size_t completed;
    } cases[] = {
        {"player first, enemy after", {RacerType::PLAYER, RacerType::ENEMY},
         {"LEVEL_STARTED:0", "PLAYER_REACHED_COMPLETE", "PLAYER_WIN:0", "LEVEL_COMPLETED:0"}, 2, 1},
        {"enemy first", {RacerType::ENEMY, RacerType::PLAYER},
         {"LEVEL_STARTED:0", "ENEMY_REACHED_COMPLETE", "PLAYER_REACHED_COMPLETE", "PLAYER_LOSE:0", "LEVEL_FAILED:0"}, 1, 2},
        {"player twice", {RacerType::PLAYER, RacerType::PLAYER},
         {"LEVEL_STARTED:0", "PLAYER_REACHED_COMPLETE", "PLAYER_WIN:0", "LEVEL_COMPLETED:0"}, 2, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the level is put back in memory and on disk. The log is
        // cleared after this save, which keeps it out of the single save expected below.
        progress->level = 1;
        SingletonDontDestroy<Database>::instance()->saveGame();
        sent.clear();
        log.clear();
        loadAndStart();
        // Loading must empty the arrival list, or the racers of the previous case would decide
        // this one.
        EXPECT_TRUE(levelManager->completedRacers().empty());
        for (RacerType who : c.arrivals) arrive(who == RacerType::PLAYER ? player : enemy);
        // Payloads are zero-based, so level 1 is reported as 0. LEVEL_COMPLETED still carries 0
        // after a win, although the saved level is 2 by the end.
        EXPECT_EQ(sent, c.events);
        EXPECT_EQ(levelManager->levelState(), LevelState::COMPLETE);
        EXPECT_EQ(levelManager->completedRacers().size(), c.completed);
        EXPECT_EQ(progress->level, c.level);
        EXPECT_EQ(saves(), 1);  // saved once, when the level's outcome is known
        EXPECT_EQ(storedLevel(), c.level);
        EXPECT_TRUE(log.texts(rt::LogLevel::Error).empty());
    }
}

// The first win raises the saved level to 2, so the second race reports index 1. Losing that race
// leaves the level at 2.
TEST_F(LevelFlowTest, NextRacePlaysTheLevelTheSavedNumberSelects) {
    loadAndStart();
    arrive(player);
    sent.clear();
    loadAndStart();  // the level-complete screen reloads the race
    arrive(enemy);
    arrive(player);
    EXPECT_EQ(sent, (std::vector<std::string>{"LEVEL_STARTED:1", "ENEMY_REACHED_COMPLETE", "PLAYER_REACHED_COMPLETE",
                                              "PLAYER_LOSE:1", "LEVEL_FAILED:1"}));
    EXPECT_EQ(progress->level, 2);
    EXPECT_EQ(storedLevel(), 2);
}

TEST_F(LevelFlowTest, EveryFinishedLevelEarnsCoinsThatAreSaved) {
    // A win pays 50 + 25 = 75 and a loss 10 + 25 = 35, which takes 75 coins to 110. The third case
    // starts 5 below the int32 maximum, so adding 75 must stop at the maximum instead of
    // overflowing.
    gameData->setRewards(50, 10, 25);
    const struct {
        const char* name;
        int before;
        RacerType first;
        int after;
    } cases[] = {
        {"a clean win", 0, RacerType::PLAYER, 75},
        {"a clean loss", 75, RacerType::ENEMY, 110},
        {"a full purse", std::numeric_limits<std::int32_t>::max() - 5, RacerType::PLAYER,
         std::numeric_limits<std::int32_t>::max()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress->money = c.before;
        loadAndStart();
        // Both racers arrive in every case. After a win the enemy's later arrival must not pay a
        // second time.
        arrive(c.first == RacerType::PLAYER ? player : enemy);
        arrive(c.first == RacerType::PLAYER ? enemy : player);
        EXPECT_EQ(progress->money, c.after);
        auto text = NrbfString::unwrap(rt::Storage::readAllBytes(dir + "/savedata/DataSO_0.sdata"));
        EXPECT_EQ(rt::Json::parse(text)["money"].get<int>(), c.after);
    }
}

TEST_F(LevelFlowTest, PastTheRaceTimeTheRivalsArrivalEndsTheLevel) {
    levelManager->setRivalFinishesAfter(1.0f);
    loadAndStart();
    arrive(enemy);  // in time: the race goes on for the player
    EXPECT_EQ(levelManager->levelState(), LevelState::PLAYING);
    rt::Runtime::current().tick();
    loadAndStart();
    // These ticks must carry the race past its limit of 1 second; at 60 steps a second, 60 would
    // just reach it and the 61st passes it.
    for (int i = 0; i < 61; ++i) rt::Runtime::current().tick();
    sent.clear();
    arrive(enemy);
    EXPECT_EQ(sent, (std::vector<std::string>{"ENEMY_REACHED_COMPLETE", "PLAYER_LOSE:0", "LEVEL_FAILED:0"}));
    EXPECT_EQ(levelManager->levelState(), LevelState::COMPLETE);
    arrive(player);  // too late to change anything
    EXPECT_EQ(sent.size(), 3u);
}

// Adding 1 to the largest int would be signed overflow, so a win here has to leave the number as
// it is, in memory and in the file.
TEST_F(LevelFlowTest, TheHighestLevelDoesNotOverflowWhenWon) {
    progress->level = std::numeric_limits<int>::max();
    loadAndStart();
    arrive(player);
    EXPECT_EQ(progress->level, std::numeric_limits<int>::max());
    EXPECT_EQ(storedLevel(), std::numeric_limits<int>::max());
}

// Both managers sit on this one object, so switching it off silences both. The recorder listens to
// none of the three events checked, which is why no listener at all may remain.
TEST_F(LevelFlowTest, DisabledManagersStopListening) {
    levelManager->gameObject().setActive(false);
    auto* bus = SingletonDontDestroy<Dispatcher>::instance();
    EXPECT_FALSE(bus->hasListeners(Events::RACER_REACHED_COMPLETE));
    EXPECT_FALSE(bus->hasListeners(Events::UI_START_PRESSED));
    EXPECT_FALSE(bus->hasListeners(Events::LEVEL_LOADED));
    levelManager->gameObject().setActive(true);
    EXPECT_EQ(bus->listenerCount(Events::LEVEL_COMPLETED), 2u);  // game data and the recorder
    // A count of 1 shows that switching the object back on did not register the handler twice.
    EXPECT_EQ(bus->handlerOf<int>(Events::LEVEL_LOADED, &levelManager->gameObject()).invocationCount(), 1u);
}

// The index is (saved - 1) modulo count, so 8 of 3 gives 7 % 3 = 1. Numbers below 1 give 0, and
// the smallest int has to be caught before the subtraction, which would overflow.
TEST(GameDataTest, LevelChoiceWrapsRoundTheList) {
    struct Case {
        int saved, count, index;
    } cases[] = {{1, 3, 0},  {3, 3, 2}, {4, 3, 0}, {8, 3, 1}, {0, 3, 0}, {-5, 3, 0}, {1, 1, 0},
                 {std::numeric_limits<int>::min(), 3, 0}, {std::numeric_limits<int>::max(), 3, 0}};
    for (auto& c : cases)
        EXPECT_EQ(GameDataManager::levelListIndex(c.saved, c.count), c.index) << c.saved << " of " << c.count;
}

// The saved level number picks the level record, from the first one on and
// round the list again past the last.
TEST(GameDataTest, SavedLevelPicksItsRecord) {
    rt::Runtime::create({.fixedStep = true});
    auto& data = rt::GameObject::create("Data").addComponent<GameDataManager>();
    for (int i = 0; i < 3; ++i) data.levels().push_back(std::make_shared<LevelData>());
    data.saveData() = std::make_shared<DataSO>();
    struct Case {
        int saved, record;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 1}, {0, 0}};
    for (auto& c : cases) {
        data.saveData()->level = c.saved;
        // This compares shared pointers, so it checks which record was picked even though the
        // three hold equal default contents.
        EXPECT_EQ(data.getCurrentLevel(), data.levels()[size_t(c.record)]) << "saved level " << c.saved;
    }
    rt::Runtime::shutdown();
}

TEST(GameDataTest, SpeedBonusAndLevelNumbers) {
    rt::Runtime::create({.fixedStep = true});
    auto& data = rt::GameObject::create("Data").addComponent<GameDataManager>();
    data.setTuning({.minSpeed = 5, .noMistakeBonus = 2, .noMistakeBonusRequiredTime = 4, .canPassBonus = 3,
                    .canPassBonusRequiredTime = 2, .notChangingBonus = 0.5f});
    // Each timed bonus grows linearly up to its required time and is then capped: times of 2 and 1
    // earn 2 * 2/4 + 3 * 1/2 = 2.5. Negative times count as 0, and the flat 0.5 is added when the
    // shape is not changing.
    struct Case {
        float noMistake, canPass;
        bool changing;
        float bonus;
    } cases[] = {
        {10, 10, true, 5}, {10, 10, false, 5.5f}, {0, 0, true, 0}, {0, 0, false, 0.5f}, {2, 1, true, 2.5f}, {-1, -1, true, 0},
    };
    for (auto& c : cases)
        EXPECT_FLOAT_EQ(data.calculateMoveSpeedBonus(c.noMistake, c.canPass, c.changing), c.bonus) << c.noMistake;
    EXPECT_FLOAT_EQ(data.turnSpeed(), 5.5f);
    // Required times of 0: a zero time earns what a zero time earns, any time the whole bonus.
    data.setTuning({.minSpeed = 5, .noMistakeBonus = 2, .noMistakeBonusRequiredTime = 0, .canPassBonus = 3,
                    .canPassBonusRequiredTime = 0, .notChangingBonus = 0.5f});
    // A plain division would give 0/0, which is NaN in floating point and would spread into the
    // whole sum.
    EXPECT_FLOAT_EQ(data.calculateMoveSpeedBonus(0, 0, true), 0);
    EXPECT_FLOAT_EQ(data.calculateMoveSpeedBonus(0, 0, false), 0.5f);
    EXPECT_FLOAT_EQ(data.calculateMoveSpeedBonus(0.1f, 0, true), 2);
    data.saveData() = std::make_shared<DataSO>();
    data.saveData()->level = 4;
    EXPECT_EQ(data.currentLevelNumber(), 4);
    EXPECT_EQ(data.currentLevelIndex(), 3);
    data.saveData()->level = std::numeric_limits<int>::min();  // a stored level may be anything in range
    // Taking 1 from the smallest int must stay at that value rather than overflow.
    EXPECT_EQ(data.currentLevelIndex(), std::numeric_limits<int>::min());
    // No level record was added to this component, so there is nothing to pick and the call
    // throws.
    EXPECT_THROW(data.getCurrentLevel(), std::out_of_range);
    rt::Runtime::shutdown();
}

} // namespace

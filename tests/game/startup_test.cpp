/*
 * Checks the game's startup wiring from the outside: creating the initializer or manager component
 * must bring up the social and analytics clients, set the frame settings and relay scene loads,
 * pauses and level events. The fixture builds a new runtime and points both clients at a temporary
 * folder. Tests then add components, drive them with ticks, runtime signals or dispatched events,
 * and read back the JSON lines the clients wrote, the captured log or the runtime's own values.
 * The clients are shared instances, so the fixture resets them on both sides of each test.
 */
#include "temp_dir.h"
#include "framework/core/dispatcher.h"
#include "game/app/analytics.h"
#include "game/app/application_initializer.h"
#include "game/app/level_analytics.h"
#include "game/shared/events.h"
#include "platform/assets/assets.h"
#include "platform/device/analytics_client.h"
#include "platform/device/social_client.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene_loading/scene_loader.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace TolvarLib;
namespace fs = std::filesystem;

namespace {

// A fresh runtime, the device clients writing into a temporary folder, and a
// scene document to load.
class StartupTest : public ::testing::Test {
protected:
    // The folder serves two purposes: it is the asset root, so loading "Extra" finds
    // scenes/Extra.json, and it receives the clients' record files. The resets come before
    // setFolder, so the folder is set on clients already cleared of an earlier test's state.
    void SetUp() override {
        dir = jrtest::makeTempDir("startup");
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        rt::Assets::setRoot(dir);
        fs::create_directories(fs::path(dir) / "scenes");
        std::ofstream(fs::path(dir) / "scenes" / "Extra.json") << R"({"objects": [{"name": "X"}]})";
        rt::SocialClient::instance().reset();
        rt::AnalyticsClient::instance().reset();
        rt::SocialClient::instance().setFolder(dir);
        rt::AnalyticsClient::instance().setFolder(dir);
    }
    // The runtime shuts down while the clients still have their folder, and the folder is deleted
    // last, once nothing set up here points to it.
    void TearDown() override {
        rt::Runtime::shutdown();
        rt::SocialClient::instance().reset();
        rt::AnalyticsClient::instance().reset();
        rt::Assets::setRoot({});
        rt::Log::setStderrEnabled(true);
        fs::remove_all(dir);
    }
    // Needs no tick to have an effect: the component's creation work runs inside addComponent, as
    // the first test shows by checking the clients straight afterwards.
    ApplicationInitializer& createInitializer() {
        return rt::GameObject::create("App").addComponent<ApplicationInitializer>();
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    // Each non-empty line is one JSON record, in the order written. Empty lines are skipped
    // because parse throws on them, and a file that was never written gives an empty list.
    std::vector<nlohmann::json> lines(const std::string& file) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(fs::path(dir) / file);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::vector<std::string> types(const std::string& file) const {
        std::vector<std::string> out;
        for (auto& j : lines(file)) out.push_back(j["type"]);
        return out;
    }
    std::string dir;
};

TEST_F(StartupTest, CreationStartsTheClientsAndStartFixesTheFrame) {
    rt::Runtime& runtime = rt::Runtime::current();
    // Pins the starting value; without it the later change to 0 would prove nothing.
    ASSERT_EQ(runtime.vSyncCount(), 1);
    // Capturing starts before the component exists, because the callback's message is logged
    // during creation.
    rt::LogCapture log;
    createInitializer();
    EXPECT_EQ(runtime.targetFrameRate(), 60);
    EXPECT_EQ(runtime.vSyncCount(), 1);  // not before start
    EXPECT_TRUE(rt::AnalyticsClient::instance().isInitialized());
    // One initialisation request; the activation comes from its callback.
    EXPECT_EQ(types("social.jsonl"), (std::vector<std::string>{"init", "activate_app"}));
    EXPECT_TRUE(log.contains("[ApplicationInitializer::initCallback]"));

    // The first frame runs the component's start, which is what turns vertical sync off.
    tick();
    EXPECT_EQ(runtime.vSyncCount(), 0);
    EXPECT_EQ(runtime.targetFrameRate(), 60);
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, "[ApplicationInitializer::applicationDidStart]"));
}

TEST_F(StartupTest, AnInitialisedSocialClientOnlyGetsAnActivation) {
    // The one "init" record expected below comes from this call, so the component may add only
    // "activate_app". A second initialisation would show up as an extra record.
    rt::SocialClient::instance().init();
    createInitializer();
    EXPECT_EQ(types("social.jsonl"), (std::vector<std::string>{"init", "activate_app"}));
}

TEST_F(StartupTest, SceneLoadsAreRelayedAsSceneLoadedWhileEnabled) {
    ApplicationInitializer& app = createInitializer();
    std::vector<std::pair<rt::Object*, rt::Scene*>> relayed;
    Dispatcher::instance()->add(ApplicationInitializer::SCENE_LOADED,
                                EventHandler<rt::Scene*>::fromCallable([&](rt::Object* sender, const Event<rt::Scene*>& e) {
                                    relayed.emplace_back(sender, e.data());
                                }));
    rt::LogCapture log;
    rt::SceneLoader::get().loadScene("Extra", rt::LoadMode::Additive);
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, "Loaded scene: Extra mode: Additive"));
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0].first, &app);
    EXPECT_EQ(relayed[0].second, rt::SceneLoader::get().getSceneByName("Extra"));

    // Disabled before the second load, so the count must stay at the 1 left by the first.
    app.setEnabled(false);
    rt::SceneLoader::get().loadScene("Extra", rt::LoadMode::Single);
    EXPECT_EQ(relayed.size(), 1u);
}

TEST_F(StartupTest, PauseAndResumeAreLoggedAndResumeReportsAnActivation) {
    createInitializer();
    // Creation already reports an activation, so the final check compares against this baseline.
    int before = rt::SocialClient::instance().activations();
    rt::LogCapture log;
    // Four signals yield three lines: the two focus calls together log one, the two pause calls
    // one each.
    rt::Runtime::current().sendApplicationFocus(true);
    rt::Runtime::current().sendApplicationFocus(false);
    rt::Runtime::current().sendApplicationPause(true);
    rt::Runtime::current().sendApplicationPause(false);
    EXPECT_EQ(log.texts(rt::LogLevel::Info),
              (std::vector<std::string>{"[ApplicationInitializer::onApplicationFocus]",
                                        "[ApplicationInitializer::onApplicationPause] pause: True",
                                        "[ApplicationInitializer::onApplicationPause] pause: False"}));
    EXPECT_EQ(rt::SocialClient::instance().activations(), before + 1);
}

TEST_F(StartupTest, TheSocialClientCoveringTheGameStopsGameTime) {
    createInitializer();
    // Hiding the game sets the time scale to 0 and showing it restores 1, both without a tick.
    rt::SocialClient::instance().setGameShown(false);
    EXPECT_EQ(rt::Time::timeScale(), 0);
    rt::SocialClient::instance().setGameShown(true);
    EXPECT_EQ(rt::Time::timeScale(), 1);
}

TEST_F(StartupTest, ApplicationManagerStartsTheClientsWhenItStarts) {
    // Unlike the initializer, this component leaves the social client alone on creation; the
    // clients start in the first frame.
    rt::GameObject::create("Manager").addComponent<ApplicationManager>();
    EXPECT_FALSE(rt::SocialClient::instance().isInitialized());
    tick();
    EXPECT_TRUE(rt::AnalyticsClient::instance().isInitialized());
    EXPECT_EQ(rt::Runtime::current().targetFrameRate(), 60);
    EXPECT_EQ(types("social.jsonl"), (std::vector<std::string>{"init", "activate_app"}));
}

// Level events carry the level index; the reports name the level number.
TEST_F(StartupTest, LevelEventsBecomeProgressionReports) {
    createInitializer();
    rt::GameObject::create("Reports").addComponent<LevelAnalytics>();
    auto* bus = Dispatcher::instance();
    // Indices count from 0 and names from 1, so 0, 11 and 4 become Level_1, Level_12 and Level_5.
    // The shop item's 3 is passed on unchanged.
    bus->dispatch(nullptr, Event<int>(Events::LEVEL_STARTED, 0));
    bus->dispatch(nullptr, Event<int>(Events::LEVEL_COMPLETED, 11));
    bus->dispatch(nullptr, Event<int>(Events::LEVEL_FAILED, 4));
    Analytics::buyItemAction(3);
    std::vector<std::pair<std::string, std::string>> sent;
    // Both kinds go into one list, so the order across them is checked too; records of other types
    // are ignored.
    for (auto& j : lines("analytics.jsonl")) {
        if (j["type"] == "progression") sent.emplace_back(j["status"], j["progression"]);
        if (j["type"] == "design") sent.emplace_back("design", j["event"]);
    }
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{
                        {"start", "Level_1"}, {"complete", "Level_12"}, {"fail", "Level_5"}, {"design", "Shop:Buy:Item_3"}}));
}

} // namespace

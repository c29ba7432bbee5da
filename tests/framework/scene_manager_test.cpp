/*
 * Drives the scene manager through start-up, covered loads, refused requests and additive scenes,
 * using three small scene documents in a temporary folder. SetUp builds the managers inactive;
 * launch sets the saved level, wakes them and runs the first frame, and settle then runs frames
 * until no load is pending. A transition, a probe inside the game scene and a progress listener
 * write into one shared list, so a test can check the order of steps across all three. Much of the
 * rest is checked through log lines, which must keep their wording.
 */
#include "temp_dir.h"
#include "framework/core/dispatcher.h"
#include "framework/data/data_so.h"
#include "framework/scenes/scene_manager.h"
#include "framework/scenes/transition_agent.h"
#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace TolvarLib;
namespace fs = std::filesystem;

namespace {

// Global because the probe is built from a scene document and cannot be handed the fixture. SetUp
// clears it.
std::vector<std::string> order;

// Marks the moment a scene's objects go live.
struct SmProbe : rt::Component {
    // Filled from the scene document's "fields" entry, so the game scene writes "activate game"
    // when it wakes.
    std::string _label;
    FIELDS(_label)
    void awake() override { order.push_back("activate " + _label); }
};

// The default fade, with the cover and the uncover written into `order`.
class RecordingTransition : public DefaultTransition {
public:
    // Written before the base call: with a duration of 0 the base can finish at once, and whatever
    // done sets off would otherwise land in the list ahead of "cover".
    void onTransitionIn(rt::Image* image, Callback done) override {
        order.push_back("cover");
        DefaultTransition::onTransitionIn(image, std::move(done));
    }
    // Marks the start of the uncover, not its end.
    void onTransitionOut(rt::Image* image, Callback done) override {
        order.push_back("uncover");
        DefaultTransition::onTransitionOut(image, std::move(done));
    }
};

} // namespace

// Needed because GameScene.json names the type as text. The unnamed namespace is closed around it
// and opened again below.
RT_REGISTER_COMPONENT(SmProbe)

namespace {

const std::string REFUSED =
    "[SceneManager::loadSceneAsync] There is an active scene operation. Cannot execute operations concurrently.";

// Three scene documents, the menu scene loaded, and the persistent object with
// the bus, the scene manager and its transition agent (not yet started).
class SceneManagerTest : public ::testing::Test {
protected:
    // The order matters: the runtime exists before objects are created, and the scene files are
    // written before the loader is asked for the menu.
    void SetUp() override {
        root_ = jrtest::makeTempDir("scenemanager");
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        rt::Assets::setRoot(root_);
        order.clear();
        // Its three entries are the "3" in the start-up log line checked below.
        write("scenes/build.json", R"(["MainMenuScene", "GameScene", "Extra"])");
        write("scenes/MainMenuScene.json", R"({"objects": [{"name": "Menu"}]})");
        write("scenes/GameScene.json",
              R"({"objects": [{"name": "Race", "components": [{"type": "SmProbe", "fields": {"_label": "game"}}]}]})");
        write("scenes/Extra.json", R"({"objects": [{"name": "X"}]})");
        rt::SceneLoader::get().loadScene("MainMenuScene");

        data = std::make_shared<DataSO>();
        auto& persistent = rt::GameObject::create("Managers");
        // Holds back the wake-up until the save data and the transition agent are set. The canvas
        // is a child, so it stays inactive along with its parent.
        persistent.setActive(false);
        manager = &persistent.addComponent<SceneManager>();
        auto& canvas = rt::GameObject::create("Transition");
        canvas.transform().setParent(&persistent.transform());
        agent = &canvas.addComponent<TransitionAgent>();
        cover = &child(canvas, "Cover").addComponent<rt::Image>();
        bar = &child(canvas, "Bar").addComponent<rt::Image>();
        agent->setWidgets(cover, bar, &child(canvas, "BarBG").addComponent<rt::Image>(),
                          &child(canvas, "Label").addComponent<rt::Text>());
        manager->setDataSO(data);
        manager->setTransitionAgent(agent);
        // Stores the value in one list and a mark in the other, so tests can check both the
        // numbers and where they fall among the other steps.
        Dispatcher::instance()->add(SceneManager::SCENE_LOADING_PROGRESS,
                                    EventHandler<float>::fromCallable([this](rt::Object*, const Event<float>& e) {
                                        progress.push_back(e.data());
                                        order.push_back("progress");
                                    }));
    }
    void TearDown() override {
        // The runtime goes first, so nothing is still running when the asset root is reset and the
        // folder removed.
        rt::Runtime::shutdown();
        rt::Assets::setRoot({});
        rt::Log::setStderrEnabled(true);
        fs::remove_all(root_);
    }
    void write(const std::string& rel, const std::string& text) {
        fs::path p = fs::path(root_) / rel;
        // The temporary folder starts without a "scenes" folder. The stream is a temporary, so the
        // file is closed when the statement ends and can be read right away.
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    static rt::GameObject& child(rt::GameObject& parent, const std::string& name) {
        auto& g = rt::GameObject::create(name);
        g.transform().setParent(&parent.transform());
        return g;
    }
    // Wakes the managers and runs the first frame, where the manager starts.
    void launch(int savedLevel) {
        // Must come before the wake-up, as the manager picks its first scene from this level when
        // it starts.
        data->level = savedLevel;
        rt::GameObject& persistent = manager->gameObject();
        persistent.setActive(true);
        tick();
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    // Frames until the pending load has been uncovered (bounded).
    void settle() {
        // At most 200 frames, so a load that never ends fails the test instead of hanging it. The
        // assertion leaves only this helper; the calling test goes on.
        for (int i = 0; i < 200 && manager->sceneOperation(); ++i) tick();
        ASSERT_FALSE(manager->sceneOperation());
    }
    static std::string activeScene() { return rt::SceneLoader::get().activeScene().name(); }

    std::string root_;
    std::shared_ptr<DataSO> data;
    SceneManager* manager = nullptr;
    TransitionAgent* agent = nullptr;
    rt::Image *cover = nullptr, *bar = nullptr;
    // SetUp does not clear this list. It is empty at the start of a test because each test gets a
    // new fixture, but it would keep its values if a test calls SetUp again.
    std::vector<float> progress;
};

TEST_F(SceneManagerTest, StartUpChoosesTheSceneFromTheSavedLevel) {
    struct Case {
        int level;
        const char* scene;
    };
    for (Case c : {Case{0, "MainMenuScene"}, Case{1, "GameScene"}, Case{2, "MainMenuScene"}}) {
        SCOPED_TRACE(c.level);
        // The framework has already run SetUp once, so each case takes that state down and builds
        // a new one. The framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
        rt::LogCapture log;
        launch(c.level);
        EXPECT_EQ(manager->currentScene().sceneName, c.scene);
        ASSERT_NE(manager->currentScene().transition, nullptr);
        EXPECT_EQ(manager->playedAtLeastOneLevel, c.level == 1);
        // Only level 1 starts a load, which is still pending after the first frame. Levels 0 and 2
        // stay in the menu that is already loaded, so there is no operation and settle returns at
        // once.
        EXPECT_EQ(manager->sceneOperation() != nullptr, c.level == 1);
        EXPECT_TRUE(log.contains(rt::LogLevel::Info,
                                 "[SceneManager::initialSceneOperations] Scene count: 1, Scene count in BuildSettings: 3"));
        settle();
        EXPECT_EQ(activeScene(), c.scene);
    }
}

TEST_F(SceneManagerTest, StartUpStampsTheFirstLaunchOnceAndThePlayTimeAlways) {
    data->firstLaunchTime = 1234;
    launch(3);
    // A value that is already set survives, while the play time is written at every start.
    EXPECT_EQ(data->firstLaunchTime, 1234);
    EXPECT_GT(data->initialPlayTime, 1600000000);

    data->firstLaunchTime = 0;
    TearDown();
    SetUp();
    launch(3);
    EXPECT_GT(data->firstLaunchTime, 1600000000);
    // On a first launch both times are the same; on a later one, as above, only the play time
    // changes.
    EXPECT_EQ(data->initialPlayTime, data->firstLaunchTime);
}

TEST_F(SceneManagerTest, OnlyTheGameSceneCountsAsALevelPlayed) {
    launch(2);
    // Loads the menu by the same path a level takes, so the flag must depend on the scene's name
    // and not on a load having run.
    manager->pushScene("MainMenuScene", std::make_shared<RecordingTransition>());
    settle();
    EXPECT_FALSE(manager->playedAtLeastOneLevel);
}

// Cover first, then the new scene goes live, then the last progress, then the uncover.
TEST_F(SceneManagerTest, LoadRunsBehindTheCover) {
    launch(2);
    rt::LogCapture log;

    manager->pushScene("GameScene", std::make_shared<RecordingTransition>());
    // The default durations are 0: the cover and the first progress event come at once.
    EXPECT_EQ(order, (std::vector<std::string>{"cover", "progress"}));
    EXPECT_EQ(progress, std::vector<float>{0});
    EXPECT_TRUE(cover->enabled());
    // Activation is allowed once the cover is down, which with a duration of 0 is before pushScene
    // returns. The played flag is set at the request too, before the game scene is live.
    EXPECT_TRUE(manager->sceneOperation()->allowSceneActivation());
    EXPECT_TRUE(manager->playedAtLeastOneLevel);
    EXPECT_EQ(manager->prevScene().sceneName, "MainMenuScene");
    settle();
    // No frame passed before the first two entries; the other three needed settle. The probe wakes
    // before progress reaches 1, so the screen is uncovered over a scene that is already live.
    EXPECT_EQ(order, (std::vector<std::string>{"cover", "progress", "activate game", "progress", "uncover"}));
    EXPECT_EQ(progress, (std::vector<float>{0, 1}));
    EXPECT_FALSE(cover->enabled());
    EXPECT_FALSE(bar->enabled());
    EXPECT_EQ(activeScene(), "GameScene");
    EXPECT_TRUE(log.contains("[SceneManager::sceneLoading] Loading progess: 100%"));
    EXPECT_TRUE(log.contains("[SceneManager::OnSceneLoaded] GameScene, Mode: Single"));
    EXPECT_TRUE(log.contains("[SceneManager::onActiveSceneChanged] Current: MainMenuScene, Next: GameScene"));
    // The load time differs from run to run, so the line is found by its beginning: rfind with
    // position 0 matches only at the start of the text.
    auto costLine = std::find_if(log.lines().begin(), log.lines().end(), [](const rt::LogCapture::Line& l) {
        return l.text.rfind("[SceneManager::onSceneLoadingComplete] Scenename: GameScene Load Cost: ", 0) == 0;
    });
    ASSERT_NE(costLine, log.lines().end());
    // The last five characters include the space after the full stop.
    EXPECT_EQ(costLine->text.substr(costLine->text.size() - 5), "sec. ");
    // The listener for completion is gone with the load.
    EXPECT_FALSE(Dispatcher::instance()->hasListeners(SceneManager::SCENE_LOADING_COMPLETE));
}

TEST_F(SceneManagerTest, ConcurrentRequestsAreRefusedUntilTheUncoverEnds) {
    launch(2);
    rt::LogCapture log;
    manager->pushScene("GameScene");
    // The refused request is dropped, not queued: the current scene stays GameScene, and Extra is
    // still not loaded after the first load has settled.
    manager->pushScene("Extra");
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, REFUSED));
    EXPECT_EQ(manager->currentScene().sceneName, "GameScene");
    settle();
    EXPECT_EQ(activeScene(), "GameScene");
    EXPECT_EQ(rt::SceneLoader::get().getSceneByName("Extra"), nullptr);

    // A slow uncover: the load is complete but a request is still refused.
    auto slow = DefaultTransition::defaultTransition();
    slow->setTransitionOutDuration(0.5f);
    manager->pushScene("MainMenuScene", slow);
    // The first load left a 1 at the end of the list, but pushScene has just sent a 0, so the loop
    // waits for this load's own 1. The uncover then still has its 0.5 seconds to run.
    for (int i = 0; i < 100 && progress.back() != 1; ++i) tick();
    ASSERT_EQ(progress.back(), 1);
    ASSERT_TRUE(manager->sceneOperation());
    // The refusal from the first half is still in the capture and would satisfy the next check by
    // itself.
    log.clear();
    manager->pushScene("GameScene");
    EXPECT_TRUE(log.contains(REFUSED));
    settle();
    EXPECT_EQ(activeScene(), "MainMenuScene");
    // With the uncover finished the same request is accepted.
    manager->pushScene("GameScene");
    EXPECT_TRUE(manager->sceneOperation());
}

// While another load holds the loader back the progress does not move: the
// event still goes out every cycle, without a progress line.
TEST_F(SceneManagerTest, UnchangedProgressIsSentButNotLogged) {
    launch(2);
    auto blocker = rt::SceneLoader::get().loadSceneAsync("Extra", rt::LoadMode::Additive);
    // A load that may not activate keeps the loader busy, so the game scene queued behind it makes
    // no progress.
    blocker->setAllowSceneActivation(false);
    rt::LogCapture log;
    manager->pushScene("GameScene");
    tick(40);
    // Only a lower bound, so the test does not fix how many frames lie between two events.
    // Start-up at level 2 loads nothing, so all these values come from this one load.
    EXPECT_GE(progress.size(), 4u);
    for (float p : progress) EXPECT_EQ(p, 0);
    EXPECT_FALSE(log.contains("[SceneManager::sceneLoading] Loading progess:"));
    blocker->setAllowSceneActivation(true);
    settle();
    EXPECT_EQ(progress.back(), 1);
    EXPECT_TRUE(log.contains("[SceneManager::sceneLoading] Loading progess: 100%"));
    EXPECT_EQ(activeScene(), "GameScene");
}

TEST_F(SceneManagerTest, AdditiveScenesLoadOnceAndGoWithTheNextSingleLoad) {
    launch(2);
    rt::LogCapture log;
    manager->addScene("Extra");
    // Refused although no frame has run since the first call: the name is listed when the load is
    // requested, not when it ends.
    manager->addScene("Extra");
    EXPECT_EQ(manager->loadedAdditiveScenes(), std::vector<std::string>{"Extra"});
    EXPECT_TRUE(log.contains("[SceneManager::loadAdditiveScene] Scene: Extra already loaded."));
    tick(3);
    EXPECT_EQ(activeScene(), "Extra");  // made active once loaded
    // The menu and Extra, since an additive load leaves the menu in place.
    EXPECT_EQ(rt::SceneLoader::get().sceneCount(), 2);

    manager->pushScene("GameScene");
    // The list is emptied at the request, while the scene itself is looked for only after the load
    // has settled.
    EXPECT_TRUE(manager->loadedAdditiveScenes().empty());
    settle();
    EXPECT_EQ(rt::SceneLoader::get().getSceneByName("Extra"), nullptr);
    // Accepted again, because the single load cleared the name that made the second call above a
    // refusal.
    manager->addScene("Extra");
    EXPECT_EQ(manager->loadedAdditiveScenes(), std::vector<std::string>{"Extra"});
}

TEST_F(SceneManagerTest, UnloadingAdditiveScenes) {
    launch(2);
    // Nothing has been added yet, so there is no latest scene to unload and the call throws.
    EXPECT_THROW(manager->unloadAdditiveScene(""), std::out_of_range);
    manager->addScene("Extra");
    manager->addScene("GameScene");
    tick(5);
    // A name that was not added throws as well and leaves both entries in the list.
    EXPECT_THROW(manager->unloadAdditiveScene("MapScene"), std::out_of_range);
    EXPECT_EQ(manager->loadedAdditiveScenes().size(), 2u);
    manager->unloadAdditiveScene("");  // the latest: GameScene
    // The name is gone from the list at once; the scene itself is checked after one more frame.
    EXPECT_EQ(manager->loadedAdditiveScenes(), std::vector<std::string>{"Extra"});
    tick();
    EXPECT_EQ(rt::SceneLoader::get().getSceneByName("GameScene"), nullptr);
    EXPECT_NE(rt::SceneLoader::get().getSceneByName("Extra"), nullptr);
}

} // namespace

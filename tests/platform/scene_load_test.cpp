/*
 * Writes small scene files into a temporary asset root and drives the scene loader through them,
 * one runtime tick at a time. Probe components named in those files append to a shared call list
 * as they come up and go down, so a test can compare the exact order of lifecycle calls with the
 * notices and the state of the returned operation. Asynchronous loads move forward only when the
 * runtime ticks, while direct loads between frames take effect at once. The fixture starts each
 * test with the menu scene loaded but not yet ticked.
 */
#include "temp_dir.h"
#include "platform/assets/assets.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/scene_loading/scene_loader.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace rt;
namespace fs = std::filesystem;

namespace {

// Shared by all probes because the loader creates them from JSON and the tests hold no reference
// to them. Tests clear it just before the step they want to observe.
std::vector<std::string> calls;

struct SlProbe : Component {
    std::string _label;
    FIELDS(_label)
    void awake() override { calls.push_back(_label + ".awake"); }
    void onEnable() override { calls.push_back(_label + ".onEnable"); }
    void start() override { calls.push_back(_label + ".start"); }
    void onDestroy() override { calls.push_back(_label + ".onDestroy"); }
};

// Reloads the active scene from inside a frame.
struct SlReloader : Component {
    // The flag limits this instance to one request. The reload does not repeat itself either,
    // because the component is added by code and is not in the scene file that the new scene is
    // built from.
    void update() override {
        if (!done) SceneLoader::get().reloadActiveScene();
        done = true;
    }
    bool done = false;
};

// A component whose set-up fails, as one whose file cannot be written would.
struct SlFailingAwake : Component {
    // Throws a plain runtime_error rather than a document error, so the loader has to add the
    // scene file's name to the message itself.
    void awake() override { throw std::runtime_error("cannot append to 'events.jsonl': No space left on device"); }
};

} // namespace

// The scene files refer to components by these names in their "type" entries, so a component used
// in a file needs its registration here.
RT_REGISTER_COMPONENT(SlProbe)
RT_REGISTER_COMPONENT(SlReloader)
RT_REGISTER_COMPONENT(SlFailingAwake)

namespace {

class SceneLoadTest : public ::testing::Test {
protected:
    // The order matters: the runtime and the asset root must be in place and the files written
    // before the load at the end. That load already records the menu's awake and onEnable, but its
    // start waits for the first tick.
    void SetUp() override {
        root_ = jrtest::makeTempDir("scenes");
        Log::setStderrEnabled(false);
        Runtime::create({.fixedStep = true});
        Assets::setRoot(root_);
        calls.clear();
        // The position in this list is the build index: MainMenuScene 0, GameScene 1, Extra 2.
        // Scenes written below but not listed can still be loaded by name and have index -1.
        write("scenes/build.json", R"(["MainMenuScene", "GameScene", "Extra"])");
        write("scenes/MainMenuScene.json", R"({"objects": [
            {"name": "Menu", "components": [{"type": "SlProbe", "fields": {"_label": "menu"}}]}]})");
        write("scenes/GameScene.json", R"({"objects": [
            {"name": "A", "components": [{"type": "SlProbe", "fields": {"_label": "a"}}],
             "children": [{"name": "B", "components": [{"type": "SlProbe", "fields": {"_label": "b"}}]}]},
            {"name": "C", "components": [{"type": "SlProbe", "fields": {"_label": "c"}}]}]})");
        write("scenes/Extra.json", R"({"objects": [{"name": "X"}]})");
        // The first object is valid and the second has a number where a string belongs. The error
        // must therefore point at objects[1], and "Ok" must not be left behind in the loaded
        // scene.
        write("scenes/Broken.json", R"({"objects": [{"name": "Ok"},
            {"components": [{"type": "SlProbe", "fields": {"_label": 5}}]}]})");
        write("scenes/Unparsable.json", R"({"objects": [)");
        loader().loadScene("MainMenuScene");
    }
    // The runtime goes down first, while the asset root and its files still exist.
    void TearDown() override {
        Runtime::shutdown();
        Assets::setRoot({});
        Log::setStderrEnabled(true);
        fs::remove_all(root_);
    }
    void write(const std::string& rel, const std::string& text) {
        fs::path p = fs::path(root_) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    static SceneLoader& loader() { return SceneLoader::get(); }
    static Runtime& rt() { return Runtime::current(); }
    std::string root_;
};

TEST_F(SceneLoadTest, AsyncSingleLoadWaitsForActivationThenReplacesTheOldScene) {
    rt().tick();  // menu starts
    GameObject& keeper = GameObject::create("Keeper");
    dontDestroyOnLoad(keeper);
    std::vector<std::string> notices;
    loader().addSceneLoaded([&](Scene& s, LoadMode m) { notices.push_back("loaded " + s.name() + " " + loadModeName(m)); });
    loader().addSceneUnloaded([&](const SceneInfo& s) { notices.push_back("unloaded " + s.name); });
    loader().addActiveSceneChanged([&](const SceneInfo& p, Scene& n) { notices.push_back("active " + p.name + " -> " + n.name()); });

    auto op = loader().loadSceneAsync("GameScene");
    // With activation held back, the load may finish its preparation but stops at progress 0.9 and
    // leaves the old scene running.
    op->setAllowSceneActivation(false);
    int completions = 0;
    op->onCompleted([&](AsyncOperation& o) { ++completions; EXPECT_EQ(&o, op.get()); });
    EXPECT_EQ(op->progress(), 0);
    rt().tick();
    // One tick must leave the load partway, strictly between 0 and 0.9, which shows that the work
    // is spread over frames.
    const float first = op->progress();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 0.9f);
    for (int i = 0; i < 3; ++i) {
        rt().tick();
        EXPECT_FLOAT_EQ(op->progress(), 0.9f);
        EXPECT_FALSE(op->isDone());
    }
    // While the operation waits, the new scene cannot be found by name and the menu's objects are
    // still alive.
    EXPECT_EQ(loader().getSceneByName("GameScene"), nullptr);
    EXPECT_NE(GameObject::find("Menu"), nullptr);
    EXPECT_EQ(completions, 0);

    calls.clear();
    op->setAllowSceneActivation(true);
    rt().tick();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1);
    EXPECT_EQ(completions, 1);
    ASSERT_NE(op->scene(), nullptr);
    EXPECT_EQ(&loader().activeScene(), op->scene());
    EXPECT_EQ(op->scene()->buildIndex(), 1);
    EXPECT_EQ(loader().sceneCount(), 1);
    EXPECT_EQ(GameObject::find("Menu"), nullptr);
    // Compares addresses: the object marked with dontDestroyOnLoad is the same instance after the
    // switch, not a copy.
    EXPECT_EQ(GameObject::find("Keeper"), &keeper);
    // Every awake and onEnable of the new scene before any start, all in the activation frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"menu.onDestroy", "a.awake", "a.onEnable", "b.awake", "b.onEnable", "c.awake",
                                               "c.onEnable", "a.start", "b.start", "c.start"}));
    // The active scene changes first, then the old scene is reported unloaded, and the loaded
    // notice comes last.
    EXPECT_EQ(notices, (std::vector<std::string>{"active MainMenuScene -> GameScene", "unloaded MainMenuScene",
                                                 "loaded GameScene Single"}));
    int late = 0;
    op->onCompleted([&](AsyncOperation&) { ++late; });  // already done: at once
    EXPECT_EQ(late, 1);
}

TEST_F(SceneLoadTest, AdditiveLoadKeepsTheActiveSceneAndUnloadRemovesIt) {
    // An additive load with activation allowed needs two ticks here: one to prepare and one to
    // activate.
    auto op = loader().loadSceneAsync("Extra", LoadMode::Additive);
    rt().tick();
    rt().tick();
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(loader().sceneCount(), 2);
    EXPECT_EQ(loader().activeScene().name(), "MainMenuScene");
    EXPECT_EQ(loader().getSceneByBuildIndex(2), op->scene());
    EXPECT_NE(GameObject::find("Menu"), nullptr);
    EXPECT_NE(GameObject::find("X"), nullptr);
    loader().setActiveScene(*op->scene());
    EXPECT_EQ(loader().activeScene().name(), "Extra");

    // This unloads the scene that was just made active, so the loader has to fall back to the
    // remaining one. The removal happens in the next tick, not in the call.
    auto un = loader().unloadSceneAsync("Extra");
    EXPECT_FALSE(un->isDone());
    rt().tick();
    EXPECT_TRUE(un->isDone());
    EXPECT_EQ(loader().sceneCount(), 1);
    EXPECT_EQ(GameObject::find("X"), nullptr);
    EXPECT_EQ(loader().activeScene().name(), "MainMenuScene");
    LogCapture log;
    // A scene that is not loaded gives an operation that has already failed, plus a logged error,
    // instead of an exception.
    EXPECT_TRUE(loader().unloadSceneAsync("Extra")->failed());
    EXPECT_TRUE(log.contains(LogLevel::Error, "[SceneLoader::unloadScene] Error: scene 'Extra' is not loaded"));
}

TEST_F(SceneLoadTest, BuildListGivesIndicesAndLoadsByIndex) {
    EXPECT_EQ(loader().sceneCountInBuildSettings(), 3);
    EXPECT_EQ(loader().buildIndexOf("GameScene"), 1);
    EXPECT_EQ(loader().buildIndexOf("Broken"), -1);
    EXPECT_EQ(loader().activeScene().buildIndex(), 0);
    // No tick follows: called between frames, the load by index has replaced the menu by the time
    // it returns, so index 0 no longer finds a loaded scene.
    loader().loadScene(1);
    EXPECT_EQ(loader().activeScene().name(), "GameScene");
    EXPECT_EQ(loader().getSceneByBuildIndex(1), &loader().activeScene());
    EXPECT_EQ(loader().getSceneByBuildIndex(0), nullptr);
    // Valid indices are 0 to 2, so 3 is the first one past the end.
    EXPECT_THROW(loader().loadScene(3), std::out_of_range);
}

TEST_F(SceneLoadTest, ReloadBuildsTheActiveSceneAfreshAtTheEndOfTheFrame) {
    loader().loadScene("GameScene");
    rt().tick();
    Scene* before = &loader().activeScene();
    // The handle is copied now because the reload destroys this scene. Comparing addresses
    // afterwards would prove little, since a new scene could be allocated at the same place.
    const uint64_t handle = before->handle();
    // The rename exists only in memory, so finding "A" again and no "Renamed" shows that the scene
    // was rebuilt from its file.
    GameObject::find("A")->setName("Renamed");
    GameObject::find("C")->addComponent<SlReloader>();
    calls.clear();
    rt().tick();  // the reloader asks during update; the old scene lives to the end of the frame
    EXPECT_NE(loader().activeScene().handle(), handle);
    EXPECT_NE(GameObject::find("A"), nullptr);
    EXPECT_EQ(GameObject::find("Renamed"), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.onDestroy", "b.onDestroy", "c.onDestroy", "a.awake", "a.onEnable", "b.awake",
                                               "b.onEnable", "c.awake", "c.onEnable"}));
    // The new probes came up at the end of the previous frame, after its start calls, so they
    // start only in this one.
    rt().tick();
    EXPECT_EQ(calls.back(), "c.start");

    loader().reloadActiveScene();  // between frames: at once
    EXPECT_EQ(loader().sceneCount(), 1);
    EXPECT_NE(GameObject::find("A"), nullptr);
}

// A broken scene is reported with its file and field path and leaves the loaded scene as it was.
TEST_F(SceneLoadTest, BrokenSceneFailsCleanly) {
    struct Case {
        const char* scene;
        std::string message;
    };
    const std::string broken = Assets::displayPath(Assets::resolve("scenes/Broken.json"));
    const std::string unparsable = Assets::displayPath(Assets::resolve("scenes/Unparsable.json"));
    const Case cases[] = {
        {"Broken", broken + ": field 'objects[1].components[0].SlProbe._label': expected a string, found number"},
        {"Unparsable", unparsable + ": does not parse: "},
        {"Missing", Assets::displayPath(Assets::resolve("scenes/Missing.json")) + ": no such file"},
    };
    rt().tick();  // menu starts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Scene& menu = loader().activeScene();
        const size_t objects = menu.objects().size();
        LogCapture log;
        calls.clear();
        auto op = loader().loadSceneAsync(c.scene);
        for (int i = 0; i < 3; ++i) rt().tick();
        ASSERT_TRUE(op->isDone());
        EXPECT_TRUE(op->failed());
        // Only the beginning is compared, because the parser's own wording follows "does not
        // parse: ".
        EXPECT_EQ(op->error().rfind(c.message, 0), 0u) << op->error();
        EXPECT_TRUE(log.contains(LogLevel::Error, "[SceneLoader::loadScene] Error: " + op->error()));
        EXPECT_EQ(op->scene(), nullptr);
        EXPECT_EQ(loader().sceneCount(), 1);
        EXPECT_EQ(&loader().activeScene(), &menu);
        // An unchanged object count and an empty call list show that no probe of the broken scene
        // came up and that the menu was not torn down for it.
        EXPECT_EQ(menu.objects().size(), objects);
        EXPECT_TRUE(calls.empty());
        // The direct load reports the same failure by throwing, while the asynchronous one keeps
        // it in the operation.
        EXPECT_THROW(loader().loadScene(c.scene), DocumentError);
        EXPECT_EQ(loader().sceneCount(), 1);
    }
}

// A scene whose components fail while it comes up is a failed load naming its file,
// never a half-built scene reported loaded.
TEST_F(SceneLoadTest, SceneWhoseConstructionFailsIsAFailedLoad) {
    // "A" is sound and stands before "F", so part of the scene can already be up when F's awake
    // throws.
    write("scenes/FailingAwake.json", R"({"objects": [
        {"name": "A", "components": [{"type": "SlProbe", "fields": {"_label": "a"}}]},
        {"name": "F", "components": [{"type": "SlFailingAwake"}]}]})");
    rt().tick();
    int loadedNotices = 0;
    loader().addSceneLoaded([&](Scene&, LoadMode) { ++loadedNotices; });
    std::vector<std::string> failures;
    loader().addFailed([&](const std::string& error) { failures.push_back(error); });
    auto op = loader().loadSceneAsync("FailingAwake");
    for (int i = 0; i < 3; ++i) rt().tick();
    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    const std::string file = Assets::displayPath(Assets::resolve("scenes/FailingAwake.json"));
    EXPECT_EQ(op->error(), file + ": cannot append to 'events.jsonl': No space left on device");
    EXPECT_EQ(failures, std::vector<std::string>{op->error()});
    EXPECT_EQ(loadedNotices, 0);
    // A failed operation is done, yet its progress never reaches 1, so progress alone cannot tell
    // a caller that the wait is over.
    EXPECT_LT(op->progress(), 1.0f);
}

} // namespace

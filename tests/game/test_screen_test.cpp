// The test screen in the shipped menu scene: revealed by four fingers or the
// back key, the on-screen log, the haptic buttons, the test parameters and the
// start button, all driven through the scripted input device.
#include "shipped_scene_fixture.h"
#include "framework/core/dispatcher.h"
#include "framework/data/nrbf_string.h"
#include "framework/haptics/haptic_manager.h"
#include "game/tools/test_scene_paraments.h"
#include "game/tools/ui_manager_test.h"
#include "game/ui/screen_points.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/storage/storage.h"
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using rt::KeyCode;
using rt::ScriptedInput;

// Starts each test in the menu scene with the tools still hidden. Tests that need them call reveal
// first.
class TestScreenTest : public ShippedSceneTest {
protected:
    void SetUp() override {
        ShippedSceneTest::SetUp();
        // A returning player (level 3) stays in the menu scene.
        rt::Storage::createDirectories(dir + "/savedata");
        // Written before the scene loads, so the menu finds the save when it starts.
        rt::Storage::writeAllBytes(dir + "/savedata/DataSO_0.sdata",
                                   TolvarLib::NrbfString::wrap(R"({"level":3,"money":0,"version":100000})"));
        rt::SceneLoader::get().loadScene("MainMenuScene");
        // Gives the menu a few frames in which it could move on to another scene; the check below
        // shows that it stayed.
        tick(5);
        ASSERT_EQ(rt::SceneLoader::get().activeScene().name(), "MainMenuScene");
        // The tools start inactive, so they are reached through their parent canvas and its
        // transform.
        rt::GameObject* canvas = rt::GameObject::find("TestCanvas");
        ASSERT_NE(canvas, nullptr);
        rt::Transform* t = canvas->transform().find("TestTools");
        ASSERT_NE(t, nullptr);
        tools = &t->gameObject();
    }
    void reveal() {
        ScriptedInput::instance().keyPress(KeyCode::Escape);
        tick(3);
        ASSERT_TRUE(tools->activeSelf());
    }

    // Belongs to the loaded scene, not to the fixture; null until SetUp has found it.
    rt::GameObject* tools = nullptr;
};

TEST_F(TestScreenTest, FourFingersOrTheBackKeyRevealTheTools) {
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(tools->activeSelf());
    // The first finger must have the smallest x and the second the largest; the other two only
    // have to lie between them. In the first case 200 and 300 lie between 40 and 500.
    struct Case { std::vector<rt::Vector2> fingers; bool shown; };
    const Case cases[] = {
        {{{40, 500}, {500, 500}, {200, 400}, {300, 600}}, true},   // first leftmost, second rightmost
        {{{500, 500}, {40, 500}, {200, 400}, {300, 600}}, false},  // the other way round
        {{{200, 500}, {500, 500}, {40, 400}, {300, 600}}, false},  // first not leftmost
    };
    // The cases share one screen, so their order matters: the second begins with the tools shown
    // by the first and expects them hidden afterwards, which also leaves reveal a hidden screen to
    // open.
    for (auto& c : cases) {
        ScriptedInput::instance().holdTouches(c.fingers, 2);
        tick(4);
        EXPECT_EQ(tools->activeSelf(), c.shown) << c.fingers[0].x;
    }
    reveal();
}

TEST_F(TestScreenTest, LogEventsBecomeLines) {
    reveal();
    rt::LogCapture log;
    auto* screen = rt::findObjectsOfType<UIManagerTest>().front();
    for (const char* text : {"first", "second"})
        TolvarLib::Dispatcher::instance()->dispatch(nullptr, TolvarLib::Event<std::string>("Log", text));
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, "second"));
    // One text for each event, oldest first, so index 1 is the newest.
    ASSERT_EQ(screen->texts().size(), 2u);
    EXPECT_EQ(screen->texts()[1]->text(), "second");
    rt::GameObject* window = rt::GameObject::find("LogWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(&screen->texts()[0]->transform().parent()->gameObject(), window);
    // The newest line sits below the older one.
    auto y = [&](int i) { return screen->texts()[size_t(i)]->gameObject().getComponent<rt::RectTransform>()->anchoredPosition().y; };
    // The y of an anchored position grows upwards, so a smaller value is lower on the screen.
    EXPECT_LT(y(1), y(0));
}

TEST_F(TestScreenTest, HapticButtonsSendTheirKinds) {
    reveal();
    // The taps follow the order of the expected list below, which is compared element by element.
    for (const char* b : {"HapticLow", "HapticMid", "HapticHigh", "HapticError", "HapticWarn", "HapticSuccess"}) tapObject(b);
    std::vector<TolvarLib::HapticFeedbackType> sent;
    for (auto& f : TolvarLib::HapticManager::instance()->lastFeedbacks()) sent.push_back(f.type);
    using T = TolvarLib::HapticFeedbackType;
    EXPECT_EQ(sent, (std::vector<T>{T::FeedbackLight, T::FeedbackMedium, T::FeedbackHeavy, T::FeedbackError,
                                    T::FeedbackWarning, T::FeedbackSuccess}));
}

TEST_F(TestScreenTest, ParametersAreTypedStepsAndLogged) {
    reveal();
    rt::LogCapture log;
    tapObject("LEVELField");
    // The tap before this selects the field, so the digits go into it, and Return ends the entry.
    // The eight frames leave time for the queued keys to be played one after another.
    ScriptedInput::instance().keyPress(KeyCode::Alpha4).keyPress(KeyCode::Alpha2).keyPress(KeyCode::Return);
    tick(8);
    auto* params = TestSceneParaments::instance();
    EXPECT_EQ(params->level, 42);
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, "42"));
    // Steps from the typed 42, showing that typing and the button work on the same value; the
    // field's text must follow.
    tapObject("LEVELPlus");
    EXPECT_EQ(params->level, 43);
    EXPECT_EQ(rt::GameObject::find("LEVELField")->getComponentInChildren<rt::Text>()->text(), "43");
    tapObject("ModeDropdown");
    EXPECT_EQ(params->mode, "Hard");
    tapObject("Bloom");
    // Drops the lines logged by the typing and taps above, so the search below sees only what
    // comes after.
    log.clear();
    tapObject("LogParams");
    // Six lines together (the menu's music logs its fades around them).
    const std::vector<std::string> lines = log.texts(rt::LogLevel::Info);
    const std::vector<std::string> expected{"Reset Game: False", "Level: 43", "Currency1: 0",
                                            "Currency2: 0",      "Bloom: True", "Vignette: False"};
    // std::search wants the six lines adjacent and in order but allows others before and after
    // them.
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end())
        << ::testing::PrintToString(lines);
    // Text that is not wholly a number gives 0 rather than its leading part, so "12a" is 0 and not
    // 12. Empty text and a value too large for a 32-bit int give 0 as well.
    for (auto [text, value] : {std::pair{"17", 17}, {"-5", -5}, {"12a", 0}, {"", 0}, {"99999999999", 0}})
        EXPECT_EQ(TestSceneParaments::parseDecimal(text), value) << text;
}

TEST_F(TestScreenTest, StartLoadsTheNextSceneOfTheBuildList) {
    reveal();
    tapObject("StartGame");
    // The scene changes over the following frames, so the active scene is read only after them.
    tick(3);
    EXPECT_EQ(rt::SceneLoader::get().activeScene().name(), "GameScene");
}

} // namespace

// The developer panel in the shipped game scene: opened by a three-finger
// hold through the scripted input device, its buttons pressed by taps.
#include "shipped_scene_fixture.h"
#include "framework/data/data_so.h"
#include "framework/data/nrbf_string.h"
#include "game/tools/control_panel_controller.h"
#include "game/tools/dev_slider.h"
#include "game/ui/screen_points.h"
#include "platform/assets/assets.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/storage/storage.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using rt::ScriptedInput;
using rt::Vector2;

// Each test starts in a running GameScene reached through the menu, with `panel` pointing at its
// one controller. The pointer belongs to that scene, so a test that reloads the scene has to call
// controller() again.
class ControlPanelTest : public ShippedSceneTest {
protected:
    void SetUp() override {
        ShippedSceneTest::SetUp();
        // The menu scene holds the save database; a first installation moves on to the race.
        rt::SceneLoader::get().loadScene("MainMenuScene");
        // The limit of 600 frames turns a scene change that does not come into a failed assertion
        // below instead of an endless loop.
        for (int i = 0; i < 600 && rt::SceneLoader::get().activeScene().name() != "GameScene"; ++i) tick();
        ASSERT_EQ(rt::SceneLoader::get().activeScene().name(), "GameScene");
        tick(5);
        panel = controller();
    }
    // Gives null when there is no controller and also when there are several, so a duplicate in
    // the scene fails the null checks in the tests.
    static ControlPanelController* controller() {
        auto found = rt::findObjectsOfType<ControlPanelController>();
        return found.size() == 1 ? found.front() : nullptr;
    }
    // Ticks two frames more than the hold lasts, so the script has run out before the caller looks
    // at the panel.
    void hold(std::vector<Vector2> fingers, int frames) {
        ScriptedInput::instance().holdTouches(fingers, frames);
        tick(frames + 2);
    }
    // Reads the level from the file on disk, not from the loaded asset, so it proves that a save
    // was really written.
    int savedLevel() const {
        auto text = TolvarLib::NrbfString::unwrap(rt::Storage::readAllBytes(dir + "/savedata/DataSO_0.sdata"));
        return nlohmann::json::parse(text)["level"].get<int>();
    }
    // A missing object or text gives a readable placeholder, so the comparison fails with the
    // object's name instead of crashing on null.
    std::string label(const std::string& object) const {
        rt::GameObject* o = rt::GameObject::find(object);
        rt::Text* t = o ? o->getComponent<rt::Text>() : nullptr;
        return t ? t->text() : "(no label " + object + ")";
    }

    const std::vector<Vector2> upper{{100, 700}, {270, 800}, {440, 650}};
    ControlPanelController* panel = nullptr;
};

TEST_F(ControlPanelTest, ThreeFingersOpenItAndRaisedLevelIsSaved) {
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->panelShown());
    hold(upper, 59);  // one frame short
    EXPECT_FALSE(panel->panelShown());
    // The counter runs down from 60, and a hold that ends early puts it back to the full 60. The
    // next hold therefore needs its own 60 frames.
    EXPECT_EQ(panel->fingerCounter(), 60);
    hold(upper, 60);
    ASSERT_TRUE(panel->panelShown());
    EXPECT_EQ(label("PanelLevel"), "Level: 1");

    tapObject("RaiseLevel");
    tapObject("RaiseLevel");
    EXPECT_EQ(label("PanelLevel"), "Level: 3");
    // Two taps take the level from 1 to 3, and the file already holds 3 before SaveRestart is
    // pressed.
    EXPECT_EQ(savedLevel(), 3);

    tapObject("SaveRestart");
    tick(5);
    // The scene has the same name before and after the restart, so the name alone proves nothing;
    // the changed controller address below does. The old pointer is compared but no longer
    // dereferenced.
    ASSERT_EQ(rt::SceneLoader::get().activeScene().name(), "GameScene");
    ASSERT_NE(controller(), nullptr);
    EXPECT_NE(controller(), panel);  // a fresh scene, its panel hidden again
    EXPECT_FALSE(controller()->panelShown());
    EXPECT_EQ(savedLevel(), 3);
    EXPECT_EQ(rt::Assets::load<DataSO>("data/save/data")->level, 3);
}

TEST_F(ControlPanelTest, AFingerInTheLowerHalfLogsAndResets) {
    ASSERT_NE(panel, nullptr);
    rt::LogCapture log;
    // The hold is scripted for 30 frames but only 20 are run, so the fingers are still down and
    // the count is under way when the rest of the script is dropped.
    ScriptedInput::instance().holdTouches(upper, 30);
    tick(20);
    EXPECT_LT(panel->fingerCounter(), 60);
    ScriptedInput::instance().clear();
    // Emptied just before the single tick, so the captured lines come from the frame in which
    // finger 1 moves down.
    log.clear();
    ScriptedInput::instance().touchMove(1, {270, 200});
    tick(1);
    EXPECT_EQ(panel->fingerCounter(), 60);
    std::vector<std::string> touches;  // the scene's music may be fading in meanwhile and says so
    for (const std::string& line : log.texts(rt::LogLevel::Info))
        if (line.rfind("************ Fade", 0) != 0) touches.push_back(line);
    EXPECT_EQ(touches, (std::vector<std::string>{"T1: True", "T2: False", "T3: True"}));
    ScriptedInput::instance().touchUp(0, upper[0]).touchUp(1, {270, 200}).touchUp(2, upper[2]);
    tick(2);
    EXPECT_FALSE(panel->panelShown());
}

TEST_F(ControlPanelTest, SliderSetsTheSunFromTheLightRange) {
    hold(upper, 60);
    ASSERT_TRUE(panel->panelShown());
    rt::GameObject* slider = rt::GameObject::find("Light1");
    ASSERT_NE(slider, nullptr);
    // The rectangle is read once the panel is open. The tap lands a quarter of the way along it,
    // for example at x = 150 on a slider that spans 100 to 300.
    const rt::Rect r = slider->getComponent<rt::RectTransform>()->screenRect();
    ScriptedInput::instance().tap({r.xMin() + r.width * 0.25f, r.center().y});
    tick(3);
    EXPECT_NEAR(slider->getComponent<DevSlider>()->value(), 0.25f, 0.01f);
    EXPECT_NEAR(rt::GameObject::find("Sun")->getComponent<rt::Light>()->intensity(), 0.5f, 0.02f);
}

} // namespace

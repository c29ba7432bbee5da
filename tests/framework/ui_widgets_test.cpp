// The interface widgets: flipbook timing and bounds, aspect fitting, the
// resolution scaler, the switch states and the toggle's click sound.
#include "audio/audio_test_util.h"
#include "framework/audio/audio_manager.h"
#include "framework/audio/audio_run_state.h"
#include "framework/ui/ui_widgets.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/render/texture.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include <gtest/gtest.h>

using namespace TolvarLib;
using namespace TolvarLib::UI;

namespace {

// Each test runs on a null graphics device with a fixed 1080 by 1920 screen and a fixed step of 60
// frames a second, so sizes and frame counts come out the same everywhere.
class UIWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Graphics::useNullDevice();
        rt::Graphics::setScreenSize(1080, 1920);
        rt::Runtime::create({.fixedStep = true});
        canvas = &rt::GameObject::create("Canvas");
        canvas->addComponent<rt::RectTransform>();
        canvas->addComponent<rt::Canvas>();
    }
    void TearDown() override {
        rt::Runtime::shutdown();
        rt::Log::setStderrEnabled(true);
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    // An inactive child of the canvas with a rectangle of the given size.
    rt::GameObject& child(rt::Vector2 size) {
        rt::GameObject& g = rt::GameObject::create("widget");
        g.transform().setParent(&canvas->transform(), false);
        // Inactive so that a test can add components and fill their fields first. The widgets read
        // those fields when they wake, at the test's own setActive(true).
        g.setActive(false);
        g.addComponent<rt::RectTransform>().setSizeDelta(size);
        return g;
    }
    static std::shared_ptr<rt::Sprite> sprite(float w, float h) {
        // One pixel is enough, since the tests depend on the size of the sprite's rectangle and on
        // which sprite is shown, not on its picture.
        static const uint8_t pixel[4] = {255, 255, 255, 255};
        return rt::Sprite::create(rt::Texture2D::fromRGBA8(1, 1, pixel), rt::Rect(0, 0, w, h));
    }
    rt::GameObject* canvas = nullptr;
};

TEST_F(UIWidgetsTest, AnimatorShowsEachFrameForItsShareAndStaysOnTheLast) {
    rt::GameObject& g = child({100, 100});
    auto& image = g.addComponent<rt::Image>();
    auto& animator = g.addComponent<UIAnimator>();
    animator._image = &image;
    // Four sprites over one second give each of them 15 frames.
    for (int i = 0; i < 4; ++i) animator._sprites.push_back(sprite(10, 10));
    animator._animationCompleteTime = 1;
    animator._loop = false;
    g.setActive(true);
    std::vector<int> shown;
    // Runs for 1.5 seconds, half a second past the end. Had the animation looped, index 0 would
    // turn up in the list a second time.
    for (int frame = 0; frame < 90; ++frame) {
        int index = int(std::find(animator._sprites.begin(), animator._sprites.end(), image.sprite()) -
                        animator._sprites.begin());
        // Records changes only, so the list is the sequence of sprites and not one entry per
        // frame. An unknown sprite would appear as index 4, the size of the list.
        if (shown.empty() || shown.back() != index) shown.push_back(index);
        // The sprite is read before the tick, so the value at frame 14 is the state after 14
        // ticks. Frame 15, right on the change, is left out.
        if (frame == 14) EXPECT_EQ(index, 0);  // a quarter second is 15 frames
        if (frame == 16) EXPECT_EQ(index, 1);
        tick();
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(animator.animating());

    try {
        // Valid indices are 0 to 3, so 4 is the first one refused.
        animator.setFrame(4);
        ADD_FAILURE() << "frame 4 of 4 accepted";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "[UIAnimator::setFrame(int _)] index:4 is out of bounds.");
    }
    animator.setFrame(1);
    EXPECT_EQ(image.sprite(), animator._sprites[1]);
    // setFrame changes the picture without moving the animation's own position, which is back at 0
    // after the finished run.
    EXPECT_EQ(animator.frameIndex(), 0);
}

TEST_F(UIWidgetsTest, AspectFitterShrinksToTheSpritesRatio) {
    // The sprite has a ratio of 2. A 300 by 100 rectangle is too wide, so its width drops to 200
    // and the x rate is 200 / 300 = 0.6667. A 200 by 300 one is too tall, so its height drops to
    // 100 and the y rate is 0.3333. 202 by 100 is 0.02 off the ratio and is corrected, while 200.5
    // by 100 is 0.005 off and is left alone.
    struct Case {
        rt::Vector2 rect;
        float width, height, rateX, rateY;
    } cases[] = {
        {{300, 100}, 200, 100, 0.6667f, 1},
        {{202, 100}, 200, 100, 200.0f / 202.0f, 1},
        {{200.5f, 100}, 200.5f, 100, 1, 1},  // within 0.01 of the ratio: unchanged
        {{200, 300}, 200, 100, 1, 0.3333f},
    };
    for (auto& c : cases) {
        rt::GameObject& g = child(c.rect);
        g.addComponent<rt::Image>().setSprite(sprite(200, 100));
        auto& fitter = g.addComponent<UIAspectRatioFitter>();
        g.setActive(true);
        // No frame runs in between: the fitting is already done when setActive returns.
        rt::Rect r = g.getComponent<rt::RectTransform>()->rect();
        EXPECT_NEAR(r.width, c.width, 1e-3f) << c.rect.x;
        EXPECT_NEAR(r.height, c.height, 1e-3f) << c.rect.y;
        EXPECT_NEAR(fitter.exchangeRate().x, c.rateX, 1e-4f) << c.rect.x;
        EXPECT_NEAR(fitter.exchangeRate().y, c.rateY, 1e-4f) << c.rect.y;
    }
    rt::LogCapture log;
    rt::GameObject& bare = child({10, 10});
    bare.setName("bare");
    // Without an Image there is no sprite to take a ratio from, so the fitter just logs a warning
    // with the object's name.
    bare.addComponent<UIAspectRatioFitter>();
    bare.setActive(true);
    EXPECT_TRUE(log.contains(rt::LogLevel::Warning, "[UIAspectRatioFitter::Start] image is not active: bare"));
}

TEST_F(UIWidgetsTest, EffectScalesWithTheScreen) {
    rt::Input::setScreenSize(1080, 1920);
    for (bool custom : {false, true}) {
        rt::GameObject& g = child({100, 100});
        auto& vfx = g.addComponent<UIVFXComponent>();
        // Has to be set before activation, as the scale is worked out once the object is live.
        vfx._useCustomRatio = custom;
        g.setActive(true);
        tick();
        rt::Vector3 s = g.transform().localScale();
        // The custom ratio changes just x. The two values lie 0.0007 apart, so the tolerance of
        // 0.0001 can tell them apart.
        EXPECT_NEAR(s.x, custom ? 1.4393f : 1.44f, 1e-4f);
        EXPECT_NEAR(s.y, 1.4393f, 1e-4f);
    }
}

TEST_F(UIWidgetsTest, SwitchStatesAndReports) {
    rt::GameObject& g = child({100, 100});
    g.addComponent<rt::Image>();
    auto& button = g.addComponent<rt::Button>();
    rt::GameObject& label = child({100, 40});
    auto& text = label.addComponent<rt::Text>();
    label.setActive(true);
    auto& sw = g.addComponent<UISwitch>();
    sw._button = &button;
    sw._text = &text;
    sw._on = sprite(10, 10);
    sw._off = sprite(20, 10);
    g.setActive(true);
    std::vector<UISwitchState> reported;
    sw.onStateChange = [&](UISwitchState s) { reported.push_back(s); };
    // An unselected switch shows the off sprite with its text; a selected one shows the on sprite
    // and hides the text.
    sw.setState(UISwitchState::Unselected);
    EXPECT_EQ(button.image()->sprite(), sw._off);
    EXPECT_TRUE(text.enabled());
    sw.setState(UISwitchState::Selected);
    EXPECT_EQ(button.image()->sprite(), sw._on);
    EXPECT_FALSE(text.enabled());
    // Disabling hides the image altogether instead of choosing a sprite, and stops the button from
    // taking input.
    sw.setState(UISwitchState::Disabled);
    EXPECT_FALSE(button.interactable());
    EXPECT_FALSE(button.image()->enabled());
    sw.onSwitchClick();  // re-applies and reports the state
    EXPECT_EQ(reported, (std::vector<UISwitchState>{UISwitchState::Unselected, UISwitchState::Selected,
                                                   UISwitchState::Disabled, UISwitchState::Disabled}));
}

TEST_F(UIWidgetsTest, StateButtonFlipsAndClicks) {
    rt::AudioDevice device(rt::AudioOutput::null());
    rt::GameObject& audio = rt::GameObject::create("Audio");
    // Inactive until the mixer is assigned, so the manager finds it when it wakes.
    audio.setActive(false);
    auto& manager = audio.addComponent<AudioManager>();
    manager._mixer = rt::AudioMixer::createDefault();
    audio.setActive(true);

    rt::GameObject& g = child({100, 100});
    auto& image = g.addComponent<rt::Image>();
    auto& button = g.addComponent<UIStateButton>();
    button._buttonImage = &image;
    auto& source = g.addComponent<rt::AudioSource>();
    // Keeps the source from starting by itself on activation, so sound comes from the clicks
    // alone.
    source.setPlayOnAwake(false);
    button._audioSource = &source;
    button._on = sprite(10, 10);
    button._off = sprite(20, 10);
    button._basicAudioSO = std::make_shared<BasicAudioSO>();
    // The plays at the end are counted under "click", the name given to both the audio object and
    // its clip.
    button._basicAudioSO->setName("click");
    button._basicAudioSO->_clips.push_back(std::make_shared<rt::AudioClip>("click", rt::test::tone(0.05, 880)));
    g.setActive(true);
    tick();
    std::vector<bool> reported;
    button.onStateChange = [&](bool s) { reported.push_back(s); };
    // The button begins in the off state, so the first click turns it on and reports true, and the
    // second turns it back.
    button.onButtonClick();
    EXPECT_EQ(image.sprite(), button._on);
    button.onButtonClick();
    EXPECT_EQ(image.sprite(), button._off);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    // Both directions play the sound, one play for each click.
    EXPECT_EQ(AudioRunState::get().plays["click"], 2);
}

} // namespace

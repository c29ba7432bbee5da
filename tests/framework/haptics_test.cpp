#include <gtest/gtest.h>

#include "framework/haptics/android_vibration_engine.h"
#include "framework/haptics/haptic_manager.h"
#include "platform/device/android_bridge.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/render/graphics.h"
#include "platform/render/texture.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"

using namespace TolvarLib;
using rt::android::VibrationEffect;
using rt::android::VibrationRequest;
using Req = VibrationRequest::Kind;

namespace {

// Starts each test with a manager on API level 30, where predefined effects are available. Tests
// that need another level call useApi() again.
class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        manager = &rt::GameObject::create("Haptics").addComponent<HapticManager>();
        useApi(30);
    }
    void TearDown() override {
        AndroidVibrationEngine::Dispose();
        rt::Device::resetProfile();
        rt::Runtime::shutdown();
    }
    void useApi(int level) {
        rt::DeviceProfile p;
        p.apiLevel = level;
        rt::Device::setProfile(p);
        // The engine is dropped after the new profile is set, so its next use starts over on the
        // new API level and keeps nothing from the old one.
        AndroidVibrationEngine::Dispose();
        rt::android::Vibrator::get().setRumbleEnabled(false);
        // Clearing here lets a test expect exactly one request after a single feedback.
        rt::android::Vibrator::get().clearRequests();
    }
    // Returns the live list, not a copy, so an element taken from it must not be used after the
    // next useApi().
    const std::vector<VibrationRequest>& requests() { return rt::android::Vibrator::get().requests(); }

    HapticManager* manager = nullptr;
};

TEST_F(HapticsTest, EachKindPicksTheCallItsDeviceCanMake) {
    const std::string predefined = "[AndroidVibrationEngine::createPredefined] API 29 Not Supported! Current API Level: ";
    const std::string oneShot = "[AndroidVibrationEngine::createOneShot] API 26 Not Supported! Current API Level: ";
    const std::string wave26 = "[AndroidVibrationEngine::createWaveform] API 26 Not Supported! Current API Level: ";
    const std::string wave21 = "[AndroidVibrationEngine::createWaveform] API 21 Not Supported! Current API Level: ";
    // One row for each device and kind. Fields that do not apply to the expected call hold fillers
    // and are not compared; `effect`, for one, counts only when `kind` is Req::Effect.
    struct Case {
        HapticFeedbackType type;
        int api;
        std::vector<std::string> logs;
        Req kind;
        VibrationEffect::Kind effect;
        int effectId;
        std::vector<int64_t> pattern;
        int64_t milliseconds;
        int amplitude;
    };
    // The calls step down with the API level: predefined effects need 29, one-shots and waveforms
    // 26, patterns 21, and below that a plain duration is left. Light on 23 misses two of these
    // steps, so it logs two lines and ends as 20 ms without its amplitude of 50.
    const Case cases[] = {
        {HapticFeedbackType::FeedbackLight, 30, {}, Req::Effect, VibrationEffect::Kind::Predefined, 1, {}, 0, 0},
        {HapticFeedbackType::FeedbackHeavy, 29, {}, Req::Effect, VibrationEffect::Kind::Predefined, 5, {}, 0, 0},
        {HapticFeedbackType::FeedbackLight, 27, {predefined + "27"}, Req::Effect, VibrationEffect::Kind::OneShot, -1, {}, 20, 50},
        {HapticFeedbackType::FeedbackSelection, 26, {predefined + "26"}, Req::Effect, VibrationEffect::Kind::OneShot, -1, {}, 20, 15},
        {HapticFeedbackType::FeedbackLight, 23, {predefined + "23", oneShot + "23"}, Req::Milliseconds, {}, -1, {}, 20, 0},
        {HapticFeedbackType::FeedbackSuccess, 26, {}, Req::Effect, VibrationEffect::Kind::Waveform, -1, {}, 0, 0},
        {HapticFeedbackType::FeedbackError, 24, {wave26 + "24"}, Req::Pattern, {}, -1, {75, 25, 75, 25, 75, 25, 0, 25}, 0, 0},
        {HapticFeedbackType::FeedbackWarning, 22, {wave26 + "22"}, Req::Pattern, {}, -1, {200, 25, 0, 25}, 0, 0},
        {HapticFeedbackType::FeedbackError, 19, {wave21 + "19"}, Req::Milliseconds, {}, -1, {}, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hapticFeedbackTypeName(c.type) + " on API " + std::to_string(c.api));
        useApi(c.api);
        rt::LogCapture log;
        manager->feedback(c.type);
        EXPECT_EQ(log.texts(rt::LogLevel::Info), c.logs);
        // Falling back must still end in a single vibration. The assert stops the test before
        // requests()[0] could read an empty list.
        ASSERT_EQ(requests().size(), 1u);
        const VibrationRequest& r = requests()[0];
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == Req::Effect) {
            EXPECT_EQ(r.effect.kind(), c.effect);
            if (c.effect == VibrationEffect::Kind::Predefined) EXPECT_EQ(r.effect.effectId(), c.effectId);
            if (c.effect == VibrationEffect::Kind::OneShot) {
                EXPECT_EQ(r.effect.timings(), std::vector<int64_t>{c.milliseconds});
                EXPECT_EQ(r.effect.amplitudes(), std::vector<int>{c.amplitude});
            }
            if (c.effect == VibrationEffect::Kind::Waveform) {
                // Written out here instead of in the row, as FeedbackSuccess on 26 is the one case
                // that ends in a waveform.
                EXPECT_EQ(r.effect.timings(), (std::vector<int64_t>{25, 125, 25}));
                EXPECT_EQ(r.effect.amplitudes(), (std::vector<int>{50, 0, 50}));
            }
        }
        if (c.kind == Req::Pattern) {
            EXPECT_EQ(r.pattern, c.pattern);
            // In Android's vibrator calls a repeat index of -1 means the pattern plays once.
            EXPECT_EQ(r.repeat, -1);
        }
        if (c.kind == Req::Milliseconds) EXPECT_EQ(r.milliseconds, c.milliseconds);
    }
    // The light rows are those for 30, 27 and 23. The manager also holds one record for each of
    // the nine rows, whichever call was made, as no frame passes in between.
    EXPECT_EQ(HapticRunState::get().sent["FeedbackLight"], 3);
    EXPECT_EQ(manager->lastFeedbacks().size(), 9u);
}

TEST_F(HapticsTest, SwitchedOffSendsAndRecordsNothing) {
    manager->setActive(false);
    manager->feedback(HapticFeedbackType::FeedbackHeavy);
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(manager->lastFeedbacks().empty());

    // The saved setting decides at creation.
    auto data = std::make_shared<DataSO>();
    data->disableHaptic = true;
    auto& object = rt::GameObject::create("Other");
    // The object is inactive while the component is added, so _dataSO is in place when the manager
    // wakes and reads disableHaptic. Set afterwards, it would come too late.
    object.setActive(false);
    auto& saved = object.addComponent<HapticManager>();
    saved._dataSO = data;
    object.setActive(true);
    EXPECT_FALSE(saved.isActive());

    // An unknown kind vibrates not at all but is still recorded.
    manager->setActive(true);
    manager->feedback(static_cast<HapticFeedbackType>(9));
    EXPECT_TRUE(requests().empty());
    ASSERT_EQ(manager->lastFeedbacks().size(), 1u);
    // A kind without an entry of its own gets a lifetime of one second.
    EXPECT_EQ(manager->lastFeedbacks()[0].lifeTime, 1.0f);
}

TEST_F(HapticsTest, RecordsCompleteAfterTheirLifetime) {
    HapticFeedbackData heavy(HapticFeedbackType::FeedbackHeavy);
    EXPECT_EQ(heavy.color, rt::Color(1, 0, 0, 1));
    for (int i = 0; i < 26; ++i) rt::Runtime::current().tick();  // 0.433 s
    EXPECT_FALSE(heavy.isComplete());
    // A heavy record lasts 0.45 s, which is exactly 27 frames. The test checks at 26 and at 28, so
    // rounding in the summed time cannot decide the result.
    rt::Runtime::current().tick();
    rt::Runtime::current().tick();  // 0.467 s
    EXPECT_TRUE(heavy.isComplete());
}

TEST_F(HapticsTest, TheDebugOverlayDrawsShrinkingSquaresOnlyWhileSwitchedOn) {
    auto tick = [](int n) {
        for (int i = 0; i < n; ++i) rt::Runtime::current().tick();
    };
    manager->feedback(HapticFeedbackType::FeedbackLight);
    tick(1);
    EXPECT_EQ(rt::GameObject::find("HapticDebug"), nullptr) << "drawn with the switch off";

    const uint8_t white[4] = {255, 255, 255, 255};
    auto sprite = rt::Sprite::create(rt::Texture2D::fromRGBA8(1, 1, white), rt::Rect(0, 0, 1, 1));
    manager->_debug = true;
    manager->_debugTexture = sprite;
    // 20 frames are 0.333 s, longer than the 0.25 s of a light feedback, so only the two sent next
    // are left to draw.
    tick(20);  // the first feedback is over
    manager->feedback(HapticFeedbackType::FeedbackLight);   // 0.25 s, green
    manager->feedback(HapticFeedbackType::FeedbackHeavy);   // 0.45 s, red
    const float H = float(rt::Graphics::screenHeight());
    struct Square {
        float x, y, size;  // from the top-left corner
        rt::Color color;
    };
    // Each live feedback has a slot 100 wide, and its square shrinks around the slot's centre with
    // the time used up. After 6 frames, 0.1 s, the light one has spent 0.1 / 0.25 = 40 %, so it is
    // 60 wide and starts at 20. The heavy one has spent 2/9, which leaves 700/9 with a margin of
    // 100/9 in the second slot.
    struct Case {
        int frames;  // since the two feedbacks
        std::vector<Square> squares;
    } cases[] = {
        {6, {{20, 20, 60, rt::Color(0, 1, 0, 1)}, {100 + 100 / 9.f, 100 / 9.f, 700 / 9.f, rt::Color(1, 0, 0, 1)}}},
        {18, {{100 / 3.f, 100 / 3.f, 100 / 3.f, rt::Color(1, 0, 0, 1)}}},  // the light one is over: the heavy one moves left
        {30, {}},
    };
    int at = 0;
    for (const Case& c : cases) {
        // Frames in the rows count from the two feedbacks, so only the difference to the row
        // before is run: 6, 12 and 12 ticks.
        tick(c.frames - at);
        at = c.frames;
        rt::GameObject* overlay = rt::GameObject::find("HapticDebug");
        ASSERT_NE(overlay, nullptr);
        // The overlay keeps finished squares as inactive children, so only active ones are
        // collected. At 30 frames the overlay still exists but shows none.
        std::vector<rt::GameObject*> shown;
        for (int i = 0; i < overlay->transform().childCount(); ++i)
            if (rt::GameObject& g = overlay->transform().getChild(i)->gameObject(); g.activeSelf()) shown.push_back(&g);
        ASSERT_EQ(shown.size(), c.squares.size()) << c.frames;
        for (size_t i = 0; i < shown.size(); ++i) {
            const Square& want = c.squares[i];
            const rt::Rect r = shown[i]->getComponent<rt::RectTransform>()->screenRect();  // y from the bottom
            EXPECT_NEAR(r.x, want.x, 1e-3f) << c.frames << " " << i;
            // Rows measure y downwards from the top, screenRect() upwards from the bottom. A
            // square at 20 with size 60 therefore has its lower edge at H - 80.
            EXPECT_NEAR(r.y, H - want.y - want.size, 1e-3f) << c.frames << " " << i;
            EXPECT_NEAR(r.width, want.size, 1e-3f) << c.frames << " " << i;
            EXPECT_NEAR(r.height, want.size, 1e-3f) << c.frames << " " << i;
            const rt::Image* image = shown[i]->getComponent<rt::Image>();
            EXPECT_EQ(image->color(), want.color);
            EXPECT_EQ(image->sprite(), sprite);
        }
    }
    manager->_debug = false;
    // A fresh feedback is alive in this frame, so the square can only be hidden because the switch
    // is off.
    manager->feedback(HapticFeedbackType::FeedbackHeavy);
    tick(1);
    EXPECT_FALSE(rt::GameObject::find("HapticDebug")->transform().getChild(0)->gameObject().activeSelf());
}

TEST(AndroidVibrationEngine, AmplitudesAndPatterns) {
    EXPECT_EQ(AndroidVibrationEngine::amplitudeMapper(VibrationEffectID::DefaultAmplitude), 30);
    // No effect is named for the value 3, so it falls back to the default amplitude of 30.
    EXPECT_EQ(AndroidVibrationEngine::amplitudeMapper(static_cast<VibrationEffectID>(3)), 30);
    EXPECT_EQ(AndroidVibrationEngine::amplitudeMapper(VibrationEffectID::EffectHeavyClick), 250);
    EXPECT_EQ(AndroidVibrationEngine::amplitudeMapper(VibrationEffectID::EffectTick), 150);
    struct Case {
        std::vector<int64_t> timings;
        std::vector<int> amplitudes;
        std::vector<int64_t> pattern;
    };
    // A pattern has no amplitudes, only pairs of silence and vibration, so zero amplitudes mark
    // the silent parts. Input without any vibration gives an empty pattern, and silence left over
    // at the end, like the 30 in the fourth row, is dropped.
    const Case cases[] = {
        {{}, {}, {}},
        {{10, 20}, {0, 0}, {}},
        {{10, 20}, {50, 0}, {20, 10}},
        {{10, 20, 30}, {50, 0, 0}, {20, 10}},
        {{25, 125, 25}, {50, 0, 50}, {125, 25, 0, 25}},
        {{15, 10}, {0, 80}, {15, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(AndroidVibrationEngine::remapWaveFormToPattern(c.timings, c.amplitudes), c.pattern);
}

} // namespace

/*
 * Drives tweens and sequences frame by frame and checks values, callbacks and handle states at
 * exact ticks. The fixture starts a fixed-step runtime for each test, and the numbers rest on
 * sixty ticks making one second, so ticks(30) is half a second. Tweens write into a Holder field,
 * a transform or a local variable, and move on only when ticks() runs the runtime, unless a
 * completing kill jumps them to the end. The easing table needs no runtime, since easeValue
 * depends on its arguments alone.
 */
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace rt;

namespace {

struct Holder : Component {
    float value = 0;
};

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime::create({.fixedStep = true});
        holder = &GameObject::create("holder").addComponent<Holder>();
    }
    void TearDown() override { Runtime::shutdown(); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) Runtime::current().tick();
    }
    Holder* holder = nullptr;
};

} // namespace

TEST(Ease, ValuesAtKnownPoints) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // InOutQuad gets a point on each half: 2 * 0.25 * 0.25 = 0.125 and 1 - 0.125 = 0.875. The last
    // row passes t = 2 and expects 1, so an input past the end is held at the end.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InSine, 0.5f, 0.29289322f},  {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.5f, 0.5f},      {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InOutExpo, 0.25f, 0.015625f},
        // Back curves with the 1.70158 overshoot.
        {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},      {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},  {Ease::OutQuad, 2.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(easeValue(c.ease, c.t), c.expected, 1e-5f)
            << EnumNames<Ease>::names()[int(c.ease)] << " at " << c.t;
    // A curve that missed 0 or 1 would make a tween jump at its ends. The loop takes InOutBounce
    // to be the last enumerator.
    for (int e = 0; e <= int(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(easeValue(Ease(e), 0), 0, 1e-6f) << EnumNames<Ease>::names()[e];
        EXPECT_NEAR(easeValue(Ease(e), 1), 1, 1e-6f) << EnumNames<Ease>::names()[e];
    }
    // A curve without a name, or a named curve added after InOutBounce, makes the two counts
    // differ.
    EXPECT_EQ(EnumNames<Ease>::names().size(), size_t(Ease::InOutBounce) + 1);
}

TEST_F(TweenTest, OneSecondTweenEndsAtFrameSixtyWithOneCompletion) {
    int completions = 0;
    Tween t = Tween::field(*holder, holder->value, 10.0f, 1).onComplete([&] { ++completions; });
    ticks(30);
    EXPECT_NEAR(holder->value, 7.5f, 1e-4f);  // default easing OutQuad
    // Tick 59 must still fall short, which pins the end to frame 60.
    ticks(29);
    EXPECT_LT(holder->value, 10);
    EXPECT_TRUE(t.isActive());
    ticks(1);
    EXPECT_EQ(holder->value, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.isActive());
    EXPECT_TRUE(t.isComplete());
    ticks(5);
    EXPECT_EQ(completions, 1);
    t.kill(true);  // ended: nothing
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    // Read at creation, the start would be 0 and tick 45 would show 0.5. Read at tick 30 it is
    // 0.5, and halfway from there to 1 is 0.75.
    Tween::field(*holder, holder->value, 1.0f, 0.5f).setDelay(0.5f).setEase(Ease::Linear);
    ticks(15);
    holder->value = 0.5f;  // moved during the delay
    ticks(15);
    EXPECT_NEAR(holder->value, 0.5f, 1e-4f);
    ticks(15);
    EXPECT_NEAR(holder->value, 0.75f, 1e-4f);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    int completions = 0;
    Tween a = Tween::field(*holder, holder->value, 4.0f, 1).onComplete([&] { ++completions; });
    ticks(10);
    float reached = holder->value;
    a.kill();
    ticks(10);
    EXPECT_EQ(holder->value, reached);
    EXPECT_FALSE(a.isActive());
    EXPECT_EQ(completions, 0);

    Tween b = Tween::field(*holder, holder->value, 8.0f, 1).onComplete([&] { ++completions; });
    b.kill(true);  // before it started: jumps to the end all the same
    EXPECT_EQ(holder->value, 8);
    EXPECT_EQ(completions, 1);
    b.kill(true);
    EXPECT_EQ(completions, 1);
    Tween().kill();  // an empty handle is harmless
}

TEST_F(TweenTest, KillAllOfATarget) {
    auto& a = GameObject::create("a").transform();
    auto& b = GameObject::create("b").transform();
    Tween move = Tween::move(a, {1, 0, 0}, 1);
    Tween scale = Tween::scale(a, 2.0f, 1);
    Tween other = Tween::move(b, {1, 0, 0}, 1);
    // The sequence is matched through the tween inside it and counts as one, which makes 3
    // together with move and scale.
    Sequence seq = Sequence::create().append(Tween::localMoveY(a, 3, 1));
    Tween onHolder = Tween::field(*holder, holder->value, 1.0f, 1);
    ticks(1);
    // The object's transform and components count as the object's.
    EXPECT_EQ(Tween::killAll(a), 3);
    EXPECT_FALSE(move.isActive() || scale.isActive() || seq.isActive());
    EXPECT_TRUE(other.isActive());
    // The tween was made on the component but is found through its game object. Passing true
    // completes it, so the value jumps to 1 after a single tick.
    EXPECT_EQ(Tween::killAll(holder->gameObject(), true), 1);
    EXPECT_EQ(holder->value, 1);
    EXPECT_EQ(Tween::killAll(b, true), 1);
    EXPECT_EQ(b.position(), Vector3(1, 0, 0));
    EXPECT_EQ(Tween::activeCount(), 0);
}

TEST_F(TweenTest, DelayedCallsInGameAndRealTime) {
    Time::setTimeScale(0);
    int gameAt = -1, realAt = -1, nowAt = -1;
    Tween::delayedCall(0.5f, [&] { gameAt = Time::frameCount(); });
    Tween::delayedCall(0.5f, [&] { realAt = Time::frameCount(); }, true);
    // A zero delay still waits for the next tick: the call lands in frame 1, not inside
    // delayedCall.
    Tween::delayedCall(0, [&] { nowAt = Time::frameCount(); }, true);
    Tween::field(*holder, holder->value, 1.0f, 0.5f).setUpdateReal();
    ticks(120);
    EXPECT_EQ(gameAt, -1);
    EXPECT_EQ(realAt, 30);
    EXPECT_EQ(nowAt, 1);
    EXPECT_EQ(holder->value, 1);
    // Game time stood still so far, so the whole 0.5 s is left; at double speed it takes 15 ticks,
    // and 120 + 15 = 135.
    Time::setTimeScale(2);
    ticks(15);
    EXPECT_EQ(gameAt, 135);
}

TEST_F(TweenTest, EndlessSequenceLoopsWithCallbacksAtTheirFrames) {
    auto& body = GameObject::create("body").transform();
    std::vector<int> a, b;
    // One loop lasts 0.5 + 0.25 + 0.25 = 1 s, since callbacks take no time. The relative moves go
    // up 1 and down 1, so a loop ends where it began and the next one does not drift.
    Sequence seq = Sequence::create()
                       .appendInterval(0.5f)
                       .appendCallback([&] { a.push_back(Time::frameCount()); })
                       .append(Tween::moveY(body, 1, 0.25f).setRelative().setEase(Ease::OutQuad))
                       .append(Tween::moveY(body, -1, 0.25f).setRelative().setEase(Ease::InQuad))
                       .appendCallback([&] { b.push_back(Time::frameCount()); })
                       .setLoops(-1);
    EXPECT_FLOAT_EQ(seq.duration(), 1.0f);
    ticks(45);
    EXPECT_NEAR(body.position().y, 1, 1e-4f);
    ticks(15);
    EXPECT_NEAR(body.position().y, 0, 1e-4f);
    ticks(45);
    EXPECT_NEAR(body.position().y, 1, 1e-4f);
    // Tick 180 closes the third loop, and the callback at the loop's end must already have run in
    // that same frame.
    ticks(75);
    EXPECT_EQ(a, (std::vector<int>{30, 90, 150}));
    EXPECT_EQ(b, (std::vector<int>{60, 120, 180}));
    EXPECT_EQ(seq.completedLoops(), 3);
    EXPECT_TRUE(seq.isActive());
    seq.kill();
    EXPECT_EQ(Tween::activeCount(), 0);
}

TEST_F(TweenTest, SequenceInsertJoinAndYoyoLoops) {
    float x = 0, y = 0;
    int completions = 0;
    // join() starts y together with the tween before it, and insert() places the return of x at
    // 0.75 s, so one pass lasts 1 s and both passes 2 s.
    Sequence seq = Sequence::create()
                       .append(Tween::value(0.0f, 1.0f, 0.5f, [&](float v) { x = v; }).setEase(Ease::Linear))
                       .join(Tween::value(0.0f, 2.0f, 0.5f, [&](float v) { y = v; }).setEase(Ease::Linear))
                       .insert(0.75f, Tween::value(1.0f, 0.0f, 0.25f, [&](float v) { x = v; }).setEase(Ease::Linear))
                       .setLoops(2, LoopType::Yoyo)
                       .onComplete([&] { ++completions; });
    ticks(15);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    EXPECT_NEAR(y, 1.0f, 1e-4f);
    // x is 0.15 s into its 0.25 s return: 1 - 0.6 = 0.4.
    ticks(39);  // 0.9 s
    EXPECT_NEAR(x, 0.4f, 1e-4f);
    ticks(21);  // back to 0.75 s on the way back
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    EXPECT_NEAR(y, 2.0f, 1e-4f);
    ticks(45);
    EXPECT_NEAR(x, 0.0f, 1e-4f);
    EXPECT_NEAR(y, 0.0f, 1e-4f);
    EXPECT_EQ(completions, 1);
    // A sequence that has run takes no further steps, and an endless tween cannot be a step
    // because it has no end for the sequence to reach.
    EXPECT_THROW(seq.append(Tween::value(0.0f, 1.0f, 1, [](float) {})), std::logic_error);
    EXPECT_THROW(Sequence::create().append(Tween::delayedCall(1, [] {}).setLoops(-1)), std::invalid_argument);
}

TEST_F(TweenTest, LoopsRelativeFromAndRotations) {
    // Yoyo on a plain tween: there and back.
    Tween::field(*holder, holder->value, 1.0f, 0.5f).setEase(Ease::Linear).setLoops(2, LoopType::Yoyo);
    ticks(45);
    EXPECT_NEAR(holder->value, 0.5f, 1e-4f);
    ticks(15);
    EXPECT_NEAR(holder->value, 0.0f, 1e-5f);

    // from(): starts at the given value, ends at the one found.
    holder->value = 5;
    Tween::field(*holder, holder->value, 1.0f, 0.5f).from().setEase(Ease::Linear);
    ticks(1);
    EXPECT_NEAR(holder->value, 1 + 4.0f / 30, 1e-4f);
    ticks(29);
    EXPECT_EQ(holder->value, 5);

    // Rotations take the short way: 270 degrees about y goes -90.
    auto& t = GameObject::create("r").transform();
    // Halfway along the short way is -45; the long way would stand at 135 here.
    Tween::rotate(t, Vector3{0, 270, 0}, 1).setEase(Ease::Linear);
    ticks(30);
    EXPECT_NEAR(Quaternion::angle(t.rotation(), Quaternion::euler(0, -45, 0)), 0, 0.05f);
    ticks(30);
    EXPECT_NEAR(Quaternion::angle(t.rotation(), Quaternion::euler(0, 270, 0)), 0, 0.05f);
}

TEST_F(TweenTest, DestroyedTargetKillsItsTweensSilently) {
    auto& go = GameObject::create("doomed");
    int completions = 0, callbacks = 0;
    Tween t = Tween::move(go.transform(), {5, 0, 0}, 1).onComplete([&] { ++completions; });
    Sequence s = Sequence::create()
                     .appendCallback([&] { ++callbacks; })
                     .append(Tween::scale(go.transform(), 2.0f, 0.5f))
                     .setLoops(-1);
    // Five ticks are enough for the callback at the loop's start, while the second loop would
    // begin at tick 30. A count of 1 after 65 ticks shows that the sequence died with its target.
    ticks(5);
    destroyImmediate(go);
    ticks(60);
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(s.isActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(callbacks, 1);
    t.kill(true);
    EXPECT_EQ(completions, 0);

    // Handles outlive the runtime and read inactive.
    Tween late = Tween::field(*holder, holder->value, 1.0f, 1);
    Runtime::shutdown();
    EXPECT_FALSE(late.isActive());
    late.kill(true);
    // TearDown shuts a runtime down again, so one is put back. holder belonged to the old one and
    // must not be used from here on.
    Runtime::create({.fixedStep = true});
}

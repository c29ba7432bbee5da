/*
 * Exercises animation states, the wrapper that commands them and two light effects by advancing
 * time in known steps and reading what changed. A controller parsed from an inline document has
 * two states that write the same scale, so one float shows which state is playing and how far a
 * fade has gone. The fixture gives that controller to an animator and puts the wrapper over it;
 * commands mostly go through the wrapper, while the tests step the animator themselves. The light
 * tests use no fixture: each creates a runtime, ticks it and shuts it down.
 */
#include <gtest/gtest.h>

#include "framework/animation/animator_component.h"
#include "framework/animation/light_flicker.h"
#include "platform/animation/animator.h"
#include "platform/log/log.h"
#include "platform/render/light.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"

using namespace TolvarLib;

namespace {

// Idle: scale.x 1 -> 2 over 1 s, looping. Pop: scale.x held at 5, back to Idle at its end.
std::shared_ptr<rt::AnimatorController> controller() {
    // Idle has two ways into Pop: the trigger fades over 0.2 s, the bool cuts over with no fade.
    // No transition tests Other, so once set it stays set until something resets it. Idle's slopes
    // of 1 make scale.x equal to 1 plus the time played, for example 1.25 after 0.25 s.
    rt::Json doc = rt::Json::parse(R"({
      "_parameters": [{"_name": "speedMultiplier", "_type": "Float", "_defaultFloat": 1},
                     {"_name": "Pop", "_type": "Trigger"}, {"_name": "Other", "_type": "Trigger"},
                     {"_name": "Big", "_type": "Bool"}],
      "_defaultState": "Idle",
      "_states": [
        {"_name": "Idle", "_speedParameter": "speedMultiplier",
         "_clip": {"_length": 1, "_loop": true, "_curves": [{"_path": "", "_property": "localScale.x", "_keys": [[0, 1, 1, 1], [1, 2, 1, 1]]}]},
         "_transitions": [{"_to": "Pop", "_duration": 0.2, "_conditions": [{"_parameter": "Pop", "_mode": "If"}]},
                         {"_to": "Pop", "_duration": 0, "_conditions": [{"_parameter": "Big", "_mode": "If"}]}]},
        {"_name": "Pop",
         "_clip": {"_length": 0.5, "_curves": [{"_path": "", "_property": "localScale.x", "_keys": [[0, 5, 0, 0]]}]},
         "_transitions": [{"_to": "Idle", "_hasExitTime": true, "_exitTime": 1, "_duration": 0}]}]})");
    auto c = std::make_shared<rt::AnimatorController>();
    rt::FieldIO io(rt::FieldIO::Mode::Read, doc, "", nullptr, true);
    c->visitFields(io);
    return c;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        object = &rt::GameObject::create("Button");
        // Kept inactive until the controller and the wrapper's animator are assigned, so that
        // activation finds both in place.
        object->setActive(false);
        animator = &object->addComponent<rt::Animator>();
        animator->controller = controller();
        wrapper = &object->addComponent<AnimatorComponent>();
        wrapper->setAnimator(animator);
        object->setActive(true);
    }
    void TearDown() override { rt::Runtime::shutdown(); }
    float scaleX() const { return object->transform().localScale().x; }

    // These point at an object and components that live in the runtime, so they are good only
    // between SetUp and TearDown.
    rt::GameObject* object = nullptr;
    rt::Animator* animator = nullptr;
    AnimatorComponent* wrapper = nullptr;
};

TEST_F(AnimationTest, StatesPlayTheirCurvesAndTriggersCrossFade) {
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->step(0.25f);
    EXPECT_NEAR(scaleX(), 1.25f, 1e-4f);
    wrapper->changeSpeedMultiplier(2.0f);
    animator->step(0.25f);  // twice as fast: 0.5 s further
    EXPECT_NEAR(scaleX(), 1.75f, 1e-4f);
    // Back to normal speed before the fade: Idle stands at 1.75 and must gain 0.1 in the next
    // step, not 0.2, for the blend below to be (1.85 + 5) / 2 = 3.425.
    wrapper->changeSpeedMultiplier(1.0f);

    wrapper->setTrigger("Pop");
    animator->step(0.1f);  // half way through a 0.2 s fade from Idle (at 1.85) to Pop (5)
    EXPECT_TRUE(animator->isInTransition());
    EXPECT_EQ(animator->currentStateName(), "Pop");
    EXPECT_NEAR(scaleX(), (1.85f + 5.0f) / 2, 1e-3f);
    EXPECT_FALSE(animator->getBool("Pop"));  // used up
    animator->step(0.15f);
    EXPECT_NEAR(scaleX(), 5.0f, 1e-4f);
    // Pop's clock has run since its fade began, not since the fade ended: 0.1 + 0.15 + 0.3 = 0.55
    // s, past its 0.5 s clip.
    animator->step(0.3f);  // Pop ends, back to Idle at its exit time
    animator->step(0.01f);
    EXPECT_EQ(animator->currentStateName(), "Idle");

    // Disabled, the animator holds its pose.
    wrapper->pauseAnimation();
    // An animator that was still enabled would move the scale on in the tick below, so exact
    // equality is the right check.
    float held = scaleX();
    rt::Runtime::current().tick();
    EXPECT_EQ(scaleX(), held);
    wrapper->resumeAnimation();
    EXPECT_TRUE(animator->enabled());
}

// The wrapper remembers the last trigger it set and resets that one before setting the next. No
// step runs in this test, so a trigger that turns false was reset by the wrapper, not used up by a
// transition.
TEST_F(AnimationTest, TriggersAreResetBeforeTheNextOneAndNotFiredTwice) {
    int pop = rt::Animator::stringToHash("Pop"), other = rt::Animator::stringToHash("Other");
    wrapper->setTrigger(pop);
    EXPECT_TRUE(animator->getBool(pop));
    wrapper->setTrigger(other);
    EXPECT_FALSE(animator->getBool(pop));
    EXPECT_TRUE(animator->getBool(other));
    wrapper->setTrigger(other);  // twice: reset, then fired again
    EXPECT_TRUE(animator->getBool(other));
    // This goes past the wrapper, whose last trigger is still Other, so the next wrapper call
    // leaves Pop alone.
    animator->setTrigger(pop);   // set by someone else
    wrapper->setTrigger(rt::Animator::stringToHash("Big"));
    EXPECT_TRUE(animator->getBool(pop));
}

TEST_F(AnimationTest, StopRewindsAndDisablesAndInactiveCallsAreLogged) {
    wrapper->playAnimation("Idle");
    // Takes scale.x to about 1.6, so the 1.0 expected below shows that stopping applies the pose
    // at time zero as well as rewinding the clock.
    animator->step(0.6f);
    wrapper->stopAnimation();
    EXPECT_FALSE(animator->enabled());
    EXPECT_EQ(animator->normalizedTime(), 0.0f);
    EXPECT_NEAR(scaleX(), 1.0f, 1e-4f);

    // The capture must exist before the call that logs. The inactive object only earns a message:
    // the parameter still has to reach the animator.
    rt::LogCapture log;
    object->setActive(false);
    wrapper->changeParameter("speedMultiplier", 0.5f);
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, "GameObject[Button] activeInHierarchy == false"));
    EXPECT_EQ(animator->getFloat("speedMultiplier"), 0.5f);
}

TEST_F(AnimationTest, PlayingByNameAndBoolParametersReachTheAnimator) {
    wrapper->playAnimation("Pop");
    animator->step(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Pop");
    EXPECT_NEAR(scaleX(), 5.0f, 1e-4f);
    animator->step(0.45f);  // Pop ends: back to Idle at the next step
    animator->step(0.01f);
    ASSERT_EQ(animator->currentStateName(), "Idle");
    wrapper->changeParameter("Big", true);
    EXPECT_TRUE(animator->getBool("Big"));
    // The Pop trigger is not set, so Idle's first transition does not apply; the second has zero
    // duration and completes within this single step.
    animator->step(0.01f);
    EXPECT_EQ(animator->currentStateName(), "Pop") << "Big leads from Idle to Pop at once";
}

TEST(AnimatorController, NamesWhatIsWrong) {
    auto c = controller();
    c->states[0].transitions[0].to = "Gone";
    try {
        c->validate();
        // Reached only if validate accepts the broken link, which would otherwise let the test
        // pass without checking the message.
        ADD_FAILURE();
    } catch (const rt::DocumentError& e) {
        EXPECT_STREQ(e.what(), "animator controller: field '_states[0]._transitions[0]._to': no state 'Gone'");
    }
}

TEST(LightEffects, FlickerStaysInItsBandAndAStillDriftDoesNotMove) {
    rt::Log::setStderrEnabled(false);
    rt::Runtime::create({.fixedStep = true});
    auto& lamp = rt::GameObject::create("Lamp");
    lamp.addComponent<rt::Light>().setIntensity(2.0f);
    lamp.addComponent<LightFlicker>()._flickerSpeed = 3.0f;
    auto& glow = rt::GameObject::create("Glow");
    glow.transform().setPosition({1, 2, 3});
    glow.addComponent<rt::Light>().setIntensity(1.5f);
    // At zero speed the light must stay exactly as set, hence the comparisons without a tolerance
    // at the end.
    glow.addComponent<LightFlicker2>().speed = 0;
    // Both seeds lie outside the expected band, so the first sample replaces them.
    float low = 10, high = -10;
    for (int i = 0; i < 600; ++i) {
        rt::Runtime::current().tick();
        float v = lamp.getComponent<rt::Light>()->intensity();
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 1.0f);
    EXPECT_LE(high, 2.0f);
    EXPECT_LT(low + 0.2f, high);  // it does waver
    EXPECT_EQ(glow.getComponent<rt::Light>()->intensity(), 1.5f);
    EXPECT_EQ(glow.transform().position(), rt::Vector3(1, 2, 3));
    rt::Runtime::shutdown();
}

TEST(LightEffects, ADriftFollowsItsTargetsAndMovesTheLightWithIt) {
    rt::Log::setStderrEnabled(false);
    rt::Runtime::create({.fixedStep = true});
    auto& glow = rt::GameObject::create("Glow");
    glow.transform().setPosition({1, 2, 3});
    auto& light = glow.addComponent<rt::Light>();
    light.setIntensity(1.5f);
    light.setRange(4.0f);
    auto& drift = glow.addComponent<LightFlicker2>();
    // Guards against a drift that stays at zero, which would satisfy each check inside the loop.
    float farthest = 0;
    for (int i = 0; i < 120; ++i) {
        rt::Runtime::current().tick();
        // One drift vector drives intensity, range and position as offsets from their starting
        // values. A value of (0.5, -0.5, 0) would give intensity 3.0, range 3.7 and a move of
        // (0.15, -0.15, 0).
        const rt::Vector3 v = drift.currentValue;
        farthest = std::max(farthest, v.magnitude());
        ASSERT_LE(v.magnitude(), 1.0f + 1e-4f) << "targets lie inside the unit sphere";
        EXPECT_NEAR(light.intensity(), 1.5f + 3 * v.x, 1e-4f);
        EXPECT_NEAR(light.range(), 4.0f + 0.6f * v.y, 1e-4f);
        EXPECT_LT((glow.transform().position() - (rt::Vector3(1, 2, 3) + v * 0.3f)).magnitude(), 1e-4f);
    }
    // Ten to forty times its distance a second: it reaches its targets within frames.
    EXPECT_GT(farthest, 0.3f);
    rt::Runtime::shutdown();
}

} // namespace

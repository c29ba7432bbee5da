/*
 * Checks how TransitionAgent covers and uncovers the screen and drives the loading bar, without
 * loading a scene. The fixture gives an agent a cover, a bar, its background and a label, and
 * stands in for the scene manager by dispatching progress events itself. The bar is fed from two
 * sides: a fake progress that the agent advances frame by frame, and the real values sent through
 * the dispatcher. The tests step a fixed-step runtime, so waits and fades can be checked to the
 * frame.
 */
#include "framework/core/dispatcher.h"
#include "framework/scenes/scene_manager.h"
#include "framework/scenes/transition_agent.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include <gtest/gtest.h>

using namespace TolvarLib;

namespace {

// A transition whose loading-bar choice and wait are set by the test.
class ChosenTransition : public SceneTransition {
public:
    // The base takes the in duration, the out duration, the wait after the cover and the wait
    // after the uncover, in that order. With the others at zero, waitAfterIn is the one source of
    // delay.
    ChosenTransition(bool bar, float waitAfterIn) : SceneTransition(0, 0, waitAfterIn, 0), bar_(bar) {}
    // A new DefaultTransition has zero durations, so the cover is complete when this returns.
    void onTransitionIn(rt::Image* image, Callback done) override { DefaultTransition().onTransitionIn(image, done); }
    void onTransitionOut(rt::Image* image, Callback done) override { DefaultTransition().onTransitionOut(image, done); }
    bool showLoadingBar() const override { return bar_; }

private:
    bool bar_;
};

// Overrides nothing, so the base versions run. The four values differ so that two swapped fields
// would show.
class BareTransition : public SceneTransition {
public:
    BareTransition() : SceneTransition(1, 2, 3, 4) {}
};

// An agent with its four widgets under one persistent object, and the bus.
class TransitionAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        auto& root = rt::GameObject::create("Transition");
        // Inactive until setWidgets has run, because the agent hides its widgets as it wakes,
        // which happens at setActive(true) below.
        root.setActive(false);
        cover = &child(root, "Cover").addComponent<rt::Image>();
        bar = &child(root, "Bar").addComponent<rt::Image>();
        barBG = &child(root, "BarBG").addComponent<rt::Image>();
        label = &child(root, "Label").addComponent<rt::Text>();
        agent = &root.addComponent<TransitionAgent>();
        agent->setWidgets(cover, bar, barBG, label);
        root.setActive(true);
    }
    void TearDown() override {
        rt::Runtime::shutdown();
        rt::Log::setStderrEnabled(true);
    }
    static rt::GameObject& child(rt::GameObject& parent, const std::string& name) {
        auto& g = rt::GameObject::create(name);
        g.transform().setParent(&parent.transform());
        return g;
    }
    // The event is a local object passed through the listeners in turn, so a value changed by the
    // agent is what later listeners read.
    void sendProgress(float value) {
        Event<float> e(SceneManager::SCENE_LOADING_PROGRESS, value);
        Dispatcher::instance()->dispatch(nullptr, e);
    }
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    bool loadingWidgetsShown() const { return bar->enabled() && barBG->enabled() && label->enabled(); }

    rt::Image *cover = nullptr, *bar = nullptr, *barBG = nullptr;
    rt::Text* label = nullptr;
    TransitionAgent* agent = nullptr;
};

TEST_F(TransitionAgentTest, CreationHidesCoverAndBarButNotTheLabel) {
    EXPECT_FALSE(cover->enabled());
    EXPECT_FALSE(bar->enabled());
    EXPECT_FALSE(barBG->enabled());
    EXPECT_TRUE(label->enabled());
}

TEST_F(TransitionAgentTest, DefaultTransitionCoversAndUncoversBeforeReturning) {
    bool covered = false;
    agent->transitionIn(DefaultTransition::defaultTransition(), [&] { covered = true; });
    EXPECT_TRUE(covered);
    EXPECT_TRUE(cover->enabled());
    EXPECT_FLOAT_EQ(cover->color().a, 1);
    EXPECT_TRUE(agent->showLoadingBar());
    EXPECT_TRUE(loadingWidgetsShown());
    // An image's fill is 1 by default, so the agent has to reset it to 0 when a transition with a
    // bar begins.
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0);

    bool uncovered = false;
    agent->transitionOut(DefaultTransition::defaultTransition(), [&] { uncovered = true; });
    EXPECT_TRUE(uncovered);
    EXPECT_FALSE(cover->enabled());
    EXPECT_FLOAT_EQ(cover->color().a, 0);
    // The uncover also ends the bar's use, so the three loading widgets are hidden together with
    // the cover, the label included.
    EXPECT_FALSE(agent->showLoadingBar());
    EXPECT_FALSE(bar->enabled() || barBG->enabled() || label->enabled());
}

TEST_F(TransitionAgentTest, FadeDurationsRunThroughTweens) {
    auto fade = DefaultTransition::defaultTransition();
    fade->setTransitionInDuration(0.5f);
    cover->setColor(rt::Color(0, 0, 0, 0));  // as a finished uncover leaves it
    bool covered = false;
    agent->transitionIn(fade, [&] { covered = true; });
    EXPECT_FALSE(covered);
    // At 60 frames a second, 15 frames are 0.25 of the 0.5 seconds.
    tick(15);
    EXPECT_FALSE(covered);
    EXPECT_GT(cover->color().a, 0.5f);  // eased out: past half way at half time
    EXPECT_LT(cover->color().a, 1);
    // Makes 31 frames in all, one more than the 30 the fade lasts.
    tick(16);
    EXPECT_TRUE(covered);
    EXPECT_FLOAT_EQ(cover->color().a, 1);
}

// The bar shows the further of the fake and the real progress, real values of
// 0.8 and more count as complete, and the fill never goes down.
TEST_F(TransitionAgentTest, LoadingBarTakesTheFurtherProgressAndNeverMovesBack) {
    // A listener served after the agent sees the value the agent rounded up.
    std::vector<float> seenAfter;
    Dispatcher::instance()->add(SceneManager::SCENE_LOADING_PROGRESS,
                                EventHandler<float>::fromCallable([&](rt::Object*, const Event<float>& e) {
                                    seenAfter.push_back(e.data());
                                }));
    agent->transitionIn(DefaultTransition::defaultTransition(), [] {});
    tick(2);  // two large fake steps of 0.1 to 0.15
    float fake = agent->fakeLoading().currentRatio();
    EXPECT_GE(fake, 0.2f);
    EXPECT_LE(fake, 0.3f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), fake);

    struct Case {
        float real, expectedFill;
    };
    const float before = bar->fillAmount();
    // No frame runs in this loop, so the fake progress stands still at 0.2 to 0.3. A real 0.1 is
    // behind it and changes nothing, 0.79 moves the bar, 0.5 cannot pull it back, and 0.8 counts
    // as complete and fills it.
    for (Case c : {Case{0.1f, before}, Case{0.79f, 0.79f}, Case{0.5f, 0.79f}, Case{0.8f, 1.0f}}) {
        sendProgress(c.real);
        EXPECT_FLOAT_EQ(bar->fillAmount(), c.expectedFill) << "real " << c.real;
    }
    // Only the 0.8 was changed, to 1. The other values pass through as sent, even those that did
    // not move the bar.
    EXPECT_EQ(seenAfter, (std::vector<float>{0.1f, 0.79f, 0.5f, 1.0f}));

    float lastFill = bar->fillAmount();
    for (int i = 0; i < 120; ++i) {
        tick();
        EXPECT_GE(bar->fillAmount(), lastFill);
        lastFill = bar->fillAmount();
    }
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1);
    // The fake ratio itself is not capped and runs past 1; the fill is what stops at 1.
    EXPECT_GT(agent->fakeLoading().currentRatio(), 1);
}

TEST_F(TransitionAgentTest, FakeProgressAloneFillsTheBarStepByStep) {
    agent->transitionIn(DefaultTransition::defaultTransition(), [] {});
    float last = 0;
    int framesBelowHalf = 0;
    while (bar->fillAmount() < 1) {
        tick();
        float now = agent->fakeLoading().currentRatio();
        float step = now - last;
        // The step size depends on the ratio before the step: 0.1 to 0.15 up to one half, then
        // 0.01 to 0.03 up to 0.8. The 1e-6 allows for float rounding in the subtraction.
        if (last <= 0.5f) {
            EXPECT_GE(step, 0.1f - 1e-6f);
            EXPECT_LE(step, 0.15f + 1e-6f);
            ++framesBelowHalf;
        } else if (last <= 0.8f) {
            EXPECT_GE(step, 0.01f - 1e-6f);
            EXPECT_LE(step, 0.03f + 1e-6f);
        } else {
            EXPECT_LE(step, 0.03f + 1e-6f);  // above 0.8 some frames wait
        }
        EXPECT_FLOAT_EQ(bar->fillAmount(), std::min(1.0f, now));
        last = now;
        // Ends the loop with a failure should the bar never fill.
        ASSERT_LT(rt::Time::frameCount(), 1000);
    }
    // Three of the largest steps reach only 0.45, so a fourth always starts at or below one half.
    EXPECT_GE(framesBelowHalf, 4);
}

TEST_F(TransitionAgentTest, WithoutLoadingBarWidgetsStayHiddenAndProgressIsIgnored) {
    rt::LogCapture log;
    bool covered = false;
    agent->transitionIn(std::make_shared<ChosenTransition>(false, 0.0f), [&] { covered = true; });
    EXPECT_TRUE(covered);
    EXPECT_TRUE(cover->enabled());
    EXPECT_FALSE(bar->enabled() || barBG->enabled() || label->enabled());
    sendProgress(0.9f);
    tick(5);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1);  // untouched: the image's own default
    // A handled 0.9 would count as complete and give a fill of 1 as well, so the missing log line
    // is what shows that the event was ignored.
    EXPECT_FALSE(log.contains("[TransitionAgent::onSceneLoadingProgress]"));
}

TEST_F(TransitionAgentTest, ProgressIsLoggedWhileTheBarIsInUse) {
    agent->transitionIn(DefaultTransition::defaultTransition(), [] {});
    rt::LogCapture log;
    sendProgress(0.45f);
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, "[TransitionAgent::onSceneLoadingProgress] e.data: 0.45"));
}

TEST_F(TransitionAgentTest, WaitAfterCoverDelaysTheCompletionInGameTime) {
    bool covered = false;
    // The cover itself is immediate, so the callback waits just for the 0.5 seconds, which are 30
    // frames: not done after 29, done after one more.
    agent->transitionIn(std::make_shared<ChosenTransition>(true, 0.5f), [&] { covered = true; });
    EXPECT_FALSE(covered);
    tick(29);
    EXPECT_FALSE(covered);
    // With at least 0.1 a frame, the fake progress passes one half within six frames.
    EXPECT_GT(bar->fillAmount(), 0.5f);  // the fake progress kept going
    tick(1);
    EXPECT_TRUE(covered);
    EXPECT_NEAR(rt::Time::time(), 0.5f, 1e-4f);
}

TEST(SceneTransitionTest, BaseMembersMustBeOverridden) {
    BareTransition t;
    EXPECT_FLOAT_EQ(t.transitionInDuration(), 1);
    EXPECT_FLOAT_EQ(t.transitionOutDuration(), 2);
    EXPECT_FLOAT_EQ(t.waitForSecAfterTransitionIn(), 3);
    EXPECT_FLOAT_EQ(t.waitForSecAfterTransitionOut(), 4);
    // Runs the call and returns the text of its exception. "no error" marks a call that returned
    // normally, so it can never match an expected message.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { t.onTransitionIn(nullptr, [] {}); }),
              "[SceneTransition::onTransitionIn] This method must be overrided by the subclass.");
    EXPECT_EQ(message([&] { t.onTransitionOut(nullptr, [] {}); }),
              "[SceneTransition::onTransitionOut] This method must be overrided by the subclass.");
    EXPECT_EQ(message([&] { (void)t.showLoadingBar(); }),
              "[SceneTransition::showLoadingBar] This method must be overrided by the subclass.");
    // Each call returns a new object, so a duration set on one transition does not leak into
    // another.
    EXPECT_NE(DefaultTransition::defaultTransition(), DefaultTransition::defaultTransition());
}

} // namespace

/*
 * Drives the player's and the enemy's controllers through one small race and checks how drags,
 * shape buttons and gates change the shape index. The tests build a two-segment level first, then
 * push pointer events or call the controllers directly, running whole frames in between so that
 * the game can react. Drags count after the start event has been sent; the button test and the
 * tests that step the enemy at its gate run without it. The player's index runs from 0 to 4 and
 * its racer gets half of it, while the enemy's index is on the racer's own scale.
 */
#include "race_fixture.h"

#include "platform/input/input.h"
#include <cmath>
#include "platform/render/particle_system.h"
#include "game/ui/ui_speed_cue.h"
#include "platform/ui/rect_transform.h"

using namespace race_test;
using JS = JellyState;

namespace {

class ControlTest : public LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        // Subscribed before a level is built, so values sent while one starts also land in the
        // list. Tests that check its whole content clear it after building the level.
        TolvarLib::SingletonDontDestroy<TolvarLib::Dispatcher>::instance()->add(
            Events::UI_JELLY_STATE_CHANGED,
            TolvarLib::EventHandler<float>::fromCallable(
                [this](rt::Object*, const TolvarLib::Event<float>& e) { slider.push_back(e.data()); }));
    }
    // Window pixels, y from the top.
    void press(float x) { rt::Input::pushEvent(rt::InputEvent::pointerDown({x, 480})); tick(); }
    // The event is followed by one frame, so a check right after the call sees the reaction. The
    // move counts from the last position: the screen is 540 pixels wide and the player template's
    // factor is 3, so 180 pixels are one index step.
    void moveTo(float x) { rt::Input::pushEvent(rt::InputEvent::pointerMove({x, 480})); tick(); }
    void release(float x) { rt::Input::pushEvent(rt::InputEvent::pointerUp({x, 480})); tick(); }

    // A gated first segment (TREE: CUBE only) and a finish segment.
    LevelGenerator& race() { return generate(makeLevel({{40, 0, true}, {10}}, {ObstackleType::TREE}), 0, 2); }
    // The enemy on the ground, with its lane's gate ahead.
    Enemy& groundedEnemy(LevelGenerator& g) {
        Enemy& enemy = *g.enemy();
        // These tests do not send the start event, so the racer is updated by hand after each
        // frame.
        for (int i = 0; i < 2; ++i) {  // the gate found by the first frame's ground ray is checked in the second
            tick();
            enemy.jellyRacer()->updateRacer();
        }
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ(enemy.jellyRacer()->nextObstacle(), g.levelParts()[0]->obstacleEnemy());
        return enemy;
    }

    // Indexes sent to the slider, oldest first, so back() is what the slider was last told.
    std::vector<float> slider;
};

TEST_F(ControlTest, DragAcrossTheScreenMovesTheIndexByTheFactorClamped) {
    LevelGenerator& g = race();
    Player& player = *g.player();
    JellyRacer& racer = *player.jellyRacer();
    ASSERT_FLOAT_EQ(player.currentStateIndex(), 2);
    // With the snap on, the index would ease away from 1.5 after the release and the last check
    // would not hold.
    player.setReleaseSnap(false, 0, {});  // the raw drag arithmetic
    startLevel();

    press(0);
    EXPECT_TRUE(racer.changingState());
    moveTo(540);  // one screen width right: +3, clamped at 4
    EXPECT_FLOAT_EQ(player.currentStateIndex(), 4);
    EXPECT_FLOAT_EQ(racer.currentStateIndex(), 2) << "the racer gets half";
    EXPECT_EQ(racer.currentJellyState1(), JS::STAR);
    EXPECT_FLOAT_EQ(slider.back(), 4);
    // The step counts from the clamped 4, so 4 - 3 = 1. If the overshoot to 5 were remembered,
    // this would give 2.
    moveTo(0);  // back left: -3
    EXPECT_FLOAT_EQ(player.currentStateIndex(), 1);
    moveTo(90);  // a sixth of the width: +0.5
    EXPECT_FLOAT_EQ(player.currentStateIndex(), 1.5f);
    release(90);
    EXPECT_FALSE(racer.changingState());
    moveTo(540);  // no longer held
    EXPECT_FLOAT_EQ(player.currentStateIndex(), 1.5f);
}

TEST_F(ControlTest, ReleaseEasesTheIndexToTheNearestMarker) {
    // Three shapes pass at 0.5, 2.5 and 4; from 2, 180 pixels of drag are one index step.
    const struct {
        // The halfway points between the markers are 1.5 and 3.25. So 3.2 goes down to 2.5 (0.7
        // away against 0.8) and 3.4 goes up to 4 (0.6 away against 0.9).
        float releasedAt, settlesOn;
    } cases[] = {{1.2f, 0.5f}, {1.8f, 2.5f}, {3.2f, 2.5f}, {3.4f, 4.0f}, {2.5f, 2.5f}};
    LevelGenerator& g = race();
    Player& player = *g.player();
    player.setReleaseSnap(true, 0.15f, {0.5f, 2.5f, 4.0f});
    startLevel();
    for (const auto& c : cases) {
        // Puts the index back to 2, which the drag distance below is computed from.
        player.setState(2);
        press(200);
        // For 1.2 this is 200 - 0.8 * 180 = 56, for 3.4 it is 200 + 1.4 * 180 = 452. Pressing at
        // 200 keeps both ends of the range inside the 540 pixels.
        moveTo(200 + (c.releasedAt - 2) * 180);
        ASSERT_NEAR(player.currentStateIndex(), c.releasedAt, 1e-4f);
        release(200 + (c.releasedAt - 2) * 180);
        tick();
        // An index released on a marker has nowhere to go, so the part-way checks would fail for
        // 2.5.
        if (c.releasedAt != c.settlesOn) {
            const float between = player.currentStateIndex();
            EXPECT_GT(std::fabs(between - c.releasedAt), 0.0f) << c.releasedAt << " moves at once";
            EXPECT_GT(std::fabs(between - c.settlesOn), 0.0f) << c.releasedAt << " eases, not jumps";
        }
        // Twelve frames are 0.2 s, longer than the 0.15 given to the snap.
        tick(12);
        EXPECT_FLOAT_EQ(player.currentStateIndex(), c.settlesOn) << c.releasedAt;
        EXPECT_FLOAT_EQ(slider.back(), c.settlesOn) << c.releasedAt;
        const auto [a, b] = player.shapesAt(c.settlesOn);
        EXPECT_EQ(a, b) << c.releasedAt << " settles on a whole shape";
    }
}

TEST_F(ControlTest, APressStopsTheSnapWhereItIs) {
    LevelGenerator& g = race();
    Player& player = *g.player();
    player.setReleaseSnap(true, 0.15f, {0.5f, 2.5f, 4.0f});
    startLevel();
    press(200);
    moveTo(236);  // index 2.2
    release(236);
    // With the frame inside release() the snap has run three frames here, which leaves it part way
    // between 2.2 and 2.5.
    tick(2);
    press(236);
    const float held = player.currentStateIndex();
    EXPECT_GT(held, 2.2f);
    EXPECT_LT(held, 2.5f);
    // Long enough for the snap to have finished had the press merely paused it.
    tick(12);
    EXPECT_FLOAT_EQ(player.currentStateIndex(), held);
}

TEST_F(ControlTest, DragThatStartsOnAButtonMorphsTheJelly) {
    LevelGenerator& g = race();
    Player& player = *g.player();
    startLevel();
    // The interface takes the press, as a shape button does.
    const int filter = rt::Input::addPointerDownFilter([](rt::Vector2) { return true; });
    // The filter claims the press for the interface, yet the drag must still begin with it.
    press(90);
    EXPECT_TRUE(rt::Input::pointerConsumed());
    EXPECT_TRUE(player.jellyRacer()->changingState()) << "a finger down ends the not-changing bonus";
    // Checked while the finger is still down, since this test does not turn the release snap off.
    moveTo(0);  // a sixth of the width left: -0.5
    EXPECT_FLOAT_EQ(player.currentStateIndex(), 1.5f);
    release(0);
    EXPECT_FALSE(player.jellyRacer()->changingState());
    rt::Input::removePointerDownFilter(filter);
}

TEST_F(ControlTest, DragBeforeTheStartIsIgnored) {
    LevelGenerator& g = race();
    Player& player = *g.player();
    // Drops what was sent while the level was built, so an empty list below means that the drag
    // itself sent nothing.
    slider.clear();
    press(0);
    moveTo(540);
    release(540);
    EXPECT_FLOAT_EQ(player.currentStateIndex(), 2);
    EXPECT_FALSE(player.jellyRacer()->changingState());
    EXPECT_TRUE(slider.empty());
    EXPECT_EQ(player.totalMoveDistance(), 0.0f);
}

TEST_F(ControlTest, ShapeButtonSetsTheIndexAndTellsTheSlider) {
    LevelGenerator& g = race();
    Player& player = *g.player();
    slider.clear();
    // No start event was sent: a shape button works before the start, unlike a drag.
    TolvarLib::dispatchEvent(player, TolvarLib::Event<int>(Events::UI_JELLY_STATE_PRESSED, 3));
    EXPECT_FLOAT_EQ(player.currentStateIndex(), 3);
    // Half of 3 is 1.5, midway between CUBE at 1 and STAR at 2, hence the two states below.
    EXPECT_FLOAT_EQ(player.jellyRacer()->currentStateIndex(), 1.5f);
    EXPECT_EQ(player.jellyRacer()->currentJellyState1(), JS::CUBE);
    EXPECT_EQ(player.jellyRacer()->currentJellyState2(), JS::STAR);
    // Comparing the whole list also proves that the value was sent once and not repeated.
    EXPECT_EQ(slider, std::vector<float>{3});
}

TEST_F(ControlTest, WinParticlesWaitRealTime) {
    LevelGenerator& g = race();
    auto& holder = rt::GameObject::create("Win");
    // Kept inactive while the component is added, so playOnAwake is cleared before the system can
    // wake and play by itself.
    holder.setActive(false);
    auto& particles = holder.addComponent<rt::ParticleSystem>();
    particles.playOnAwake = false;
    holder.setActive(true);
    g.player()->setWinParticles(&particles, 0.5f);
    // Scaled time stands still from here, so a delay counted in it would not end. 25 frames are
    // 0.42 s, short of the 0.5 s wait, and 35 are 0.58 s.
    rt::Time::setTimeScale(0);
    TolvarLib::dispatchEvent(*g.player(), TolvarLib::Event<int>(Events::PLAYER_WIN, 0));
    tick(25);
    EXPECT_FALSE(particles.isPlaying());
    tick(10);
    EXPECT_TRUE(particles.isPlaying());
}

TEST_F(ControlTest, EnemyAheadOfTheWantedLeadPlaysBadly) {
    LevelGenerator& g = race();
    Enemy& enemy = groundedEnemy(g);
    for (int i = 0; i < 30; ++i) {  // about 3.5 units ahead of a player that has not moved
        tick();
        enemy.jellyRacer()->updateRacer();
    }
    rt::LogCapture log;
    enemy.reactObstackle(enemy.jellyRacer()->nextObstacle());
    // The wanted lead is the template's constant curve value 1 times its factor 2. The enemy is
    // about 3.5 ahead, more than 2, so it plays badly.
    EXPECT_EQ(log.texts(rt::LogLevel::Info), (std::vector<std::string>{"wantedDistance: 2", "Play bad"}));
    // One half step from SPHERE gives SPHERE/CUBE, which the CUBE gate rejects.
    EXPECT_FLOAT_EQ(enemy.currentStateIndex(), 0.5f);
    EXPECT_FALSE(enemy.jellyRacer()->nextObstaclePassable());
    // The next wait lies within the template's _reactObstackleInterval of 0.5 to 1, so a range is
    // checked and not one value.
    EXPECT_GE(enemy.reactObstackleCooldown(), 0.5f);
    EXPECT_LE(enemy.reactObstackleCooldown(), 1.0f);

    // Level with the player: within the lead, so it plays well.
    log.clear();
    for (int i = 0; i < 30; ++i) {
        tick();
        g.player()->jellyRacer()->updateRacer();
    }
    // The choice between good and bad comes from the distance between the racers, so it is made
    // without an obstacle too.
    enemy.reactObstackle(nullptr);
    EXPECT_EQ(log.texts(rt::LogLevel::Info)[1], "Play good");
}

TEST_F(ControlTest, PlayingWellPassesByTheRatio) {
    LevelGenerator& g = race();
    Enemy& enemy = groundedEnemy(g);
    JellyRacer& racer = *enemy.jellyRacer();
    // Ratios 0 and 1 leave nothing to chance, so the 20 tries must agree whatever the random
    // numbers are.
    for (float ratio : {0.0f, 1.0f}) {
        enemy.setSkill(rt::AnimationCurve::constant(0, 1, 1), 2, ratio, {0.5f, 1});
        for (int i = 0; i < 20; ++i) {
            enemy.playGood();
            ASSERT_EQ(racer.nextObstaclePassable(), ratio == 1) << "ratio " << ratio << ", try " << i;
            ASSERT_EQ(enemy.elasticMesh()->vertex(0).stateIndex(), racer.currentStateIndex());
            if (ratio == 1) enemy.hitNextObstackle();  // back on a rejected shape for the next try
        }
    }
}

TEST_F(ControlTest, MissingTheGateStepsTwiceWhenTheFirstStepWouldPass) {
    LevelGenerator& g = race();
    Enemy& enemy = groundedEnemy(g);
    JellyRacer& racer = *enemy.jellyRacer();
    enemy.hitNextObstackle();  // SPHERE -> SPHERE/CUBE: rejected, one step
    EXPECT_FLOAT_EQ(enemy.currentStateIndex(), 0.5f);
    enemy.hitNextObstackle();  // -> CUBE would pass: on to CUBE/STAR
    // From 0.5 one step would reach 1, the accepted CUBE, so a second half step follows and ends
    // on 1.5.
    EXPECT_FLOAT_EQ(enemy.currentStateIndex(), 1.5f);
    EXPECT_EQ(racer.currentJellyState2(), JS::STAR);
    EXPECT_FALSE(racer.nextObstaclePassable());
    EXPECT_FLOAT_EQ(enemy.elasticMesh()->vertex(0).stateIndex(), 1.5f) << "the body shows the result";
}

TEST_F(ControlTest, PassLoopGivesUpAfterFiveStepsOnItsStartingShape) {
    LevelGenerator& g = race();
    Enemy& enemy = groundedEnemy(g);
    // TREE is not among the level's three shapes, so no step can satisfy the gate and the loop has
    // to stop by its own limit.
    g.levelParts()[0]->obstacleEnemy()->activePart()->setPassStateRequirements({JS::TREE});
    JellyRacer& racer = *enemy.jellyRacer();
    enemy.passNextObstackle();
    EXPECT_FLOAT_EQ(enemy.currentStateIndex(), 2.5f) << "five half steps";
    // Half steps over indexes 0 to 2 have five positions: 0, 0.5, 1, 1.5 and 2. The sixth, 2.5, is
    // 0 again.
    EXPECT_FLOAT_EQ(racer.currentStateIndex(), 0.0f) << "which wrap to where it began";
    EXPECT_EQ(racer.currentJellyState1(), JS::SPHERE);
    EXPECT_FALSE(racer.nextObstaclePassable());
}

TEST_F(ControlTest, EnemyDecidesOneIntervalAfterTheStart) {
    LevelGenerator& g = race();
    rt::LogCapture log;
    // Two seconds, twice the longest reaction interval, so an enemy that did not wait for the
    // start would have decided by now.
    tick(120);
    EXPECT_FALSE(log.contains("Play good") || log.contains("Play bad")) << "inert while starting";
    startLevel();
    int frames = 0;
    // The frame limit ends the loop when no decision comes; the upper bound below then fails.
    while (!log.contains("Play good") && !log.contains("Play bad") && frames < 120) {
        tick();
        ++frames;
    }
    // The interval is 0.5 to 1 s, so 30 to 60 frames, with one frame to spare at the top.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 61);
    (void)g;
}

} // namespace

namespace {

// The not-changing bonus is kept only with no finger down: the screen shows it
// earned (edge streaks) and tells a finger resting for nothing to let go.
TEST_F(ControlTest, ARestingFingerShowsTheBonusLostAndAsksToLetGo) {
    race();
    auto& cueObject = rt::GameObject::create("SpeedCue");
    cueObject.addComponent<rt::RectTransform>();
    auto& hint = rt::GameObject::create("Hint");
    auto& cue = cueObject.addComponent<UISpeedCue>();
    cue._hint = &hint;
    // One hint is allowed, which the second rest at the end of the test relies on.
    cue._hintsPerLevel = 1;
    startLevel();
    tick(30);
    EXPECT_FLOAT_EQ(cue.strength(), 1);
    EXPECT_FALSE(hint.activeSelf());

    press(100);
    // The conversion to int drops a part frame, and the extra frame makes sure that the fade has
    // ended.
    tick(int(cue._fadeSeconds * 60) + 1);
    EXPECT_FLOAT_EQ(cue.strength(), 0);
    EXPECT_FALSE(hint.activeSelf());
    moveTo(160);  // a moving finger is changing the shape: no hint
    // Stops five frames short of the rest time; the ten frames that follow carry it past.
    tick(int(cue._restSeconds * 60) - 5);
    EXPECT_FALSE(cue.hintShown());
    tick(10);
    EXPECT_TRUE(cue.hintShown());
    EXPECT_TRUE(hint.activeSelf());

    release(160);
    EXPECT_FALSE(hint.activeSelf());
    tick(int(cue._fadeSeconds * 60) + 1);
    EXPECT_FLOAT_EQ(cue.strength(), 1);
    // Once a level at most here: a second rest brings no hint.
    press(160);
    // Twice the rest time, so the missing hint comes from the limit per level and not from too
    // short a wait.
    tick(int(cue._restSeconds * 60) * 2);
    EXPECT_FALSE(cue.hintShown());
}

} // namespace

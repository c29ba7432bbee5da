/*
 * Puts single racers on hand-built ground and checks how they move: shape index, speed bonuses,
 * crash, gate, turn and finish. A racer looks for the ground under it each frame, gets its lane's
 * next gate from that segment, and leaves its forward state when it touches a gate it cannot pass,
 * a turn trigger or the finish. Shape changes feed the same timers that set the speed, so most
 * tests set a shape index first and then count frames. The loops that wait for a state have a
 * frame limit, so a racer that gets stuck fails the check after the loop and does not hang the
 * run.
 */
#include "race_fixture.h"

#include "game/race/finish_trigger.h"
#include <algorithm>
#include <cmath>

using namespace race_test;
using JS = JellyState;

namespace {

class RacerTest : public RaceWorld {
protected:
    // A turn trigger at `at` for `target`, round `center`, ending at `out`.
    TurnSignal& makeTurn(rt::Vector3 at, rt::Transform& center, rt::Transform& out, RacerType target) {
        auto& trigger = rt::GameObject::create("Turn");
        trigger.setLayer(Layers::TURN_TRIGGER);
        trigger.transform().setPosition(at);
        auto& box = trigger.addComponent<rt::BoxCollider>();
        box.isTrigger = true;
        box.size = {1, 2, 0.2f};
        auto& signal = trigger.addComponent<TurnSignal>();
        // The signal is given the collider itself so that it can switch it off once it has fired.
        signal.setup(&out, &center, &box, target);
        return signal;
    }
};

TEST_F(RacerTest, ShapeIndexWrapsAndNamesAPair) {
    JellyRacer& racer = makeRacer(RacerType::PLAYER, {}, false);
    struct Case {
        // The index passed in, and the index the racer keeps after wrapping it.
        float index, stored;
        JS first, second;
    };
    // The cycle is 2.5 long: 2.5 becomes 0, 3.0 becomes 0.5, and 5.5 goes round twice to 0.5. A
    // whole number names one shape twice; 1.5 names its neighbours 1 and 2.
    const Case cases[] = {
        {1.5f, 1.5f, JS::CUBE, JS::STAR},   {2.0f, 2.0f, JS::STAR, JS::STAR},    {2.5f, 0.0f, JS::SPHERE, JS::SPHERE},
        {3.0f, 0.5f, JS::SPHERE, JS::CUBE}, {1.0f, 1.0f, JS::CUBE, JS::CUBE},   {0.0f, 0.0f, JS::SPHERE, JS::SPHERE},
        {5.5f, 0.5f, JS::SPHERE, JS::CUBE},
    };
    for (const Case& c : cases) {
        racer.setCurrentStateIndex(c.index, shapes);
        EXPECT_FLOAT_EQ(racer.currentStateIndex(), c.stored) << c.index;
        EXPECT_EQ(racer.currentJellyState1(), c.first) << c.index;
        EXPECT_EQ(racer.currentJellyState2(), c.second) << c.index;
    }
}

TEST_F(RacerTest, RepeatedIndexIsIgnoredUntilInit) {
    JellyRacer& racer = makeRacer(RacerType::PLAYER, {}, false);
    tick();  // a frame time to count with
    racer.setCurrentStateIndex(1, shapes);
    // The racer is not driven, so this one frame's worth of time can only come from the call
    // itself.
    float afterFirst = racer.canPassNextObstackleTimer();
    EXPECT_FLOAT_EQ(afterFirst, kDt) << "no gate ahead: the can-pass timer grows";
    racer.setCurrentStateIndex(1, shapes);
    EXPECT_FLOAT_EQ(racer.canPassNextObstackleTimer(), afterFirst) << "the same index does nothing";
    // Forgets the last index and clears the timer, so the repeat below counts one frame from zero
    // and not a second one.
    racer.init();
    racer.setCurrentStateIndex(1, shapes);
    EXPECT_FLOAT_EQ(racer.canPassNextObstackleTimer(), kDt) << "after init any index applies";
}

TEST_F(RacerTest, ImpassableShapeResetsTheCanPassTimerAtOnce) {
    LevelPart& segment = makeSegment(0, 40);
    Obstacle& gate = makeGate(0, 20, {JS::CUBE});
    segment.setObstacles(&gate, nullptr);
    JellyRacer& racer = makeRacer(RacerType::PLAYER, {0, 0, 0});
    // Set before the first frame, when there is no frame time yet, so it adds nothing to the ten
    // frames counted below.
    racer.setCurrentStateIndex(1, shapes);
    auto* projection = rt::findObjectOfType<JellyProjection>();
    tick(10);
    ASSERT_EQ(racer.nextObstacle(), &gate) << "the segment under the racer names its lane's gate";
    EXPECT_TRUE(racer.nextObstaclePassable());
    EXPECT_NEAR(racer.canPassNextObstackleTimer(), 10 * kDt, 1e-5);
    EXPECT_TRUE(projection->passable());

    // Both shapes of the pair have to be accepted. The reset must come from this call, as no frame
    // runs before the checks.
    racer.setCurrentStateIndex(0.5f, shapes);  // SPHERE and CUBE: the gate wants CUBE only
    EXPECT_FALSE(racer.nextObstaclePassable());
    EXPECT_EQ(racer.canPassNextObstackleTimer(), 0.0f);
    EXPECT_FALSE(projection->passable());
}

TEST_F(RacerTest, SpeedIsBaseSpeedPlusTheBonuses) {
    makeSegment(0, 100);
    JellyRacer& racer = makeRacer(RacerType::PLAYER, {0, 0, 0});
    racer.setCurrentStateIndex(0, shapes);
    tick(30);  // 0.5 s without crash, able to pass, not changing shape
    // Half of the 1 s for the no-mistake bonus gives 0.5 * 2, a quarter of the 2 s for the
    // can-pass bonus gives 0.25 * 3, and not changing shape adds 1: 8.75 in all.
    EXPECT_NEAR(racer.currentSpeed(), 6 + 0.5f * 2 + 0.25f * 3 + 1, 1e-4);
    EXPECT_NEAR(racer.transform().position().z, racer.totalMoveDistance(), 1e-4);

    racer.setChangingState(true);
    tick(30);  // 1 s: the no-mistake bonus is full, the can-pass one half, no not-changing bonus
    // 9.5 in all. The not-changing bonus goes at once, while the two timed bonuses keep growing
    // through a shape change.
    EXPECT_NEAR(racer.currentSpeed(), 6 + 2 + 0.5f * 3, 1e-4);
    EXPECT_EQ(racer.state(), JellyRacerState::FORWARD);
}

TEST_F(RacerTest, CrashThrowsBackOnceAndMeetsTheSameGateAgain) {
    LevelPart& segment = makeSegment(0, 40);
    Obstacle& gate = makeGate(0, 4, {JS::CUBE});
    segment.setObstacles(&gate, nullptr);
    JellyRacer& racer = makeRacer(RacerType::PLAYER, {0, 0, 0});
    JellyRacer::WallHit hit;
    hit.curve = rt::AnimationCurve::constant(0, 1, 1);
    hit.xStrengthFactor = 0.5f;
    hit.yStrengthFactor = 0.25f;
    // Negative means backwards along the racer's heading. Its size also sets how long the
    // throw-back lasts.
    hit.bounceBackDistance = -3;
    racer.setWallHit(hit);
    racer.setCurrentStateIndex(0, shapes);  // SPHERE does not pass

    int frames = 0;
    float before = 0, zBefore = 0;
    // Distance and position are saved ahead of each tick, so after the loop they hold the values
    // of the frame just before the crash.
    while (racer.state() != JellyRacerState::CRASH && frames++ < 120) {
        before = racer.totalMoveDistance();
        zBefore = racer.transform().position().z;
        tick();
    }
    ASSERT_EQ(racer.state(), JellyRacerState::CRASH);
    // The full 3 units come off the distance in the crash frame, although the racer itself only
    // travels back over the following frames.
    EXPECT_NEAR(racer.totalMoveDistance(), before - 3, 1e-4) << "the crash frame does not move forward";
    EXPECT_NEAR(racer.lastCrashTimePassed(), kDt, 1e-6) << "the no-mistake time starts again";
    float zCrash = racer.transform().position().z;
    EXPECT_FLOAT_EQ(zCrash, zBefore);
    // The body shudders: both hit kicks reach every vertex (no spring here to take them back).
    EXPECT_NEAR(racer.elasticMesh()->vertex(0).speed().z, 0.75f, 1e-4f);

    // A racer being thrown back can still be touching the gate. Without a guard each contact would
    // take another 3 units off.
    racer.crashObstackle();  // a second contact during the throw-back
    EXPECT_NEAR(racer.totalMoveDistance(), before - 3, 1e-4);

    tick(30);  // |-3 / minSpeed 6| = 0.5 s
    EXPECT_EQ(racer.state(), JellyRacerState::FORWARD);
    // Measured from the crash position: the throw-back has covered its whole distance by the time
    // the racer runs forward again.
    EXPECT_NEAR(racer.transform().position().z, zCrash - 3, 1e-3);
    EXPECT_EQ(racer.nextObstacle(), &gate) << "a crash does not advance the next gate";

    frames = 0;
    while (racer.state() != JellyRacerState::CRASH && frames++ < 120) tick();
    EXPECT_EQ(racer.state(), JellyRacerState::CRASH) << "the same gate stops it again";
}

TEST_F(RacerTest, PassingAGateMovesOnToTheNextLinkedOne) {
    LevelPart& segment = makeSegment(0, 40);
    Obstacle& gate = makeGate(0, 4, {JS::CUBE});
    // Lies beyond the segment's end at 40, so the racer can learn of it only through the link set
    // below, not from the ground it is on.
    Obstacle& later = makeGate(0, 60, {JS::STAR});
    segment.setObstacles(&gate, nullptr);
    segment.setNextObstaclePlayer(&later);
    JellyRacer& racer = makeRacer(RacerType::PLAYER, {0, 0, 0});
    racer.setCurrentStateIndex(1, shapes);  // CUBE passes
    // One second at 7 or more units a second takes the racer past the gate at 4, and at no more
    // than 12 it is still on the segment.
    tick(60);
    EXPECT_EQ(racer.state(), JellyRacerState::FORWARD);
    EXPECT_GT(racer.transform().position().z, 5.0f);
    EXPECT_EQ(racer.nextObstacle(), &later);
    EXPECT_FALSE(racer.nextObstaclePassable());
}

TEST_F(RacerTest, TurnRunsAQuarterCircleAtTurnSpeed) {
    makeSegment(0, 40);
    auto& center = rt::GameObject::create("Center");
    // The entry at (0, 0, 5) and the exit at (5, 0, 10) both lie 5 from this centre, which makes
    // the path a quarter circle from +z round to +x.
    center.transform().setPosition({5, 0, 5});
    auto& out = rt::GameObject::create("Out");
    out.transform().setPosition({5, 0, 10});
    out.transform().setEulerAngles({0, 90, 0});
    TurnSignal& mine = makeTurn({0, 0, 5}, center.transform(), out.transform(), RacerType::PLAYER);
    // This trigger is 1 wide, as is the other, and they stand 3 apart, so each racer meets only
    // the one in its own lane.
    TurnSignal& theirs = makeTurn({-3, 0, 5}, center.transform(), out.transform(), RacerType::ENEMY);
    JellyRacer& racer = makeRacer(RacerType::PLAYER, {0, 0, 0});
    JellyRacer& other = makeRacer(RacerType::PLAYER, {-3, 0, 0});
    racer.setCurrentStateIndex(0, shapes);
    other.setCurrentStateIndex(0, shapes);

    int frames = 0;
    while (racer.state() != JellyRacerState::TURNING && frames++ < 120) tick();
    ASSERT_EQ(racer.state(), JellyRacerState::TURNING);
    EXPECT_FALSE(mine.getComponent<rt::BoxCollider>()->enabled()) << "a turn trigger fires once";
    // The trigger is touched before the racer's centre reaches it, so a short straight run up to z
    // = 5 comes first, at the speed the racer has now.
    float straight = (5 - racer.transform().position().z) / racer.currentSpeed();
    // A quarter of a circle with radius 5 is 5 * pi / 2, about 7.854 units long.
    float arc = 7.853982f / gameData->turnSpeed();

    int turning = 0;
    float worst = 0;
    bool beganArc = false;
    while (racer.state() == JellyRacerState::TURNING && turning++ < 400) {
        tick();
        rt::Vector3 p = racer.transform().position();
        // On the straight run x stays 0 and the distance to the centre is more than 5, so the
        // radius is checked only once x has begun to grow.
        if (p.x > 1e-3f) beganArc = true;
        if (beganArc) worst = std::max(worst, std::fabs(rt::Vector3::distance(p, {5, 0, 5}) - 5));
    }
    EXPECT_EQ(racer.state(), JellyRacerState::FORWARD);
    // The two times in seconds, times 60 frames. The slack covers the partial frames where one
    // phase gives way to the next.
    EXPECT_NEAR(turning, (straight + arc) * 60, 2.5);
    EXPECT_LT(worst, 1e-3f) << "the arc keeps the radius";
    EXPECT_NEAR(rt::Vector3::distance(racer.transform().position(), {5, 0, 10}), 0, 1e-3);
    EXPECT_LT(rt::Quaternion::angle(racer.transform().rotation(), out.transform().rotation()), 0.1f);

    EXPECT_EQ(other.state(), JellyRacerState::FORWARD) << "another type's trigger is ignored";
    EXPECT_TRUE(theirs.getComponent<rt::BoxCollider>()->enabled()) << "and stays armed";
    EXPECT_GT(other.transform().position().z, 5.0f);
}

// Round a centre to the racer's left from the arc angle 180 degrees to -90: the
// short way is a quarter turn (the plain blend of the two angles would swing the
// racer three quarters round, off the road). Ground lies only under the short arc.
TEST_F(RacerTest, ALeftTurnAcrossTheHalfTurnAngleTakesTheShortWayOnTheGround) {
    // The radius, with the centre at the origin: the entry is at (5, 0, 0) and the exit at (0, 0,
    // 5).
    const float r = 5;
    auto& ground = rt::GameObject::create("Ground");
    ground.setLayer(Layers::GROUND);
    auto& box = ground.addComponent<rt::BoxCollider>();
    box.center = {2, -0.5f, 1.5f};
    box.size = {10, 1, 11};  // x from -3 to 7, z from -4 to 7
    auto& center = rt::GameObject::create("Center");
    auto& out = rt::GameObject::create("Out");
    out.transform().setPosition({0, 0, r});
    out.transform().setEulerAngles({0, -90, 0});
    makeTurn({r, 0, 0}, center.transform(), out.transform(), RacerType::PLAYER);
    rt::LogCapture log;
    JellyRacer& racer = makeRacer(RacerType::PLAYER, {r, 0, -3});
    racer.setCurrentStateIndex(0, shapes);

    int frames = 0;
    while (racer.state() != JellyRacerState::TURNING && frames++ < 120) tick();
    ASSERT_EQ(racer.state(), JellyRacerState::TURNING);
    float worst = 0;
    // Goes on with the frame count of the loop above, so 600 is the limit for approach and turn
    // together.
    while (racer.state() == JellyRacerState::TURNING && frames++ < 600) {
        tick();
        rt::Vector3 p = racer.transform().position();
        // Up to z = 0 the racer is still on its straight approach, where the distance to the
        // centre is not yet the radius.
        if (p.z > 0) worst = std::max(worst, std::fabs(rt::Vector3::distance(p, {0, 0, 0}) - r));
        EXPECT_GE(p.x, -1e-3f) << "swung the long way round";
    }
    EXPECT_EQ(racer.state(), JellyRacerState::FORWARD);
    EXPECT_LT(worst, 1e-3f);
    EXPECT_LT(rt::Vector3::distance(racer.transform().position(), {0, 0, r}), 1e-3f);
    EXPECT_TRUE(log.texts(rt::LogLevel::Error).empty());
    // Ten frames carry it between 1 and 2 units along -x, from x = 0 to no further than -2. The
    // ground reaches to -3, so a missing-ground error here would mean a wrong path.
    tick(10);
    EXPECT_LT(racer.transform().position().x, -1.0f) << "on along the end's heading";
    EXPECT_TRUE(log.texts(rt::LogLevel::Error).empty());
}

TEST_F(RacerTest, NoGroundIsLoggedEveryFrameAndKeepsHeight) {
    rt::LogCapture log;
    JellyRacer& racer = makeRacer(RacerType::PLAYER, {0, 2, 0});
    racer.setCurrentStateIndex(0, shapes);
    tick(3);
    // One entry for each of the three frames: the message is repeated for as long as nothing is
    // found below.
    EXPECT_EQ(log.texts(rt::LogLevel::Error), (std::vector<std::string>(3, "No ground?")));
    EXPECT_FLOAT_EQ(racer.transform().position().y, 2.0f);
    EXPECT_EQ(racer.currentLevelPart(), nullptr);
}

TEST_F(RacerTest, FinishAnnouncesCoastsToAStopAndJumps) {
    makeSegment(0, 40);
    auto& finish = rt::GameObject::create("Finish");
    finish.setLayer(Layers::FINISH_TRIGGER);
    finish.transform().setPosition({0, 0, 3});
    finish.addComponent<FinishTrigger>();
    auto& box = finish.addComponent<rt::BoxCollider>();
    box.isTrigger = true;
    box.size = {20, 3, 0.2f};
    // Constant effect curves, a steady lean (no pulse) and no spring: what the racer asks of the body shows as is.
    params->_speedEffectCurve = rt::AnimationCurve::constant(0, 1, 1);
    // These are set before the racer is made, so they hold from its first frame. A flat curve and
    // factor 1 let amplitude and strength through unscaled, and the lean comes out as exactly 0.4.
    params->_speedEffectCurveFactor = 1;
    params->_speedEffectAmplitude = {0, 0.4f};
    params->_jumpEffectCurve = rt::AnimationCurve::constant(0, 1, 1);
    params->_jumpEffectCurveFactor = 1;
    params->_jumpEffectYStrength = 2;
    JellyRacer& racer = makeRacer(RacerType::PLAYER, {0, 0, 0});
    // The first value is the coasting time in seconds and the second the height of the jump; the
    // checks below rest on both.
    racer.setComplete(0.5f, 1.0f, 0.4f);
    racer.setCurrentStateIndex(1, shapes);
    ElasticMesh& jelly = *racer.elasticMesh();
    const auto& rest = shapes[0]->mesh()->vertices();
    // The highest vertex is used because leaning and stretching are looked for at the top of the
    // body. The first shape's mesh serves for all, since the shapes share one cube.
    const int top = int(std::max_element(rest.begin(), rest.end(), [](auto a, auto b) { return a.y < b.y; }) - rest.begin());
    std::vector<JellyRacer*> arrived;
    TolvarLib::SingletonDontDestroy<TolvarLib::Dispatcher>::instance()->add(
        Events::RACER_REACHED_COMPLETE,
        TolvarLib::EventHandler<JellyRacer*>::fromCallable(
            [&](rt::Object*, const TolvarLib::Event<JellyRacer*>& e) { arrived.push_back(e.data()); }));
    // Takes the level manager through its normal start, so that the finish can bring it to
    // COMPLETE further down.
    startLevel();

    tick(2);
    EXPECT_NEAR(jelly.vertex(top).customOffset().z, 0.4f, 1e-5f) << "the body leans with the speed";
    int frames = 0;
    while (racer.state() != JellyRacerState::COMPLETE && frames++ < 120) tick();
    ASSERT_EQ(racer.state(), JellyRacerState::COMPLETE);
    // Exactly one announcement, carrying this racer, although the racer stays in contact with the
    // finish for more than a frame.
    EXPECT_EQ(arrived, std::vector<JellyRacer*>{&racer});
    EXPECT_EQ(levelManager->levelState(), LevelState::COMPLETE);
    // Kept from the moment of finishing: the coast below moves the racer on but must not add to
    // its race distance.
    float distance = racer.totalMoveDistance();
    float z = racer.transform().position().z;

    racer.setCurrentStateIndex(2, shapes);
    EXPECT_EQ(racer.currentJellyState1(), JS::CUBE) << "shape changes are ignored after the finish";

    // 0.5 s of coasting is 30 frames; one more lets the speed reach exactly 0.
    tick(31);
    EXPECT_EQ(racer.currentSpeed(), 0.0f);
    EXPECT_GT(racer.transform().position().z, z) << "it coasts on";
    EXPECT_EQ(racer.totalMoveDistance(), distance);

    EXPECT_EQ(jelly.vertex(top).customOffset().z, 0.0f) << "no lean once stopped";

    float highest = 0, slowest = 0, fastest = 0;
    rt::Transform& body = jelly.transform();
    // One second of frames. The jump and its squash and stretch pass quickly, so the extremes are
    // gathered from each frame and checked after the loop.
    for (int i = 0; i < 60; ++i) {
        tick();
        highest = std::max(highest, body.localPosition().y);
        // A negative vertical speed at the top means the body is being pressed flat, a positive
        // one that it is being drawn up.
        slowest = std::min(slowest, jelly.vertex(top).speed().y);
        fastest = std::max(fastest, jelly.vertex(top).speed().y);
    }
    EXPECT_NEAR(highest, 1.0f, 0.05f) << "the body jumps by the jump height";
    EXPECT_LT(slowest, -0.2f) << "it squashes down as it takes off";
    EXPECT_GT(fastest, 0.8f) << "and stretches up as it lands";
    EXPECT_EQ(racer.transform().position().y, 0.0f) << "the racer stays on the ground";
}

} // namespace

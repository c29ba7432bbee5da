/*
 * Drives a MotionPath by ticking the runtime with chosen frame times and compares where its owner
 * stands with points worked out on the same Bezier curves. The fixture keeps path and owner on
 * separate objects and uses a linear timing curve, so progress is simply elapsed time over
 * duration. Tests call useAnchors to lay out a known path, then play, then ticks, and count
 * arrivals through the callback. Other tests cover editing anchors, copying, saving as JSON and
 * the curve functions by themselves.
 */
#include "expect_near.h"
#include <gtest/gtest.h>

#include "framework/motion/motion_path.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"

using namespace TolvarLib;
using rt::Quaternion;
using rt::Vector3;

namespace {


// A path on its own object moving a separate owner with a linear timing curve.
class MotionPathTest : public ::testing::Test {
protected:
    // Also called from inside a test to begin again, so it sets both pointers anew; objects from
    // the earlier runtime must not be used after that.
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        owner = &rt::GameObject::create("Mover").transform();
        path = &rt::GameObject::create("Path").addComponent<MotionPath>();
        path->setOwner(owner);
        path->setCurve(rt::AnimationCurve::linear(0, 0, 1, 1));
    }
    void TearDown() override { rt::Runtime::shutdown(); }

    // Anchors along x with handles a unit up, so each segment is a real curve.
    void useAnchors(int count) {
        // Anchors stand at x = 0, 4, 8 and so on. Each has an incoming handle one unit back
        // (controlPoint0) and an outgoing one a unit ahead (controlPoint1).
        auto list = std::make_shared<AnchorPointList>();
        for (int i = 0; i < count; ++i) {
            Vector3 p(4.0f * i, 0, 0);
            list->push_back(std::make_shared<AnchorPoint>(p, Quaternion::identity(), p + Vector3(-1, 1, 0),
                                                          p + Vector3(1, 1, 0)));
        }
        (*list)[0]->controlPoint0 = Vector3(1, 1, 0);  // the first anchor's outgoing handle
        path->setAnchorPoints(list);
    }
    // Segments count from 1. The first one leaves anchor 0 by its controlPoint0, later ones leave
    // their anchor by controlPoint1, and all arrive by controlPoint0. With three anchors, segment
    // 2 is (4,0,0), (5,1,0), (7,1,0), (8,0,0).
    MotionPath::Points segment(int k) const {
        auto& a = *path->anchorPoints();
        if (k == 1) return {a[0]->position, a[0]->controlPoint0, a[1]->controlPoint0, a[1]->position};
        return {a[k - 1]->position, a[k - 1]->controlPoint1, a[k]->controlPoint0, a[k]->position};
    }
    void ticks(int n, float dt) {
        for (int i = 0; i < n; ++i) rt::Runtime::current().tick(dt);
    }

    rt::Transform* owner = nullptr;
    MotionPath* path = nullptr;
    int calls = 0;
};

TEST_F(MotionPathTest, DefaultPathAndAddNode) {
    // Refers to the path's own list, so the same name shows the nodes that addNode and removeNode
    // change in place.
    auto& a = *path->anchorPoints();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1]->position, Vector3(2, 0, 0));
    EXPECT_EQ(path->startAnchorPoint(), a[0]);
    EXPECT_EQ(path->endAnchorPoint(), a[1]);

    // The new node lands two units along z from the last. That one sits at (2,0,0) with its handle
    // at the origin, an offset of (-2,0,0), so the mirrored handle is at (4,0,0) and the new
    // node's at (2,0,2) + (2,0,0).
    path->addNode();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[2]->position, Vector3(2, 0, 2));
    // The last node's incoming handle (at the origin) mirrored through it; x and y of that offset reversed for the new node.
    EXPECT_EQ(a[1]->controlPoint1, Vector3(4, 0, 0));
    EXPECT_EQ(a[2]->controlPoint0, Vector3(4, 0, 2));
    EXPECT_EQ(path->endAnchorPoint(), a[2]);

    path->removeNode();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(path->endAnchorPoint(), a[1]);
    // Removing a node also clears the outgoing handle that addNode had given the node before it.
    EXPECT_EQ(a[1]->controlPoint1, Vector3::zero());
}

TEST_F(MotionPathTest, UpdateAnchorsRunsFromOwnerToTarget) {
    owner->setPosition({1, 0, 0});
    auto& target = rt::GameObject::create("Target").transform();
    target.setPosition({1, 0, 5});
    path->setTarget(&target);
    path->updateAnchors();
    auto& a = *path->anchorPoints();
    ASSERT_EQ(a.size(), 2u);
    // The handles lean half a unit towards each other in x and rise half a unit: owner (1,0,0)
    // plus (0.5,0.5,0), and target (1,0,5) plus (-0.5,0.5,0).
    EXPECT_EQ(a[0]->controlPoint0, Vector3(1.5f, 0.5f, 0));
    EXPECT_EQ(a[1]->position, Vector3(1, 0, 5));
    EXPECT_EQ(a[1]->controlPoint0, Vector3(0.5f, 0.5f, 5));
    EXPECT_EQ(path->endAnchorPoint(), a[1]);
}

TEST_F(MotionPathTest, PlayKeepsOrSetsDuration) {
    // A negative duration means keep the one already set; a positive one replaces it.
    struct Case { float given, kept; } cases[] = {{-1, 5}, {3, 3}};
    for (auto c : cases) {
        path->setDuration(5);
        path->play(c.given, nullptr);
        EXPECT_EQ(path->duration(), c.kept) << c.given;
    }
}

// Two anchors, D = 2: the owner is at the curve's middle after one second, and the
// callback comes in the first frame at or after two seconds.
TEST_F(MotionPathTest, ArrivesWhenTheCurveReachesOne) {
    // With 0.25 the eighth frame lands on 2.0 exactly. With 0.3 six frames make 1.8 and the
    // seventh overshoots to 2.1, yet the owner must stop right on the last anchor.
    struct Case { float dt; int framesBefore; } cases[] = {{0.25f, 7}, {0.3f, 6}};
    for (auto c : cases) {
        SetUp();  // a fresh runtime per case
        calls = 0;
        useAnchors(2);
        path->play(2, [this] { ++calls; });
        if (c.dt == 0.25f) {
            ticks(4, c.dt);
            expectNear(owner->position(), MotionPath::getPoint(segment(1), 0.5f));
            ticks(3, c.dt);
        } else {
            ticks(c.framesBefore, c.dt);
        }
        EXPECT_EQ(calls, 0) << c.dt;
        ticks(1, c.dt);
        EXPECT_EQ(calls, 1) << c.dt;
        EXPECT_EQ(owner->position(), Vector3(4, 0, 0));
        // Keeps ticking after the arrival to show that the callback does not come again.
        ticks(3, c.dt);
        EXPECT_EQ(calls, 1);
    }
}

// Progress 0.5 ends segment 1; segment 2's first step runs in that same frame,
// adding the frame time a second time.
TEST_F(MotionPathTest, SegmentChangeStepsTwiceInOneFrame) {
    useAnchors(3);
    path->play(2, [this] { ++calls; });
    ticks(3, 0.25f);  // elapsed 0.75: progress 0.375, t 0.75 on segment 1
    expectNear(owner->position(), MotionPath::getPoint(segment(1), 0.75f));
    ticks(1, 0.25f);  // 1.0 ends segment 1, then 1.25: t 0.25 on segment 2
    expectNear(owner->position(), MotionPath::getPoint(segment(2), 0.25f));
    // Brings the elapsed time from 1.25 to 1.75 after only six frames, still short of the end.
    ticks(2, 0.25f);
    EXPECT_EQ(calls, 0);
    ticks(1, 0.25f);  // 2.0 one frame early because of the doubled step
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(owner->position(), Vector3(8, 0, 0));
}

TEST_F(MotionPathTest, ReturnsToTheOriginalPlacementHalfASecondAfterArriving) {
    useAnchors(2);
    // Away from the path and turned by 30 degrees, so neither the first anchor nor a zero
    // placement could pass for the original one.
    owner->setPosition({-3, 2, 1});
    Quaternion start = Quaternion::euler({0, 30, 0});
    owner->setRotation(start);
    path->setOrientedToPath(true);
    path->setReturnOriginalPos(true);
    path->play(2, [this] { ++calls; });
    ticks(8, 0.25f);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(owner->position(), Vector3(4, 0, 0));
    EXPECT_GT(Quaternion::angle(owner->rotation(), start), 1.0f);
    // One quarter second after arriving the owner still waits at the end; the next tick completes
    // the half second and puts it back.
    ticks(1, 0.25f);
    EXPECT_EQ(owner->position(), Vector3(4, 0, 0));
    ticks(1, 0.25f);
    EXPECT_EQ(owner->position(), Vector3(-3, 2, 1));
    EXPECT_LT(Quaternion::angle(owner->rotation(), start), 0.01f);
}

TEST_F(MotionPathTest, ASecondPlayStopsTheFirstRun) {
    useAnchors(2);
    int first = 0, second = 0;
    path->play(2, [&] { ++first; });
    ticks(2, 0.25f);
    path->play(1, [&] { ++second; });
    // Three seconds are enough for both runs to finish, so a first callback that was merely late
    // would show.
    ticks(12, 0.25f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(MotionPathTest, CopySharesTheAnchorsAndMovesItsOwnObject) {
    useAnchors(3);
    path->setReturnOriginalPos(true);
    auto& other = rt::GameObject::create("Flyer").addComponent<MotionPath>();
    other.copy(*path);
    // Compares the pointers: both paths hold the same list, so editing an anchor through one
    // changes the other.
    EXPECT_EQ(other.anchorPoints(), path->anchorPoints());
    // The copy moves the object it sits on, not the source's owner, and it does not take over the
    // wish to return.
    EXPECT_EQ(other.owner(), &other.transform());
    EXPECT_EQ(other.startAnchorPoint(), (*path->anchorPoints())[0]);
    EXPECT_EQ(other.endAnchorPoint(), (*path->anchorPoints())[1]);
    EXPECT_FALSE(other.returnOriginalPos());
    EXPECT_EQ(other.duration(), path->duration());
}

TEST_F(MotionPathTest, RunsThatCannotStartEndWithoutCallback) {
    rt::LogCapture log;
    path->setOwner(nullptr);
    path->play(1, [this] { ++calls; });
    EXPECT_TRUE(log.contains(rt::LogLevel::Info, ""));
    EXPECT_FALSE(path->playing());

    path->setOwner(owner);
    // One anchor makes no segment, so the run has to report an error and end.
    auto single = std::make_shared<AnchorPointList>(AnchorPointList{std::make_shared<AnchorPoint>()});
    path->setAnchorPoints(single);
    path->play(1, [this] { ++calls; });
    // 70 frames of a sixtieth are about 1.17 seconds, longer than the run would have lasted.
    ticks(70, 1 / 60.0f);
    EXPECT_EQ(calls, 0);
    bool reported = false;
    for (auto& text : log.texts(rt::LogLevel::Error)) reported |= text.find("at least two anchors") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(MotionPathTest, AnchorsAndCurveRoundTripAsFields) {
    useAnchors(3);
    std::string text = rt::toJson(*path);
    auto& loaded = rt::GameObject::create("Loaded").addComponent<MotionPath>();
    rt::fromJsonOverwrite(text, loaded);
    ASSERT_EQ(loaded.anchorPoints()->size(), 3u);
    // The third anchor stands at (8,0,0), and its outgoing handle one unit ahead and up.
    EXPECT_EQ((*loaded.anchorPoints())[2]->controlPoint1, Vector3(9, 1, 0));
    EXPECT_EQ(loaded.curve(), path->curve());
    // A null entry in the list is refused while loading, before any run could meet it.
    EXPECT_THROW(rt::fromJsonOverwrite(R"({"_anchorPoints":[null]})", loaded), rt::DocumentError);
}

TEST(MotionPathCurve, TangentOfCoincidentPointsIsZero) {
    MotionPath::Points same{Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(1, 2, 3)};
    // Coincident points have a derivative of zero length, which cannot be scaled to a unit vector;
    // the result must be zero and not NaN.
    EXPECT_EQ(MotionPath::getTangent(same, 0.4f), Vector3::zero());
    // Evenly spaced points make the curve run at constant speed, so t = 0.5 gives z = 1.5. The
    // derivative is 3 along z, and the tangent comes back scaled to length 1.
    MotionPath::Points line{Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, 2), Vector3(0, 0, 3)};
    expectNear(MotionPath::getPoint(line, 0.5f), Vector3(0, 0, 1.5f));
    expectNear(MotionPath::getTangent(line, 0.5f), Vector3(0, 0, 1));
    // Along +z the 3D orientation is the identity (forward +z, up +y).
    EXPECT_LT(Quaternion::angle(MotionPath::getOrientation3D(line, 0.5f), Quaternion::identity()), 0.01f);
}

} // namespace

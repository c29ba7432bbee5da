/*
 * Builds small scenes in a fixed-step Runtime and checks trigger callbacks, contacts and ray casts
 * against expected values. The trigger tests place bodies, call tick so that the physics step
 * runs, and compare the event strings gathered by Recorder. Ray casts are mostly made with no tick
 * after a change, so they have to see the current transform and mesh by themselves. The shape
 * table calls shapes::overlap directly and needs no runtime. Two tests use seeded random input and
 * compare the results with a plain test of every triangle or every pair.
 */
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shapes.h"
#include "platform/scene/game_object.h"
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace rt;

namespace {

// Records the trigger callbacks its object receives, naming the other body.
struct Recorder : Component {
    std::vector<std::string> events;
    void onTriggerEnter(Collider& other) override { events.push_back("enter " + other.name()); }
    void onTriggerExit(Collider& other) override { events.push_back("exit " + other.name()); }
};

using Strings = std::vector<std::string>;

// Each test gets its own Runtime, created before the body and shut down after it, so references to
// objects and components must not outlive the test.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        Runtime::create({.fixedStep = true});
    }
    void TearDown() override { Runtime::shutdown(); }

    // Builds an object with one collider of type C and a Recorder beside it. The returned pointers
    // do not own anything: they dangle once the object is destroyed or the runtime shuts down.
    template <class C = SphereCollider>
    std::pair<GameObject*, Recorder*> body(const std::string& name, Vector3 pos, bool trigger = false) {
        GameObject& g = GameObject::create(name);
        g.transform().setPosition(pos);
        g.addComponent<C>().isTrigger = trigger;
        return {&g, &g.addComponent<Recorder>()};
    }
    static void tick() { Runtime::current().tick(); }
};

TEST_F(PhysicsTest, TwoBodiesEnteringInOneFrameGiveOneEnterEachWithItsBody) {
    auto [trigger, t] = body<BoxCollider>("gate", {0, 0, 0}, true);
    auto [a, ra] = body("a", {10, 0, 0});
    auto [b, rb] = body("b", {-10, 0, 0});
    tick();
    EXPECT_TRUE(t->events.empty());

    // The default box reaches x = 0.5 and the sphere of radius 0.5 now spans 0 to 1, so they
    // overlap. The two spheres touch each other as well, but neither is a trigger, so they must
    // not report one another.
    a->transform().setPosition({0.5f, 0, 0});
    b->transform().setPosition({-0.5f, 0, 0});
    tick();
    // The comparison covers order as well as content: a's enter has to come before b's, and both
    // within this single step.
    EXPECT_EQ(t->events, (Strings{"enter a", "enter b"}));
    EXPECT_EQ(ra->events, (Strings{"enter gate"}));
    EXPECT_EQ(rb->events, (Strings{"enter gate"}));

    tick();  // still inside: nothing new
    EXPECT_EQ(t->events.size(), 2u);

    a->transform().setPosition({10, 0, 0});
    tick();
    EXPECT_EQ(t->events, (Strings{"enter a", "enter b", "exit a"}));
    EXPECT_EQ(ra->events, (Strings{"enter gate", "exit gate"}));
    EXPECT_EQ(rb->events, (Strings{"enter gate"}));
}

TEST_F(PhysicsTest, SolidPairsSameObjectAndIgnoredLayersReportNothing) {
    auto [s1, r1] = body("s1", {0, 0, 0});
    auto [s2, r2] = body("s2", {0.2f, 0, 0});
    // The trigger overlaps the sphere on its own object, and that pair must stay silent. It also
    // overlaps s2, so only the ignored layers keep s2 quiet in the first tick.
    s1->addComponent<BoxCollider>().isTrigger = true;  // same object as s1's sphere
    s1->setLayer(10);
    s2->setLayer(12);
    Physics::ignoreLayerCollision(10, 12);
    tick();
    EXPECT_TRUE(r1->events.empty());
    EXPECT_TRUE(r2->events.empty());

    // Passing false lifts the ignore. The colliders have not moved, so the step has to reconsider
    // a pair whose layer rule alone changed.
    Physics::ignoreLayerCollision(10, 12, false);
    tick();
    EXPECT_EQ(r2->events, (Strings{"enter s1"}));  // the box trigger meets s2
    // The layers are given in the opposite order here, which must mean the same pair. A contact
    // already under way ends with an exit on the next step.
    Physics::ignoreLayerCollision(12, 10);
    tick();
    EXPECT_EQ(r2->events, (Strings{"enter s1", "exit s1"}));
}

enum class Leave { DisableCollider, DeactivateObject, DestroyObject, DestroyCollider };

struct LeaveCase {
    Leave how;
    // Whether the body's own Recorder gets the exit. A disabled collider leaves its object active,
    // so it does; a deactivated object gets no callback. The test reads this only for those two
    // ways.
    bool bodyHearsExit;
};

class PhysicsLeaveTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PhysicsLeaveTest, ExitIsDeliveredAtOnceWhenAColliderLeaves) {
    auto [trigger, t] = body<BoxCollider>("gate", {0, 0, 0}, true);
    auto [a, ra] = body("a", {0, 0, 0});
    tick();
    ASSERT_EQ(t->events, (Strings{"enter a"}));
    // The pointer is taken while the object is whole, because the switch may destroy the object or
    // this collider.
    auto* sphere = a->getComponent<SphereCollider>();
    switch (GetParam().how) {
    case Leave::DisableCollider: sphere->setEnabled(false); break;
    case Leave::DeactivateObject: a->setActive(false); break;
    case Leave::DestroyObject: destroyImmediate(*a); break;
    case Leave::DestroyCollider: destroyImmediate(*sphere); break;
    }
    // There is no tick between the switch and this check, so the gate's exit has to be delivered
    // from inside the disable, deactivate or destroy call itself.
    EXPECT_EQ(t->events, (Strings{"enter a", "exit a"}));
    EXPECT_EQ(Physics::world().contactCount(), 0);
    // After DestroyObject, ra points to a destroyed component and must not be read. Only the two
    // ways that can be undone go on to the body's events and the return.
    if (GetParam().how == Leave::DisableCollider || GetParam().how == Leave::DeactivateObject) {
        EXPECT_EQ(ra->events, GetParam().bodyHearsExit ? (Strings{"enter gate", "exit gate"}) : (Strings{"enter gate"}));
        tick();
        EXPECT_EQ(t->events.size(), 2u);  // stays out while off
        if (GetParam().how == Leave::DisableCollider) sphere->setEnabled(true);
        else a->setActive(true);
        tick();
        // The old contact was dropped when the collider left, so coming back counts as a fresh
        // enter on the next step.
        EXPECT_EQ(t->events, (Strings{"enter a", "exit a", "enter a"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PhysicsLeaveTest,
                         ::testing::Values(LeaveCase{Leave::DisableCollider, true}, LeaveCase{Leave::DeactivateObject, false},
                                           LeaveCase{Leave::DestroyObject, false}, LeaveCase{Leave::DestroyCollider, false}));

// Disabling the trigger from inside its enter callback (a turn trigger that fires once).
struct FireOnce : Component {
    int enters = 0, exits = 0;
    void onTriggerEnter(Collider&) override {
        ++enters;
        // Switching the collider off ends its contact at once, so onTriggerExit runs while this
        // enter callback is still on the stack. Code that walks the contacts has to cope with
        // that.
        getComponent<Collider>()->setEnabled(false);
    }
    void onTriggerExit(Collider&) override { ++exits; }
};

TEST_F(PhysicsTest, TriggerDisabledInsideItsEnterFiresOnceAndDeliversExit) {
    GameObject& gate = GameObject::create("turn");
    gate.addComponent<BoxCollider>().isTrigger = true;
    auto& once = gate.addComponent<FireOnce>();
    auto [a, ra] = body("a", {0, 0, 0});
    auto [b, rb] = body("b", {0.1f, 0, 0});
    tick();
    // The second step shows that the disabled trigger stays quiet: both counts must still be 1.
    tick();
    EXPECT_EQ(once.enters, 1);
    EXPECT_EQ(once.exits, 1);
    // The body hears both halves in the right order even though the trigger went off in the middle
    // of delivering this pair.
    EXPECT_EQ(ra->events, (Strings{"enter turn", "exit turn"}));
    EXPECT_TRUE(rb->events.empty());  // the trigger was off before b's pair came up
}

TEST_F(PhysicsTest, FailingCallbackIsLoggedAndOthersStillHear) {
    struct Thrower : Component {
        // The exception must be caught around this one callback; if it escaped the step, the
        // Recorder added after this component would hear nothing.
        void onTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
    };
    GameObject& gate = GameObject::create("gate");
    gate.addComponent<BoxCollider>().isTrigger = true;
    gate.addComponent<Thrower>();
    auto& after = gate.addComponent<Recorder>();
    body("a", {0, 0, 0});
    // The capture has to exist before the tick that logs the error.
    LogCapture capture;
    tick();
    EXPECT_EQ(after.events, (Strings{"enter a"}));
    auto errors = capture.texts(LogLevel::Error);
    // This is an ASSERT because errors[0] is read next, which is invalid on an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Thrower::onTriggerEnter] boom"), std::string::npos) << errors[0];
}

// Overlap of two world shapes, as the trigger step tests them.
struct OverlapCase {
    // Printed with a failed check, since the table loop would otherwise not show which row went
    // wrong.
    const char* name;
    shapes::Shape a, b;
    bool overlaps;
};

shapes::Shape sphere(Vector3 c, float r) {
    shapes::Shape s;
    s.kind = shapes::Shape::Kind::Sphere;
    s.sphere = {c, r};
    return s;
}
// a and b are the ends of the inner segment, not the tips. With ends at y = -1 and 1 and radius
// 0.5 the capsule reaches y = 1.5, so a sphere of radius 0.5 at y = 2.1, whose lowest point is
// 1.6, misses it.
shapes::Shape capsule(Vector3 a, Vector3 b, float r) {
    shapes::Shape s;
    s.kind = shapes::Shape::Kind::Capsule;
    s.capsule = {a, b, r};
    return s;
}
// half holds half sizes measured along the box's own axes, and q turns the three world axes into
// those. They stay unit length and at right angles as long as q is a unit rotation.
shapes::Shape box(Vector3 c, Vector3 half, Quaternion q = Quaternion::identity()) {
    shapes::Shape s;
    s.kind = shapes::Shape::Kind::Box;
    s.box.center = c;
    s.box.half = half;
    s.box.axis[0] = q * Vector3::right();
    s.box.axis[1] = q * Vector3::up();
    s.box.axis[2] = q * Vector3::forward();
    return s;
}

TEST(PhysicsShapes, OverlapTable) {
    // Turned by 45 degrees, a box of half size 1 reaches about 1.414 along x instead of 1. That is
    // why a sphere starting at 1.35 and a box starting at 1.4 both count as overlapping it.
    Quaternion y45 = Quaternion::euler(0, 45, 0);
    // Many rows sit close to the limit. The sphere at (1.6, 1.6) is 0.6 from the corner on both
    // axes, about 0.849 away and within its radius 0.9; at 1.7 the gap is about 0.99 and it
    // misses. The capsule past the box edge is about 0.424 away with radius 0.4.
    const OverlapCase cases[] = {
        {"spheres touching", sphere({0, 0, 0}, 1), sphere({1.9f, 0, 0}, 1), true},
        {"spheres apart", sphere({0, 0, 0}, 1), sphere({2.1f, 0, 0}, 1), false},
        {"sphere near box corner", sphere({1.6f, 1.6f, 0}, 0.9f), box({0, 0, 0}, {1, 1, 1}), true},
        {"sphere off box corner", sphere({1.7f, 1.7f, 0}, 0.9f), box({0, 0, 0}, {1, 1, 1}), false},
        {"sphere by rotated box", sphere({1.6f, 0, 0}, 0.25f), box({0, 0, 0}, {1, 1, 1}, y45), true},
        {"sphere by capsule side", sphere({0.9f, 0, 0}, 0.5f), capsule({0, -1, 0}, {0, 1, 0}, 0.5f), true},
        {"sphere above capsule", sphere({0, 2.1f, 0}, 0.5f), capsule({0, -1, 0}, {0, 1, 0}, 0.5f), false},
        {"crossed capsules", capsule({-1, 0, 0}, {1, 0, 0}, 0.2f), capsule({0, -1, 0.3f}, {0, 1, 0.3f}, 0.2f), true},
        {"parallel capsules apart", capsule({-1, 0, 0}, {1, 0, 0}, 0.2f), capsule({-1, 0.5f, 0}, {1, 0.5f, 0}, 0.2f), false},
        {"capsule through box", capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), box({0, 0, 0}, {1, 1, 1}), true},
        {"capsule past box edge", capsule({-5, 1.3f, 1.3f}, {5, 1.3f, 1.3f}, 0.4f), box({0, 0, 0}, {1, 1, 1}), false},
        {"boxes overlapping", box({0, 0, 0}, {1, 1, 1}), box({1.9f, 0, 0}, {1, 1, 1}), true},
        // Bounds overlap but the rotated box's corner misses: only the edge axes separate these.
        {"rotated boxes apart", box({0, 0, 0}, {1, 1, 1}, Quaternion::euler(45, 45, 0)),
         box({1.6f, 1.6f, 1.6f}, {0.5f, 0.5f, 0.5f}, Quaternion::euler(0, 0, 45)), false},
        {"rotated box corner in", box({0, 0, 0}, {1, 1, 1}, y45), box({1.9f, 0, 0}, {0.5f, 0.5f, 0.5f}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shapes::overlap(c.a, c.b), c.overlaps) << c.name;
        // The answer must not depend on argument order, although the two shapes may be of
        // different kinds.
        EXPECT_EQ(shapes::overlap(c.b, c.a), c.overlaps) << c.name << " (swapped)";
        // Bounds have to meet whenever the shapes do, or a quick bounds check would throw away a
        // real contact. The reverse is not required, as turned boxes can miss while their bounds
        // overlap.
        if (c.overlaps) {
            EXPECT_TRUE(shapes::boundsOf(c.a).intersects(shapes::boundsOf(c.b))) << c.name;
        }
    }
}

TEST_F(PhysicsTest, RaycastNearestHitHonoursLayerMaskAndTriggers) {
    auto make = [](const char* name, float z, int layer, bool trigger) {
        GameObject& g = GameObject::create(name);
        g.setLayer(layer);
        g.transform().setPosition({0, 0, z});
        g.addComponent<BoxCollider>().isTrigger = trigger;
        return &g;
    };
    // The boxes are created out of distance order, so the nearest hit cannot come from creation
    // order.
    make("far", 20, 13, false);
    make("near", 10, 13, false);
    make("trigger", 5, 15, true);
    make("enemy", 2, 11, false);
    // Distances count from z = -5 to the near face, half a unit before each centre: the enemy at z
    // = 2 gives 1.5 + 5 = 6.5, the trigger 4.5 + 5 = 9.5, and near 9.5 + 5 = 14.5.
    Ray ray({0, 0, -5}, {0, 0, 1});
    struct Case {
        int mask;
        bool triggers;
        const char* expect;
        float distance;
    } cases[] = {
        {Physics::kAllLayers, true, "enemy", 6.5f},
        {LayerMask::getMask(13, 15), true, "trigger", 9.5f},
        {LayerMask::getMask(13, 15), false, "near", 14.5f},
        {LayerMask::getMask(13), true, "near", 14.5f},
        {LayerMask::getMask(12), true, nullptr, 0},
    };
    for (auto& c : cases) {
        RaycastHit hit;
        bool got = Physics::raycast(ray, 1000, c.mask, hit, c.triggers);
        ASSERT_EQ(got, c.expect != nullptr) << c.mask;
        // Without a hit there is no collider to look at, so the remaining checks are skipped.
        if (!got) continue;
        EXPECT_EQ(hit.collider->name(), c.expect);
        EXPECT_FLOAT_EQ(hit.distance, c.distance);
        EXPECT_EQ(hit.normal, Vector3::back());
        EXPECT_NEAR(hit.point.z, -5 + c.distance, 1e-5f);
    }
    RaycastHit hit;
    // The nearest face is 6.5 away, so a limit of 6 must find nothing.
    EXPECT_FALSE(Physics::raycast(ray, 6.0f, Physics::kAllLayers, hit));  // max distance stops short
    auto all = Physics::raycastAll(ray, 1000, LayerMask::getMask(13));
    ASSERT_EQ(all.size(), 2u);
    // Results come back sorted by distance: "far" was created first but is listed second.
    EXPECT_EQ(all[0].collider->name(), "near");
    EXPECT_EQ(all[1].collider->name(), "far");
    // Layers are bits of an int mask, so 31 is the highest; 32 is refused rather than shifted out
    // of range.
    EXPECT_THROW(LayerMask::getMask(32), std::invalid_argument);
}

TEST_F(PhysicsTest, RotatedScaledBoxSphereAndCapsuleRays) {
    GameObject& g = GameObject::create("box");
    g.transform().setPosition({0, 0, 10});
    g.transform().setRotation(Quaternion::euler(0, 90, 0));  // local x now runs along world -z
    g.transform().setLocalScale({4, 1, 1});
    auto& boxc = g.addComponent<BoxCollider>();
    // The centre is in local units and gets scaled too: 0.25 x 4 = 1, which puts the box centre at
    // z = 9. Its length of 4 then runs from z = 7 to z = 11, so the first ray hits after 7.
    boxc.center = {0.25f, 0, 0};  // shifted 1 world unit toward -z
    RaycastHit hit;
    ASSERT_TRUE(boxc.raycast(Ray({0, 0, 0}, {0, 0, 1}), 100, hit));
    EXPECT_NEAR(hit.distance, 10 - 1 - 2, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-5f);
    // This ray comes in across the short side: half the width is 0.5, so from x = 5 it travels
    // 4.5.
    ASSERT_TRUE(boxc.raycast(Ray({5, 0, 9}, {-1, 0, 0}), 100, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, 1, 1e-5f);
    EXPECT_FALSE(boxc.raycast(Ray({0, 0, 9}, {0, 0, 1}), 100, hit));  // starts inside
    Bounds b = boxc.bounds();
    EXPECT_NEAR(b.size().z, 4, 1e-4f);
    EXPECT_NEAR(b.center.z, 9, 1e-4f);

    GameObject& s = GameObject::create("sphere");
    s.transform().setLocalScale({1, 3, 1});
    auto& sc = s.addComponent<SphereCollider>();  // radius 0.5 x largest scale 3
    // The uneven scale does not make an ellipsoid. The radius is 1.5 in every direction, so the
    // surface is met at x = -1.5, 8.5 from the start.
    ASSERT_TRUE(sc.raycast(Ray({-10, 0, 0}, {1, 0, 0}), 100, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);

    GameObject& c = GameObject::create("capsule");
    c.transform().setPosition({0, 0, -10});
    auto& cc = c.addComponent<CapsuleCollider>();
    // Direction 2 lays the capsule along z. The height of 4 includes the caps, so around z = -10
    // it spans -12 to -8, with the straight part from -11.5 to -8.5.
    cc.direction = 2;
    cc.height = 4;
    cc.radius = 0.5f;
    ASSERT_TRUE(cc.raycast(Ray({0, 0, -20}, {0, 0, 1}), 100, hit));  // along the axis: cap tip
    EXPECT_NEAR(hit.distance, 8, 1e-4f);
    ASSERT_TRUE(cc.raycast(Ray({0, 5, -11}, {0, -1, 0}), 100, hit));  // the body side
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    EXPECT_FALSE(cc.raycast(Ray({0, 5, -7.9f}, {0, -1, 0}), 100, hit));  // just past the cap
    cc.setEnabled(false);
    // The same ray hit before: a disabled collider refuses even a direct raycast call.
    EXPECT_FALSE(cc.raycast(Ray({0, 0, -20}, {0, 0, 1}), 100, hit));
}

TEST_F(PhysicsTest, MeshColliderHitsATriangle) {
    GameObject& g = GameObject::create("tri");
    g.setLayer(13);
    g.transform().setPosition({0, 1, 0});
    g.transform().setLocalScale({2, 2, 2});
    auto& mc = g.addComponent<MeshCollider>();
    // The scale of 2 and the lift of 1 put the triangle at y = 1 with corners 2 units out along x
    // and z. A ray from y = 11 therefore travels 10, and x + z = 1 is well inside.
    mc.setMesh(CollisionMesh{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Ray({0.5f, 11, 0.5f}, {0, -1, 0}), 1000, LayerMask::getMask(13), hit));
    EXPECT_EQ(hit.collider, &mc);
    EXPECT_EQ(hit.triangleIndex, 0);
    EXPECT_NEAR(hit.distance, 10, 1e-4f);
    EXPECT_NEAR(hit.point.y, 1, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    // The normal is turned to face the ray, so from below it points down although the winding
    // gives an upward one.
    ASSERT_TRUE(mc.raycast(Ray({0.5f, -5, 0.5f}, {0, 1, 0}), 1000, hit));  // the back face counts too
    EXPECT_NEAR(hit.normal.y, -1, 1e-5f);
    EXPECT_FALSE(mc.raycast(Ray({1.5f, 11, 1.5f}, {0, -1, 0}), 1000, hit));  // scaled triangle ends at x+z = 2
    // One position allows only index 0, so index 1 is refused.
    EXPECT_THROW(mc.setMesh(CollisionMesh{{{0, 0, 0}}, {0, 0, 1}}), std::invalid_argument);
    mc.clearMesh();
    EXPECT_FALSE(mc.raycast(Ray({0.5f, 11, 0.5f}, {0, -1, 0}), 1000, hit));
}

// World shapes are kept from step to step: every input of one must still reach
// the next step, whether it changes on the collider, its transform or a parent.
struct ShapeChange {
    const char* name;
    // With reach true it makes the gate long or near enough to touch the body; with false it takes
    // that back.
    std::function<void(GameObject& holder, BoxCollider& gate, bool reach)> apply;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShapeChange. It prints the name instead of raw bytes.
void PrintTo(const ShapeChange& change, std::ostream* os) { *os << change.name; }

class PhysicsShapeChangeTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeChange> {};

TEST_P(PhysicsShapeChangeTest, ContactFollowsTheChange) {
    GameObject& holder = GameObject::create("holder");
    GameObject& gateObject = GameObject::create("gate");
    gateObject.transform().setParent(&holder.transform());
    auto& gate = gateObject.addComponent<BoxCollider>();
    gate.isTrigger = true;
    auto [a, ra] = body("a", {3, 0, 0});  // radius 0.5: a box has to reach x = 2.5
    tick();
    ASSERT_TRUE(ra->events.empty());
    // Every variant has to bring the gate past x = 2.5. A size or parent scale of 6 reaches 3, a
    // shift of 2.2 reaches 2.2 + 0.5 = 2.7, and the turned box with half length 3 reaches 3.
    GetParam().apply(holder, gate, true);
    tick();
    EXPECT_EQ(ra->events, (Strings{"enter gate"}));
    RaycastHit hit;
    EXPECT_TRUE(Physics::raycast(Ray({2.55f, 10, 0}, {0, -1, 0}), 100, Physics::kAllLayers, hit));
    GetParam().apply(holder, gate, false);
    tick();
    EXPECT_EQ(ra->events, (Strings{"enter gate", "exit gate"}));
    // The sphere at x = 3 starts at 2.5 and also lies under this ray, so a hit is allowed as long
    // as it is not the gate.
    EXPECT_FALSE(Physics::raycast(Ray({2.55f, 10, 0}, {0, -1, 0}), 100, Physics::kAllLayers, hit) &&
                 hit.collider == &gate);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PhysicsShapeChangeTest,
    ::testing::Values(
        ShapeChange{"Size", [](GameObject&, BoxCollider& g, bool r) { g.size = r ? Vector3(6, 1, 1) : Vector3::one(); }},
        ShapeChange{"Center", [](GameObject&, BoxCollider& g, bool r) { g.center = r ? Vector3(2.2f, 0, 0) : Vector3(); }},
        ShapeChange{"OwnPosition",
                    [](GameObject&, BoxCollider& g, bool r) { g.transform().setLocalPosition(r ? Vector3(2.2f, 0, 0) : Vector3()); }},
        ShapeChange{"ParentPosition",
                    [](GameObject& h, BoxCollider&, bool r) { h.transform().setPosition(r ? Vector3(2.2f, 0, 0) : Vector3()); }},
        ShapeChange{"ParentScale",
                    [](GameObject& h, BoxCollider&, bool r) { h.transform().setLocalScale(r ? Vector3(6, 1, 1) : Vector3::one()); }},
        ShapeChange{"ParentRotation",
                    [](GameObject& h, BoxCollider& g, bool r) {
                        // Both calls set the same size, so on the way back the parent's rotation
                        // is the only thing that changes.
                        g.size = {1, 1, 6};
                        h.transform().setRotation(Quaternion::euler(0, r ? 90.0f : 0.0f, 0));
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Ray casts against a mesh follow its transform and a new mesh at once.
TEST_F(PhysicsTest, MeshColliderRaysFollowMovesAndNewMeshes) {
    GameObject& g = GameObject::create("ground");
    auto& mc = g.addComponent<MeshCollider>();
    mc.setMesh(CollisionMesh{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}});
    RaycastHit hit;
    Ray down({0.2f, 10, 0.2f}, {0, -1, 0});
    ASSERT_TRUE(Physics::raycast(down, 100, Physics::kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-5f);
    // No tick follows the move, so the cast itself has to pick up the new transform.
    g.transform().setPosition({0, 2, 0});
    ASSERT_TRUE(Physics::raycast(down, 100, Physics::kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 2, 1e-5f);
    // The new vertices lie at y = 1 and the object at y = 2, so hit and bounds must both give 3. A
    // stale mesh would give 2.
    mc.setMesh(CollisionMesh{{{0, 1, 0}, {0, 1, 1}, {1, 1, 0}}, {0, 1, 2}});
    ASSERT_TRUE(Physics::raycast(down, 100, Physics::kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 3, 1e-5f);
    EXPECT_NEAR(mc.bounds().center.y, 3, 1e-5f);
    mc.clearMesh();
    EXPECT_FALSE(Physics::raycast(down, 100, Physics::kAllLayers, hit));
}

// The same mesh given again (a jelly's shape at every level) shares the tree
// already built; a mesh that differs in one bit of one value gets its own.
TEST_F(PhysicsTest, MeshCollidersGivenTheSameMeshShareOneTree) {
    const CollisionMesh mesh{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}};
    auto& a = GameObject::create("a").addComponent<MeshCollider>();
    auto& b = GameObject::create("b").addComponent<MeshCollider>();
    a.setMesh(mesh);
    b.setMesh(mesh);
    EXPECT_EQ(a.sharedMesh(), b.sharedMesh());
    CollisionMesh other = mesh;
    // -0.0f equals 0.0f under ==, so a comparison by value would wrongly share the tree; only the
    // bits differ.
    other.positions[0].x = -0.0f;
    b.setMesh(other);
    EXPECT_NE(a.sharedMesh(), b.sharedMesh());
    // Three positions allow indices 0 to 2. The bad index has to be caught although the positions
    // match a mesh that already has a tree.
    EXPECT_THROW(b.setMesh(CollisionMesh{mesh.positions, {0, 1, 3}}), std::invalid_argument);
}

// A bumpy height field of many triangles: the tree must find the same nearest
// hit as testing every triangle.
TEST_F(PhysicsTest, MeshBvhMatchesBruteForceOnManyTriangles) {
    // 81 x 81 vertices and two triangles per cell give 12800 triangles.
    const int n = 80;
    CollisionMesh mesh;
    auto height = [](float x, float z) { return std::sin(x * 0.7f) * std::cos(z * 0.5f) * 2.0f; };
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) mesh.positions.push_back({float(x), height(float(x), float(z)), float(z)});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Vertices are stored row by row with n + 1 in a row, so adding n + 1 steps to the
            // same x in the next row.
            uint32_t i = uint32_t(z * (n + 1) + x);
            mesh.indices.insert(mesh.indices.end(), {i, i + uint32_t(n) + 1, i + 1, i + 1, i + uint32_t(n) + 1, i + uint32_t(n) + 2});
        }
    MeshBvh bvh(mesh);
    ASSERT_EQ(bvh.mesh().triangleCount(), 2 * n * n);
    // Guards the point of the test: a tree that never split would also match the brute force
    // result.
    EXPECT_GT(bvh.nodeCount(), 1000);

    GameObject& g = GameObject::create("terrain");
    g.transform().setPosition({-40, 0, -40});
    g.transform().setRotation(Quaternion::euler(0, 30, 0));
    auto& mc = g.addComponent<MeshCollider>();
    mc.setMesh(std::make_shared<const MeshBvh>(bvh));

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-50, 50), dir(-1, 1);
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        // Heights stay within -2 to 2, so rays from y = 10 start above the surface and head down.
        // Some start beyond the edges, which covers misses too.
        Ray ray({pos(rng), 10, pos(rng)}, {dir(rng) * 0.5f, -1, dir(rng) * 0.5f});
        RaycastHit hit;
        bool got = mc.raycast(ray, 1000, hit);
        // Brute force in world space.
        float best = 1e30f;
        const Matrix4x4& m = g.transform().localToWorldMatrix();
        for (int t = 0; t < mesh.triangleCount(); ++t) {
            Vector3 a = m.multiplyPoint3x4(mesh.positions[mesh.indices[t * 3]]);
            Vector3 b = m.multiplyPoint3x4(mesh.positions[mesh.indices[t * 3 + 1]]);
            Vector3 c = m.multiplyPoint3x4(mesh.positions[mesh.indices[t * 3 + 2]]);
            // This is the Möller-Trumbore test: u and v locate the hit within the triangle and d
            // is the distance in units of ray.direction. The sign of det is not checked, so both
            // faces count, as they do in the collider.
            Vector3 e1 = b - a, e2 = c - a, p = Vector3::cross(ray.direction, e2);
            float det = Vector3::dot(e1, p);
            // A determinant near zero means the ray runs parallel to the triangle or the triangle
            // has no area; dividing by it would give meaningless values.
            if (std::fabs(det) < 1e-12f) continue;
            Vector3 s = ray.origin - a;
            float u = Vector3::dot(s, p) / det;
            Vector3 q = Vector3::cross(s, e1);
            float v = Vector3::dot(ray.direction, q) / det, d = Vector3::dot(e2, q) / det;
            if (u >= 0 && v >= 0 && u + v <= 1 && d >= 0) best = std::min(best, d);
        }
        ASSERT_EQ(got, best < 1e30f) << i;
        if (got) {
            ++hits;
            EXPECT_NEAR(hit.distance, best, 1e-3f) << i;
        }
    }
    // Without enough real hits the loop could pass by agreeing on misses alone.
    EXPECT_GT(hits, 50);
}

TEST_F(PhysicsTest, MeshColliderTriggersByItsOrientedBounds) {
    GameObject& gate = GameObject::create("gate");
    gate.transform().setPosition({0, 0, 5});
    gate.transform().setRotation(Quaternion::euler(0, 90, 0));
    auto& mc = gate.addComponent<MeshCollider>();
    mc.isTrigger = true;
    // A thin wall 4 wide along local x, which the rotation turns along world z.
    mc.setMesh(CollisionMesh{{{-2, 0, 0}, {2, 0, 0}, {2, 2, 0}, {-2, 2, 0}}, {0, 1, 2, 0, 2, 3}});
    // The turned wall spans z = 3 to 7 at x = 0. The sphere at z = 2.8 with radius 0.4 reaches 3.2
    // and touches its end; at (1, 1, 5) it is 1 away and clear. If the rotation were ignored, both
    // results would flip.
    auto [a, ra] = body("a", {0, 1, 2.8f});
    a->getComponent<SphereCollider>()->radius = 0.4f;
    tick();
    EXPECT_EQ(ra->events, (Strings{"enter gate"}));
    a->transform().setPosition({1, 1, 5});
    tick();
    EXPECT_EQ(ra->events, (Strings{"enter gate", "exit gate"}));
}

// Most colliders keep still from frame to frame while a few move, change layer
// or stop being triggers: after every step the contacts are exactly the pairs
// a test of every pair finds.
TEST_F(PhysicsTest, ContactsMatchEveryPairTestedWhileAFewChange) {
    // The fixed seed keeps one sequence of numbers, so a failing frame can be reproduced.
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> at(-4, 4);
    std::vector<Collider*> colliders;
    for (int i = 0; i < 30; ++i) {
        GameObject& g = GameObject::create("c" + std::to_string(i));
        g.transform().setPosition({at(rng), at(rng) * 0.25f, at(rng)});
        // Layers cycle through 10, 11 and 12, and since the trigger flag uses the same i % 3, the
        // triggers all start on layer 10. The random changes mix this up later.
        g.setLayer(10 + i % 3);
        Collider* c = i % 2 ? static_cast<Collider*>(&g.addComponent<BoxCollider>())
                            : static_cast<Collider*>(&g.addComponent<SphereCollider>());
        c->isTrigger = i % 3 == 0;
        colliders.push_back(c);
    }
    Physics::ignoreLayerCollision(10, 12);
    PhysicsWorld& world = Runtime::current().system<PhysicsWorld>();
    int contacts = 0;
    for (int frame = 0; frame < 60; ++frame) {
        for (int k = 0; k < 3; ++k) {
            // Three picks out of 30 leave most colliders untouched in a frame, so stored results
            // have to stay right for those. The same one may be picked twice.
            Collider& c = *colliders[size_t(rng() % colliders.size())];
            switch (rng() % 4) {
            case 0: c.gameObject().setLayer(10 + int(rng() % 3)); break;
            case 1: c.isTrigger = !c.isTrigger; break;
            // Takes both 2 and 3, so a move is about as likely as the other two changes together.
            default: c.transform().setPosition({at(rng), at(rng) * 0.25f, at(rng)}); break;
            }
        }
        tick();
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                const Collider& a = *colliders[i];
                const Collider& b = *colliders[j];
                // The rule for a contact written out plainly: at least one trigger, layers not
                // ignored, and shapes that overlap. It runs over all 30 x 29 / 2 = 435 pairs after
                // each step, so stale and missing contacts both show up.
                bool expected = (a.isTrigger || b.isTrigger) && !world.getIgnoreLayerCollision(a.layer(), b.layer()) &&
                                shapes::overlap(a.worldShape(), b.worldShape());
                ASSERT_EQ(world.inContact(a, b), expected) << "frame " << frame << ": " << a.name() << ", " << b.name();
                contacts += expected;
            }
    }
    EXPECT_GT(contacts, 100);  // the pairs do meet
}

} // namespace

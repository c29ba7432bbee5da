/*
 * Checks when component hooks run, when objects are destroyed, and how transforms, scenes, lookups
 * and frame time behave. The test components append "id.hook" to the shared calls list, and
 * comparing the whole list catches an extra call as well as a missing one. Some effects happen
 * inside the call that causes them, such as awake, onEnable and onDisable on a switch; others wait
 * for tick, such as start and a deferred destroy. Clearing calls between steps keeps the two
 * groups apart.
 */
#include "platform/runtime/runtime.h"
#include <gtest/gtest.h>

using namespace rt;

namespace {

std::vector<std::string> calls;

struct Probe : Component {
    std::string id;
    explicit Probe(std::string i = "p") : id(std::move(i)) {}
    void awake() override { calls.push_back(id + ".awake"); }
    void onEnable() override { calls.push_back(id + ".onEnable"); }
    void start() override { calls.push_back(id + ".start"); }
    void update() override { calls.push_back(id + ".update"); }
    void lateUpdate() override { calls.push_back(id + ".lateUpdate"); }
    void onDisable() override { calls.push_back(id + ".onDisable"); }
    void onDestroy() override { calls.push_back(id + ".onDestroy"); }
};

// Spawns a new probe during its first update.
struct Spawner : Component {
    void update() override {
        if (spawned) return;
        spawned = true;
        GameObject::create("child").addComponent<Probe>("late");
    }
    bool spawned = false;
};

// Only one hook of its own: the passes skip the other.
struct UpdateOnly : Component {
    std::string id;
    explicit UpdateOnly(std::string i) : id(std::move(i)) {}
    void update() override { calls.push_back(id + ".update"); }
};
struct LateOnly : Component {
    std::string id;
    explicit LateOnly(std::string i) : id(std::move(i)) {}
    void lateUpdate() override { calls.push_back(id + ".lateUpdate"); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        Runtime::create({.fixedStep = true});
    }
    void TearDown() override { Runtime::shutdown(); }
};

} // namespace

TEST_F(SceneTest, LifecycleOrderAcrossFrames) {
    auto& go = GameObject::create("a");
    go.addComponent<Probe>("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.awake", "a.onEnable"}));
    calls.clear();
    Runtime::current().tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "a.update", "a.lateUpdate"}));
    calls.clear();
    go.setActive(false);
    go.setActive(true);
    // Only marks the object: it still gets update and lateUpdate in the next tick and is taken
    // down at the end. Being switched off and on does not earn it a second start.
    Runtime::current().destroy(go);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.onDisable", "a.onEnable"}));
    calls.clear();
    Runtime::current().tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.update", "a.lateUpdate", "a.onDisable", "a.onDestroy"}));
}

TEST_F(SceneTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    GameObject::create("s").addComponent<Spawner>();
    Runtime::current().tick();
    // Created in the middle of the update pass, the probe is woken at once but gets no start,
    // update or lateUpdate in this frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"late.awake", "late.onEnable"}));
    calls.clear();
    Runtime::current().tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"late.start", "late.update", "late.lateUpdate"}));
}

// The passes visit only components with hooks of their own; creation order
// must hold through destroys (slots compacted) and components added later.
TEST_F(SceneTest, UpdatePassesKeepCreationOrderThroughDestroysAndAdditions) {
    auto& a = GameObject::create("a");
    a.addComponent<UpdateOnly>("u1");
    // Has no hook of its own, so it must neither show up in a pass nor disturb the order.
    a.addComponent<Component>();
    auto& doomed = GameObject::create("doomed");
    doomed.addComponent<LateOnly>("gone");
    auto& b = GameObject::create("b");
    b.addComponent<LateOnly>("l1");
    b.addComponent<UpdateOnly>("u2");
    Runtime::current().tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"u1.update", "u2.update", "gone.lateUpdate", "l1.lateUpdate"}));

    Runtime::current().destroy(doomed);
    Runtime::current().tick();
    a.addComponent<LateOnly>("l2");  // after the compaction, at the end of the order
    GameObject::create("c").addComponent<UpdateOnly>("u3");
    calls.clear();
    Runtime::current().tick();
    // Order follows when a component was added, not the age of its object: l2 sits on a, the
    // oldest object, yet runs after l1 on b.
    EXPECT_EQ(calls, (std::vector<std::string>{"u1.update", "u2.update", "u3.update", "l1.lateUpdate", "l2.lateUpdate"}));
}

TEST_F(SceneTest, InactiveObjectDefersAwakeUntilActivated) {
    auto& parent = GameObject::create("parent");
    parent.setActive(false);
    auto& child = GameObject::create("child");
    // Must come before addComponent: without its inactive parent the child would be active, and
    // the probe would wake at once.
    child.transform().setParent(&parent.transform());
    child.addComponent<Probe>("c");
    EXPECT_TRUE(calls.empty());
    parent.setActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.awake", "c.onEnable"}));
}

TEST_F(SceneTest, ConstructionDefersAwakeUntilTreeIsComplete) {
    auto& rt = Runtime::current();
    rt.beginConstruction();
    auto& root = GameObject::create("root");
    root.addComponent<Probe>("r");
    auto& child = GameObject::create("child");
    child.transform().setParent(&root.transform());
    child.addComponent<Probe>("c");
    // Names the root of the finished tree. endConstruction then wakes it from the parent down, and
    // a component gets both awake and onEnable before the next one.
    rt.deferActivation(root);
    EXPECT_TRUE(calls.empty());
    rt.endConstruction();
    EXPECT_EQ(calls, (std::vector<std::string>{"r.awake", "r.onEnable", "c.awake", "c.onEnable"}));
}

TEST_F(SceneTest, RefsReadEmptyAfterDestroy) {
    auto& go = GameObject::create("x");
    auto& p = go.addComponent<Probe>();
    Ref<GameObject> gref(&go);
    Ref<Probe> pref(&p);
    Runtime::current().destroy(go);
    EXPECT_TRUE(gref);  // deferred to the end of the frame
    // Ends the frame. The component goes with its object, so both refs turn empty.
    Runtime::current().tick();
    EXPECT_FALSE(gref);
    EXPECT_FALSE(pref);
    EXPECT_EQ(pref, nullptr);
}

TEST_F(SceneTest, DestroyImmediateRemovesComponentNow) {
    auto& go = GameObject::create("x");
    auto& p = go.addComponent<Probe>();
    // No tick follows: the component is gone and onDestroy has run when the call returns.
    Runtime::current().destroyImmediate(p);
    EXPECT_EQ(go.getComponent<Probe>(), nullptr);
    EXPECT_EQ(calls.back(), "p.onDestroy");
}

TEST_F(SceneTest, TransformHierarchyAndReparenting) {
    auto& a = GameObject::create("a");
    auto& b = GameObject::create("b");
    a.transform().setPosition({10, 0, 0});
    a.transform().setRotation(Quaternion::euler(0, 90, 0));
    b.transform().setPosition({10, 0, 5});
    // true keeps the world position, so the offset of 5 along world z becomes local x = -5. For c
    // below, false keeps the local values, so (0, 0, 1) ends up at world x = 10 + 1 = 11.
    b.transform().setParent(&a.transform(), true);
    EXPECT_NEAR(b.transform().position().z, 5, 1e-4);
    EXPECT_NEAR(b.transform().localPosition().x, -5, 1e-4);  // +z of the world is -x of a rotated parent
    // Setting the same parent again must not move b, which stays at sibling index 0.
    b.transform().setParent(&a.transform(), true);
    auto& c = GameObject::create("c");
    c.transform().setLocalPosition({0, 0, 1});
    c.transform().setParent(&a.transform(), false);
    EXPECT_NEAR(c.transform().position().x, 11, 1e-4);
    EXPECT_EQ(a.transform().find("c"), &c.transform());
    EXPECT_EQ(b.transform().getSiblingIndex(), 0);
    // c is already below a, so this would close a loop in the hierarchy.
    EXPECT_THROW(a.transform().setParent(&c.transform()), std::logic_error);
    // world <-> local round trip
    Vector3 p{1, 2, 3};
    EXPECT_NEAR((c.transform().inverseTransformPoint(c.transform().transformPoint(p)) - p).magnitude(), 0, 1e-4);
}

TEST_F(SceneTest, PersistentObjectsSurviveSceneUnload) {
    auto& rt = Runtime::current();
    Scene& s = rt.createScene("Level");
    // New objects go into the active scene, so this has to come before keep and gone are created.
    rt.setActiveScene(s);
    auto& keep = GameObject::create("keep");
    auto& gone = GameObject::create("gone");
    rt.dontDestroyOnLoad(keep);
    Ref<GameObject> k(&keep), g(&gone);
    // Between frames the unload is finished on return, so the ref to gone is empty without a tick.
    rt.unloadScene(s);
    EXPECT_TRUE(k);
    EXPECT_FALSE(g);
    EXPECT_EQ(GameObject::find("keep"), &keep);
}

TEST_F(SceneTest, LookupsSkipInactive) {
    auto& a = GameObject::create("a");
    a.addComponent<Probe>("a");
    auto& b = GameObject::create("b");
    b.setTag("Player");
    b.addComponent<Probe>("b");
    EXPECT_EQ(findObjectsOfType<Probe>().size(), 2u);
    b.setActive(false);
    EXPECT_EQ(findObjectsOfType<Probe>().size(), 1u);
    // true includes inactive objects; the plain lookups around it leave b out until it is active
    // again.
    EXPECT_EQ(findObjectsOfType<Probe>(true).size(), 2u);
    EXPECT_EQ(GameObject::findWithTag("Player"), nullptr);
    b.setActive(true);
    EXPECT_EQ(GameObject::findWithTag("Player"), &b);
}

TEST_F(SceneTest, TimeIsFixedAndCapped) {
    auto& rt = Runtime::current();
    rt.tick();
    EXPECT_FLOAT_EQ(rt.deltaTime(), 1.0f / 60.0f);
    rt.setTimeScale(0.5f);
    // Asks for 2 s, but the step is capped at 1/3 s. The time scale applies after the cap: 1/3 *
    // 0.5 = 1/6.
    rt.tick(2.0f);
    EXPECT_FLOAT_EQ(rt.unscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(rt.deltaTime(), 1.0f / 6.0f);
    EXPECT_EQ(rt.frameCount(), 2);
}

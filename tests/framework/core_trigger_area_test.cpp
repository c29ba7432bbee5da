/*
 * Drives a trigger area through physics: balls are placed inside or outside box volumes, frames
 * are ticked, and the enter and exit events are compared with what listeners wrote down. The
 * fixture starts a new runtime per test with an Area object under a Parent. Area already has a
 * 2-unit trigger box but no TriggerArea, so a test adds that itself after setting up its
 * listeners.
 */
#include <gtest/gtest.h>

#include "framework/core/listener_helpers.h"
#include "framework/core/trigger_area.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"

using namespace TolvarLib;

namespace {

// A line at that level containing the text (callback failures carry a prefix).
bool logged(const rt::LogCapture& log, rt::LogLevel level, const std::string& part) {
    for (const std::string& t : log.texts(level))
        if (t.find(part) != std::string::npos) return true;
    return false;
}

using Strings = std::vector<std::string>;

// Listens on its object for the area's events and notes "enter ball".
struct Listener : rt::Behaviour {
    Strings heard;
    // The names are read in onEnable, so a change made later has no effect until the component is
    // disabled and enabled again.
    std::string enter = TriggerArea::DEFAULT_ENTER_EVENT, exit = TriggerArea::DEFAULT_EXIT_EVENT;
    void onEnable() override {
        addListener(*this, enter, EventHandler<rt::Collider*>(this, &Listener::onEnter));
        addListener(*this, exit, EventHandler<rt::Collider*>(this, &Listener::onExit));
    }
    void onEnter(rt::Object*, const Event<rt::Collider*>& e) { heard.push_back("enter " + e.data()->name()); }
    void onExit(rt::Object*, const Event<rt::Collider*>& e) { heard.push_back("exit " + e.data()->name()); }
};

class TriggerAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        parent = &rt::GameObject::create("Parent");
        area = &rt::GameObject::create("Area");
        area->transform().setParent(&parent->transform());
        auto& box = area->addComponent<rt::BoxCollider>();
        box.isTrigger = true;
        // Centred on the area, the box reaches 1 unit along an axis: a ball at x = 0.5 is inside,
        // one at x = 5 is outside.
        box.size = {2, 2, 2};
    }
    void TearDown() override { rt::Runtime::shutdown(); }
    rt::GameObject& ball(const std::string& name, rt::Vector3 at) {
        auto& g = rt::GameObject::create(name);
        g.transform().setPosition(at);
        g.addComponent<rt::SphereCollider>().radius = 0.25f;
        return g;
    }
    static void tick() { rt::Runtime::current().tick(); }

    rt::GameObject* parent = nullptr;
    rt::GameObject* area = nullptr;
};

TEST_F(TriggerAreaTest, PropagatesEnterAndExitToTheNearestListenerAbove) {
    auto& listener = parent->addComponent<Listener>();
    auto& elsewhere = rt::GameObject::create("Elsewhere").addComponent<Listener>();
    area->addComponent<TriggerArea>();
    auto& a = ball("a", {5, 0, 0});
    auto& b = ball("b", {-5, 0, 0});
    // Both balls are outside for this frame, so the next one sees them cross the border.
    tick();
    a.transform().setPosition({0.5f, 0, 0});
    b.transform().setPosition({-0.5f, 0, 0});
    tick();
    a.transform().setPosition({5, 0, 0});
    tick();
    EXPECT_EQ(listener.heard, (Strings{"enter a", "enter b", "exit a"}));
    EXPECT_TRUE(elsewhere.heard.empty());  // not on the way up
}

TEST_F(TriggerAreaTest, GlobalDispatchReachesEveryListenerWithItsOwnNames) {
    auto& one = rt::GameObject::create("One").addComponent<Listener>();
    one.enter = "Pool.In";
    one.exit = "Pool.Out";
    one.setEnabled(false);
    one.setEnabled(true);  // subscribe under the new names
    auto& t = area->addComponent<TriggerArea>();
    t.setEventNames("Pool.In", "Pool.Out");
    // The listener's object is not a parent of the area, so a search upwards would not find it.
    t.setUseGlobalDispatch(true);
    auto& a = ball("a", {0, 0, 0});
    tick();
    // No tick follows, so the exit has to be raised within the destroy call, while the ball's name
    // can still be read.
    rt::destroyImmediate(a);
    EXPECT_EQ(one.heard, (Strings{"enter a", "exit a"}));
}

TEST_F(TriggerAreaTest, DesignerVolumeIsUsedEvenWithAnotherOnTheObject) {
    auto& listener = parent->addComponent<Listener>();
    auto& wide = area->addComponent<rt::BoxCollider>();
    wide.isTrigger = true;
    // Reaches 10 units out, so x = 5 lies inside this box but outside the first one, which ends at
    // 1.
    wide.size = {20, 20, 20};
    auto& t = area->addComponent<TriggerArea>();
    t.setTriggerCollider(&wide);
    auto& a = ball("a", {5, 0, 0});  // inside the wide volume only
    tick();
    EXPECT_EQ(t.collider(), &wide);
    EXPECT_EQ(listener.heard, (Strings{"enter a"}));

    // And the object's first volume, when the designer named it, ignores the wide one.
    rt::destroyImmediate(a);
    // Drops the earlier enter and whatever the destroy reported, so the last check sees the new
    // ball alone.
    listener.heard.clear();
    auto& first = *area->getComponent<rt::BoxCollider>();
    t.setTriggerCollider(&first);
    ball("c", {5, 0, 0});
    tick();
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(TriggerAreaTest, MissingVolumeFailsAtStart) {
    auto& bare = rt::GameObject::create("Bare");
    // Opened before the component exists, so an error from adding it or from the first tick is
    // captured.
    rt::LogCapture log;
    bare.addComponent<TriggerArea>();
    tick();
    EXPECT_TRUE(logged(log, rt::LogLevel::Error, "[TriggerArea::Start] TriggerArea MUST have a collider!"));
}

} // namespace

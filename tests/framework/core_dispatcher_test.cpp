/*
 * Tests the event dispatcher with recorder components that subscribe when enabled, unsubscribe
 * when disabled and write their deliveries as text into a list owned by the fixture. A test sets
 * up listeners, dispatches an event and compares the list, which shows who was called, in what
 * order and with what payload. Global sends, sends limited to the sender's object and upward
 * propagation differ in whom they reach. The list is reached through a file-level pointer, so
 * recording needs a running fixture.
 */
#include "framework/core/framework_events.h"
#include "framework/core/listener_helpers.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TolvarLib;

namespace {

std::vector<std::string>* gCalls = nullptr;

// Records "<id>:<payload>" for each delivery; subscribes while enabled.
struct Recorder : rt::Behaviour {
    std::string id = "r";
    std::string eventName = "E";
    rt::Object* lastSender = nullptr;
    std::function<void(Recorder&)> onCall;

    EventHandler<int> handler() { return {this, &Recorder::onEvent}; }
    // Both callbacks read `eventName` when they run, so changing it on an enabled recorder would
    // make the later removal look under the wrong name and leave the old subscription in place.
    void onEnable() override { addListener(*this, eventName, handler()); }
    void onDisable() override { removeListener(*this, eventName, handler()); }
    void onEvent(rt::Object* sender, const Event<int>& e) {
        lastSender = sender;
        gCalls->push_back(id + ":" + std::to_string(e.data()));
        if (onCall) onCall(*this);
    }
};

void freeHandler(rt::Object*, const Event<int>& e) { gCalls->push_back("free:" + std::to_string(e.data())); }

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        gCalls = &calls;
    }
    void TearDown() override {
        rt::Runtime::shutdown();
        gCalls = nullptr;
    }
    Dispatcher& bus() { return *Dispatcher::instance(); }
    Recorder& recorder(const std::string& id, rt::GameObject* on = nullptr, const std::string& name = "E") {
        rt::GameObject& go = on ? *on : rt::GameObject::create(id);
        go.setActive(false);  // subscribe only once configured
        auto& r = go.addComponent<Recorder>();
        r.id = id;
        // `onEnable` reads this, so it has to be set before activation; a recorder meant for
        // another name would otherwise subscribe under the default "E".
        r.eventName = name;
        go.setActive(true);
        return r;
    }
    void send(int value = 1, const std::string& name = "E") { bus().dispatch(nullptr, Event<int>(name, value)); }
    std::vector<std::string> calls;
};

TEST_F(DispatcherTest, HandlersBuiltAnewFromSameObjectAndMethodAreEqual) {
    auto& a = recorder("a");
    auto& b = recorder("b");
    EXPECT_TRUE(a.handler() == a.handler());
    EXPECT_FALSE(a.handler() == b.handler());
    EXPECT_TRUE(EventHandler<int>(&freeHandler) == EventHandler<int>(&freeHandler));
    // Equality of wrapped callables follows the handler made by `fromCallable`: a copy equals its
    // source, while wrapping a second lambda with the same text gives a different handler. Code
    // that wants to remove such a listener must keep the handler.
    auto lambda = EventHandler<int>::fromCallable([](rt::Object*, const Event<int>&) {});
    auto copy = lambda;
    EXPECT_TRUE(lambda == copy);
    EXPECT_FALSE(lambda == EventHandler<int>::fromCallable([](rt::Object*, const Event<int>&) {}));

    // Removing takes away the last occurrence of the whole list.
    EventHandler<int> h = a.handler() + b.handler() + a.handler();
    // a+b+a less a gives a+b. Taking the first match instead would give b+a, so the comparison
    // also checks the order.
    h -= a.handler();
    EXPECT_TRUE(h == a.handler() + b.handler());
    h -= EventHandler<int>(&freeHandler);  // not contained: unchanged
    EXPECT_EQ(h.invocationCount(), 2u);
    h -= a.handler() + b.handler();
    EXPECT_TRUE(h.empty());
}

TEST_F(DispatcherTest, EnableDisableCyclesLeaveExactlyOneCopy) {
    auto& r = recorder("r");
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Without the removal in `onDisable` the second round would count 2 here. Once disabled,
        // the name has no listeners left, so no empty entry stays behind.
        EXPECT_EQ(bus().handlerOf<int>("E", &r.gameObject()).invocationCount(), 1u);
        r.setEnabled(false);
        EXPECT_FALSE(bus().hasListeners("E"));
        r.setEnabled(true);
    }
    send(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"r:7"}));
}

TEST_F(DispatcherTest, SameHandlerTwiceRunsTwiceAndRemovingOnceLeavesOne) {
    auto& r = recorder("r");
    addListener(r, "E", r.handler());
    send(1);
    EXPECT_EQ(calls.size(), 2u);
    removeListener(r, "E", r.handler());
    calls.clear();
    send(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"r:2"}));
}

TEST_F(DispatcherTest, ComponentsOnOneObjectShareAnEntryAndLocalDispatchReachesBoth) {
    auto& a = recorder("a");
    auto& b = recorder("b", &a.gameObject());
    auto& other = recorder("other");
    // Three recorders sit on two objects, and the count is of objects, not handlers: `a` and `b`
    // share one entry.
    EXPECT_EQ(bus().listenerCount("E"), 2u);
    // The last argument limits delivery to the object that carries the sender `b`, so `other`
    // hears nothing. The sender arrives as the component itself, whereas propagation passes a
    // transform.
    bus().dispatch(&b, Event<int>("E", 3), true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3", "b:3"}));
    EXPECT_EQ(a.lastSender, &b);
    (void)other;
}

TEST_F(DispatcherTest, GlobalDispatchReachesObjectAndGlobalListenersInInsertionOrder) {
    recorder("first");
    // Added without an object, it gets an entry of its own and keeps its place: object and global
    // listeners are not delivered in separate groups.
    bus().add("E", EventHandler<int>(&freeHandler));
    recorder("last");
    send(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:5", "free:5", "last:5"}));
}

TEST_F(DispatcherTest, FailuresAreGuardedPerListener) {
    rt::LogCapture log;
    auto& failing = recorder("failing");
    failing.onCall = [](Recorder&) { throw std::runtime_error("boom"); };
    // Same listener: the throwing callable stops the free function after it.
    bus().add("E", &failing.gameObject(), EventHandler<int>(&freeHandler));
    // Sits on its own object and therefore in another entry. The guard surrounds one entry's whole
    // handler, so the exception costs "free:1" but not "next:1".
    recorder("next");
    send(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"failing:1", "next:1"}));
    EXPECT_TRUE(log.contains(rt::LogLevel::Error, "boom"));
}

TEST_F(DispatcherTest, SnapshotSkipsRemovedListenersAndIgnoresNewOnes) {
    rt::LogCapture log;
    auto& first = recorder("first");
    auto& removed = recorder("removed");
    auto& combined = recorder("combined");
    rt::GameObject& late = rt::GameObject::create("late");
    // Runs in the middle of the dispatch. The set of entries is fixed when the dispatch starts,
    // but an entry's handler is looked up when its turn comes, which is why the removal and the
    // addition to `combined` still take effect and `late` gets nothing.
    first.onCall = [&](Recorder&) {
        removed.setEnabled(false);                                          // before its turn
        bus().add("E", &combined.gameObject(), EventHandler<int>(&freeHandler));  // joins combined's turn
        bus().add("E", &late, EventHandler<int>(&freeHandler));             // not in the snapshot
        first.onCall = nullptr;
    };
    send(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:4", "combined:4", "free:4"}));
    EXPECT_EQ(log.texts(rt::LogLevel::Error).size(), 1u);
    EXPECT_EQ(bus().listenerCount("E"), 3u);
}

TEST_F(DispatcherTest, PayloadTypeMismatch) {
    rt::LogCapture log;
    auto& r = recorder("r");
    EventHandler<float> floatHandler = EventHandler<float>::fromCallable([](rt::Object*, const Event<float>&) {});
    // The entry for r's object already holds an int handler. Adding, removing or dispatching
    // locally with float throws to the caller instead of being logged.
    EXPECT_THROW(bus().add("E", &r.gameObject(), floatHandler), TypeMismatchError);
    EXPECT_THROW(bus().remove("E", &r.gameObject(), floatHandler), TypeMismatchError);
    EXPECT_THROW(bus().dispatch(&r, Event<float>("E", 1.f), true), TypeMismatchError);
    bus().add("E", floatHandler);  // a new key of another payload type
    recorder("after");
    // A name may hold entries of different payload types. The global dispatch logs the float entry
    // as an error and goes on, so "after" still gets its 9.
    bus().dispatch(nullptr, Event<int>("E", 9));
    EXPECT_EQ(calls, (std::vector<std::string>{"r:9", "after:9"}));
    ASSERT_EQ(log.texts(rt::LogLevel::Error).size(), 1u);
    EXPECT_NE(log.texts(rt::LogLevel::Error)[0].find("takes Event<float>"), std::string::npos);
}

TEST_F(DispatcherTest, LocalDispatchFailuresReachTheCaller) {
    auto& r = recorder("r");
    r.onCall = [](Recorder&) { throw std::runtime_error("local boom"); };
    // A local dispatch has no guard, so the listener's own exception reaches the caller; a global
    // one would log it.
    EXPECT_THROW(bus().dispatch(&r, Event<int>("E", 1), true), std::runtime_error);
    EXPECT_THROW(bus().dispatch(&r.gameObject(), Event<int>("E", 1), true), NullReferenceError);
    // Nobody listening on the sender's object, or to the name: nothing.
    auto& other = rt::GameObject::create("other").addComponent<rt::Behaviour>();
    EXPECT_NO_THROW(bus().dispatch(&other, Event<int>("E", 1), true));
    EXPECT_NO_THROW(bus().dispatch(&r, Event<int>("nobody", 1), true));
}

TEST_F(DispatcherTest, EmptyStoredHandler) {
    rt::LogCapture log;
    // An empty handler is stored as an entry, not ignored. A global dispatch logs it and moves on
    // to the next entry, but removing from it throws.
    bus().add("E", EventHandler<int>());
    recorder("r");
    send(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"r:2"}));
    EXPECT_TRUE(log.contains(rt::LogLevel::Error,
                             "[Dispatcher::dispatch] Why try to call multicastDeelgate with zero invocation list?"));
    try {
        bus().remove("E", EventHandler<int>(&freeHandler));
        FAIL() << "expected a failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "[Dispatcher::remove<TEventData>] multicastHandler is null, cannot operate subtutive operation.");
    }
}

TEST_F(DispatcherTest, RemovingWhatIsNotThereChangesNothing) {
    auto& r = recorder("r");
    rt::LogCapture log;
    bus().remove("nobody", EventHandler<int>(&freeHandler));
    bus().remove("E", EventHandler<int>(&freeHandler));                      // listener without entry
    bus().remove("E", &r.gameObject(), EventHandler<int>(&freeHandler));     // handler never added
    EXPECT_EQ(bus().handlerOf<int>("E", &r.gameObject()), r.handler());
    send(1);
    EXPECT_EQ(calls.size(), 1u);
    bus().dispatch(nullptr, Event<int>("nobody", 1));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DispatcherTest, PropagateReachesOnlyTheNearestListener) {
    auto& grandparent = rt::GameObject::create("grandparent");
    auto& parent = rt::GameObject::create("parent");
    auto& child = rt::GameObject::create("child");
    parent.transform().setParent(&grandparent.transform());
    child.transform().setParent(&parent.transform());
    auto& sender = child.addComponent<rt::Behaviour>();
    auto& top = recorder("top", &grandparent);

    // The search climbs from child through parent, which have no listener, to grandparent. The
    // listener is told the transform of the object where the search stopped, not the original
    // sender.
    bus().propagate(&sender, Event<int>("E", 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"top:1"}));
    EXPECT_EQ(top.lastSender, &grandparent.transform());

    calls.clear();
    auto& own = recorder("own", &child);
    propagateEvent(sender, Event<int>("E", 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"own:2"}));
    EXPECT_EQ(own.lastSender, &child.transform());

    rt::LogCapture log;
    bus().propagate(&child, Event<int>("E", 3));  // not a component: logged by the guard
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(log.texts(rt::LogLevel::Error).size(), 1u);
}

TEST_F(DispatcherTest, HelpersDoNothingOnceTheDispatcherIsGone) {
    auto& r = recorder("r");
    // After this `instance()` returns null and makes no replacement. The helpers have to cope with
    // that, also in `setEnabled(false)`: it runs `onDisable`, and so `removeListener`, with no
    // dispatcher left.
    rt::destroyImmediate(Dispatcher::instance()->gameObject());
    rt::LogCapture log;
    EXPECT_EQ(Dispatcher::instance(), nullptr);
    addListener(r, "E", r.handler());
    dispatchEvent(r, Event<int>("E", 1));
    r.setEnabled(false);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.lines().empty());
}

// Uses no fixture, as events are plain values that need no runtime. `EventName` can be read
// without building an event, and `toString` gives the payload's type, not its value.
TEST(FrameworkEvents, NamesPayloadsAndTextForm) {
    GenericEvents::LevelCompleteEvent complete(4);
    EXPECT_EQ(complete.eventName(), "LevelCompleteEvent");
    EXPECT_EQ(GenericEvents::LevelCompleteEvent::EventName, "LevelCompleteEvent");
    EXPECT_EQ(complete.data(), 4);
    EXPECT_EQ(GenericEvents::LoadCompleteEvent().data(), 0);
    EXPECT_EQ(AdEvents::VideoRewarded().eventName(), "VideoRewarded");
    EXPECT_EQ(GenericEvents::LanguageChanged("de").data(), "de");
    EXPECT_EQ(SocialEvents::GameServiceLogin(true).toString(), "Event with type of data bool");
    EXPECT_EQ(GenericEvents::LevelProgressEvent(0.5f).toString(), "Event with type of data float");
    EXPECT_EQ(Event<std::string>("x", "y").toString(), "Event with type of data string");
}

} // namespace

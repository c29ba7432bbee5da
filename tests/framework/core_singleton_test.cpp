/*
 * Tests two kinds of singleton: one that creates itself on demand and outlives scene changes, and
 * one that belongs to a scene and is looked up but not created. The tests place components in
 * different orders, ask for the instance and compare pointers, log lines and wake counts. The
 * outcome depends on whether a component registered itself on waking or was found by a search, and
 * on whether an earlier instance was destroyed. A new runtime per test keeps instances from
 * carrying over.
 */
#include "framework/core/dispatcher.h"
#include "framework/core/singleton.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include <gtest/gtest.h>
#include <string>

using namespace TolvarLib;

namespace TolvarLib::Testing {
// Counts onAwake calls per instance.
struct Persistent : SingletonDontDestroy<Persistent> {
    int awakeCount = 0;
    void onAwake() override { ++awakeCount; }
};
struct SceneManagerLike : BaseSingleton<SceneManagerLike> {};
} // namespace TolvarLib::Testing

namespace {

using TolvarLib::Testing::Persistent;
using TolvarLib::Testing::SceneManagerLike;

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
    }
    void TearDown() override { rt::Runtime::shutdown(); }
};

// Starting `rfind` at position 0 lets it match at the start and nowhere else, so a prefix later in
// the text does not count.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST_F(SingletonTest, CreatedOnDemandWithItsNameAndLogLine) {
    rt::LogCapture log;
    Persistent* p = Persistent::instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameObject().name(), "(singleton) TolvarLib.Testing.Persistent");
    EXPECT_EQ(p->awakeCount, 1);
    EXPECT_TRUE(p->gameObject().scene().isPersistent());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, rt::LogLevel::Info);
    EXPECT_TRUE(startsWith(log.lines()[0].text,
                           "[Singleton] An instance of 'TolvarLib.Testing.Persistent' is initialized via code. Thread: "));
    // Takes what follows the last space, the thread id, and requires digits throughout, since the
    // value itself can differ from run to run.
    std::string thread = log.lines()[0].text.substr(log.lines()[0].text.rfind(' ') + 1);
    EXPECT_FALSE(thread.empty());
    EXPECT_EQ(thread.find_first_not_of("0123456789"), std::string::npos);

    log.clear();
    EXPECT_EQ(Persistent::instance(), p);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SingletonTest, SurvivesSceneChanges) {
    rt::Scene& first = rt::Runtime::current().createScene("first");
    // Waking moves the object out of `first` into the persistent scene, so unloading `first` does
    // not destroy it. The move does not wake it a second time.
    auto& placed = rt::GameObject::create("placed", &first).addComponent<Persistent>();
    rt::Scene& second = rt::Runtime::current().createScene("second");
    rt::Runtime::current().setActiveScene(second);
    rt::Runtime::current().unloadScene(first);
    EXPECT_EQ(Persistent::instance(), &placed);
    EXPECT_EQ(placed.awakeCount, 1);
}

// Its own creation step replaces registration: found only by the search.
struct Custom : SingletonDontDestroy<Custom> {
    // Skips registration, the check for duplicates and the move to the persistent scene, which the
    // tests below rely on.
    void awake() override {}
};

TEST_F(SingletonTest, FoundBySearchLogsUsing) {
    auto& placed = rt::GameObject::create("placed").addComponent<Custom>();
    rt::LogCapture log;
    EXPECT_EQ(Custom::instance(), &placed);
    EXPECT_EQ(log.texts(rt::LogLevel::Info), std::vector<std::string>{"[Singleton] Using instance already created: placed"});
    EXPECT_FALSE(placed.gameObject().scene().isPersistent());
}

TEST_F(SingletonTest, DuplicateDestroysItsObjectAtOnce) {
    Persistent* p = Persistent::instance();
    rt::LogCapture log;
    rt::Ref<rt::GameObject> duplicate(&rt::GameObject::create("dup"));
    // The component wakes inside `addComponent`, finds an instance registered and destroys its
    // object there and then. The reference returned must therefore not be used; the `Ref` turns
    // false, so it can be tested after the object is gone.
    duplicate->addComponent<Persistent>();
    EXPECT_FALSE(duplicate);  // gone before the end of the frame
    EXPECT_EQ(log.texts(rt::LogLevel::Info),
              std::vector<std::string>{"[SingletonDontDestroy::Awake] 'dup (TolvarLib.Testing.Persistent)' already "
                                       "created! Destroying newly created one"});
    EXPECT_EQ(Persistent::instance(), p);
    EXPECT_EQ(p->awakeCount, 1);

    // Also when the duplicate wakes with its object's activation, among other components.
    rt::Ref<rt::GameObject> later(&rt::GameObject::create("later"));
    later->setActive(false);
    later->addComponent<Persistent>();
    // A second component on the object that the duplicate destroys: activation has to cope with
    // the object vanishing halfway, and so does the next frame.
    later->addComponent<rt::Behaviour>();
    later->setActive(true);
    EXPECT_FALSE(later);
    rt::Runtime::current().tick();
}

// Asks for the instance while waking, before a singleton placed after it has woken.
struct EarlyAsker : rt::Behaviour {
    Persistent* found = nullptr;
    void awake() override { found = Persistent::instance(); }
};

// Found by a search before its own awake (another component asked first), the
// placed singleton still wakes as the instance rather than as its own duplicate.
TEST_F(SingletonTest, FoundBeforeItsAwakeItWakesAsTheInstance) {
    rt::Ref<rt::GameObject> object(&rt::GameObject::create("placed"));
    object->setActive(false);
    // Added first so that it wakes first. Were `placed` to take itself for a duplicate afterwards,
    // it would destroy the object and `ASSERT_TRUE(object)` would stop the test.
    auto& asker = object->addComponent<EarlyAsker>();
    auto& placed = object->addComponent<Persistent>();
    object->setActive(true);
    ASSERT_TRUE(object);
    EXPECT_EQ(asker.found, &placed);
    EXPECT_EQ(placed.awakeCount, 1);
    EXPECT_EQ(Persistent::instance(), &placed);
    EXPECT_TRUE(object->scene().isPersistent());
}

TEST_F(SingletonTest, SecondDispatcherKeepsTheFirstOnesListeners) {
    Dispatcher& bus = *Dispatcher::instance();
    int calls = 0;
    bus.add("E", EventHandler<int>::fromCallable([&](rt::Object*, const Event<int>&) { ++calls; }));
    rt::Scene& other = rt::Runtime::current().createScene("other");
    rt::Ref<rt::GameObject> second(&rt::GameObject::create("second", &other));
    // The duplicate destroys itself and must not replace or empty the first dispatcher, or the
    // subscription made earlier would be lost and the count would stay 0.
    second->addComponent<Dispatcher>();
    EXPECT_FALSE(second);
    ASSERT_EQ(Dispatcher::instance(), &bus);
    bus.dispatch(nullptr, Event<int>("E", 1));
    EXPECT_EQ(calls, 1);
}

TEST_F(SingletonTest, NeverSearchedOrCreatedOnceDestroyed) {
    // Once one has been destroyed, `instance()` gives null within this runtime even though `late`
    // is alive, and the equal object count shows that nothing was created.
    rt::destroyImmediate(rt::GameObject::create("first").addComponent<Custom>().gameObject());
    auto& late = rt::GameObject::create("late").addComponent<Custom>();
    size_t objects = rt::Runtime::current().activeScene().objects().size();
    rt::LogCapture log;
    EXPECT_EQ(Custom::instance(), nullptr);
    EXPECT_EQ(rt::Runtime::current().activeScene().objects().size(), objects);
    EXPECT_TRUE(log.lines().empty());
    (void)late;
}

TEST_F(SingletonTest, SeveralInTheScenesLogTheError) {
    // A derived creation step that replaces the registration lets duplicates live.
    struct Loose : SingletonDontDestroy<Loose> {
        void awake() override {}
    };
    rt::GameObject::create("a").addComponent<Loose>();
    auto& b = rt::GameObject::create("b").addComponent<Loose>();
    rt::LogCapture log;
    // With two found, one is still returned along with the error, so the caller is not left with
    // null.
    EXPECT_NE(Loose::instance(), nullptr);
    auto errors = log.texts(rt::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(startsWith(errors[0], "[Singleton] Something went really wrong  - there should never be more then 1 "
                                      "singletion! Reopening the scene might fix it. Thread: "));
    (void)b;
}

TEST_F(SingletonTest, SceneSingletonIsFoundNeverCreatedAndRefoundAfterASceneChange) {
    rt::Scene& first = rt::Runtime::current().createScene("first");
    {
        rt::LogCapture log;
        EXPECT_EQ(SceneManagerLike::instance(), nullptr);
        EXPECT_EQ(log.texts(rt::LogLevel::Info),
                  std::vector<std::string>{"TolvarLib.Testing.SceneManagerLike singleton object is not instantiated yet."});
        EXPECT_TRUE(first.objects().empty());
    }
    auto& a = rt::GameObject::create("a", &first).addComponent<SceneManagerLike>();
    EXPECT_EQ(SceneManagerLike::instance(), &a);

    rt::Scene& second = rt::Runtime::current().createScene("second");
    rt::Runtime::current().setActiveScene(second);
    rt::Runtime::current().unloadScene(first);
    // Unloading `first` destroyed `a`, yet `b` is found: this kind searches again after a loss,
    // where the other kind gives null from then on.
    auto& b = rt::GameObject::create("b", &second).addComponent<SceneManagerLike>();
    EXPECT_EQ(SceneManagerLike::instance(), &b);

    rt::GameObject::create("extra", &second).addComponent<SceneManagerLike>();
    // Destroying the remembered `b` forces a new search, which now meets `extra` and `again`.
    // Without this the remembered instance would be returned and no error logged.
    rt::destroyImmediate(b.gameObject());
    rt::GameObject::create("again", &second).addComponent<SceneManagerLike>();
    rt::LogCapture log;
    SceneManagerLike::instance();
    auto errors = log.texts(rt::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(startsWith(errors[0], "[Singleton] Something went really wrong - there should never be more then 1 "
                                      "singletion! Reopening the scene might fix it. Thread: "));
}

} // namespace

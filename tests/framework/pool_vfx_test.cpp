/*
 * Runs object pools, an effect factory and pooled effects inside a fixed-step runtime and checks
 * how objects are lent, handed back, reused and reported. A generator or a JSON template makes an
 * object, the pool files it under a category and an entity number, and a release puts it back
 * under that key for the next request. The effect tests build on the pool fixture, so an effect
 * made by the factory can be followed into the same pool by its counts. Objects belong to the
 * current runtime, so one must be created before them. Messages are compared word for word.
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/core/listener_helpers.h"
#include "framework/pool/object_pool.h"
#include "framework/vfx/factory.h"
#include "framework/vfx/particle_vfx.h"
#include "framework/vfx/vfx_factory.h"
#include "framework/vfx/visual_effect_so.h"
#include "platform/assets/document.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/render/particle_system.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"

using namespace TolvarLib;

namespace {

// A pooled thing that counts how often it was prepared for reuse.
class Token : public rt::Behaviour, public IPooledObject {
public:
    // The first two numbers are the key under which the pool files the object. The third goes up
    // when a used object is lent again, not when a new one is made.
    int category = 0, entity = 0, prepared = 0;
    int categoryType() const override { return category; }
    int entityType() const override { return entity; }
    // Empty because the tests hand objects back through the pool itself, not through the object.
    void release() override {}
    void prepareForReuse() override { ++prepared; }
};

// An effect that counts its updates.
class CountingVFX : public VFXComponent {
public:
    // The overrides below do not call the base versions, so a test reads these counts and sees
    // nothing else happen.
    int updates = 0, plays = 0, resumes = 0;
    void onUpdate() override { ++updates; }
    void play() override { ++plays; }
    void onResume() override { ++resumes; }
};

// The generic keyed factory, made concrete.
class KeyedFactory : public BaseFactory<FactoryOutcome<VFXType>, VFXType, KeyedFactory> {
public:
    // Copies the template straight away, with no pool between. The lookup runs before the copy, so
    // an unknown key throws before an object is made.
    rt::GameObject* getEntity(VFXType type) override { return &rt::instantiate(*getFromDictionary(type)); }
    void releaseEntity(rt::GameObject*) override {}
    int getCategory() override { return 0; }
};

class PoolTest : public ::testing::Test {
protected:
    // The runtime comes before the pool because game objects are created in the current runtime.
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Runtime::create({.fixedStep = true});
        pool = &rt::GameObject::create("Pool").addComponent<ObjectPool>();
    }
    void TearDown() override { rt::Runtime::shutdown(); }
    // Gives a generator for one key. The numbers are captured by value, so the generator may
    // outlive this call. They must match the ones passed to acquire: the pool reads the key from
    // the object on release, and a mismatch would file it elsewhere.
    PoolGenerator maker(int category, int entity) {
        return [category, entity] {
            auto& object = rt::GameObject::create("thing");
            auto& child = rt::GameObject::create("part");
            child.transform().setParent(&object.transform());
            auto& t = child.addComponent<Token>();  // found on a child, as the pool allows
            t.category = category;
            t.entity = entity;
            return &object;
        };
    }
    // Fits objects built by maker only, whose first child carries the Token; on another object the
    // dereference would fail.
    static Token& token(rt::GameObject* o) { return *o->transform().getChild(0)->gameObject().getComponent<Token>(); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) rt::Runtime::current().tick();
    }

    ObjectPool* pool = nullptr;
};

// The old pool went with the old runtime, so the pointer is fetched again. The same name, thing_0,
// coming twice shows that the counter restarts with the runtime.
TEST_F(PoolTest, ANewRuntimeNumbersItsPooledObjectsFromZero) {
    EXPECT_EQ(pool->acquire(0, 1, maker(0, 1))->name(), "thing_0");
    rt::Runtime::create({.fixedStep = true});
    pool = &rt::GameObject::create("Pool").addComponent<ObjectPool>();
    EXPECT_EQ(pool->acquire(0, 1, maker(0, 1))->name(), "thing_0");
}

TEST_F(PoolTest, LendsReturnsAndReusesFirstInFirstOut) {
    // Read instead of assumed to be 0, so the names below are checked relative to it: a gets
    // first, b first + 1 and c first + 2.
    uint32_t first = ObjectPool::entityCount();
    rt::GameObject* a = pool->acquire(0, 1, maker(0, 1));
    rt::GameObject* b = pool->acquire(0, 2, maker(0, 2));
    EXPECT_EQ(a->name(), "thing_" + std::to_string(first));
    EXPECT_EQ(b->name(), "thing_" + std::to_string(first + 1));
    rt::GameObject* c = pool->acquire(0, 1, maker(0, 1));

    pool->release(a);
    pool->release(a);  // twice: still one copy
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool->availableCount(0, 1), 1u);
    pool->release(c);
    EXPECT_EQ(pool->availableCount(0, 2), 0u);  // keys stay apart; the key is read from the object

    // The queue for key (0, 1) holds a, then c, in the order of release, so a comes out first
    // although c was handed back last.
    EXPECT_EQ(pool->acquire(0, 1, maker(0, 1)), a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(token(a).prepared, 1);
    EXPECT_EQ(pool->acquire(0, 1, maker(0, 1)), c);
    EXPECT_EQ(token(b).prepared, 0);
    // Five requests but three objects: the last two were served from the pool without running the
    // generator.
    EXPECT_EQ(ObjectPool::entityCount(), first + 3);

    // Batched: enough available ones come back as they are, not activated.
    pool->release(std::vector<rt::GameObject*>{a, c});
    // Unlike the single request above, this form leaves reused objects inactive, so its caller has
    // to switch them on. The count of 2 leaves out b, which is lent under key (0, 2).
    auto both = pool->acquire(0, 1, 2, maker(0, 1));
    EXPECT_EQ(both, (std::vector<rt::GameObject*>{a, c}));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool->inUseCount(0, 1), 2u);
    // Short of objects: the pool makes up the count with new, active ones.
    auto more = pool->acquire(0, 1, 1, maker(0, 1));
    // Both a and c are still lent, so nothing is available and the one object asked for has to be
    // made.
    ASSERT_EQ(more.size(), 1u);
    EXPECT_TRUE(more[0]->activeSelf());
}

// Each pool still has an entry for the object it got back, but the object is gone. The next
// request meets that dead entry, returns null and logs, instead of making a new object.
TEST_F(PoolTest, AParkedObjectDestroyedBehindThePoolsBackIsReported) {
    auto& vostrel = rt::GameObject::create("Vostrel").addComponent<ObjectPoolVostrel>();
    vostrel.unusedObjectParent = &rt::GameObject::create("Parking");
    auto ball = [] {
        auto& o = rt::GameObject::create("ball");
        o.addComponent<PooledObject>();
        return &o;
    };
    rt::GameObject* a = pool->acquire(0, 1, maker(0, 1));
    rt::GameObject* b = vostrel.acquire(0, 1, ball);
    pool->release(a);
    vostrel.release(b);
    // Destroyed at once, with no frame in between, so the requests below already find the objects
    // dead.
    rt::destroyImmediate(*a);
    rt::destroyImmediate(*b);
    const char* text = "[ObjectPool::acquire] entity is null, something is really wrong here.";
    // The first pool warns; the second calls it an error.
    struct Case {
        // Wraps the two pools, which take different generators, in one signature so that a single
        // loop can check both.
        std::function<rt::GameObject*()> acquire;
        rt::LogLevel level;
    } cases[] = {{[&] { return pool->acquire(0, 1, maker(0, 1)); }, rt::LogLevel::Warning},
                 {[&] { return vostrel.acquire(0, 1, ball); }, rt::LogLevel::Error}};
    for (const Case& c : cases) {
        // A new capture for each case keeps the first pool's message out of the second check.
        // Comparing the whole list also fails if the message is logged twice.
        rt::LogCapture log;
        EXPECT_EQ(c.acquire(), nullptr);
        EXPECT_EQ(log.texts(c.level), std::vector<std::string>{text});
    }
}

TEST_F(PoolTest, TheSecondPoolStampsKeysParksAndDestroysStrangers) {
    auto& vostrel = rt::GameObject::create("Vostrel").addComponent<ObjectPoolVostrel>();
    vostrel.unusedObjectParent = &rt::GameObject::create("Parking");
    int reused = 0;
    auto make = [&] {
        auto& o = rt::GameObject::create("ball");
        // The hook takes the counter by reference; it stays at 0 through the first request and
        // reaches 1 when the parked ball is lent again.
        o.addComponent<PooledObject>().onBeforeReuse = [&] { ++reused; };
        return &o;
    };
    rt::GameObject* ball = vostrel.acquire(3, 4, make);
    // The generator sets no key. The pool writes the 3 and the 4 into the component when it lends
    // the object, and so knows where it belongs on release.
    EXPECT_EQ(ball->getComponent<PooledObject>()->categoryType, 3);
    EXPECT_EQ(ball->getComponent<PooledObject>()->entityType, 4);
    vostrel.release(ball);
    EXPECT_EQ(ball->transform().parent(), &vostrel.unusedObjectParent->transform());
    EXPECT_FALSE(ball->activeSelf());
    EXPECT_EQ(vostrel.acquire(3, 4, make), ball);
    EXPECT_TRUE(ball->activeSelf());
    EXPECT_EQ(reused, 1);

    rt::LogCapture log;
    auto& stranger = rt::GameObject::create("stranger");
    // Having the component is not enough to be a member: this object was never lent by the pool,
    // so its release ends in destruction instead of parking.
    stranger.addComponent<PooledObject>();
    rt::Ref<rt::GameObject> ref(&stranger);
    vostrel.release(&stranger);
    EXPECT_TRUE(log.contains(rt::LogLevel::Warning, "GameObject stranger is not a member of ObjectPool system. Destroyed"));
    // A frame is run before the check, so a destroy that waits for the frame to end counts as
    // well. The reference turns false once the object is gone.
    tick();
    EXPECT_FALSE(ref);
}

// Adds an effect factory and the producer that finds it to the pool fixture. The base SetUp must
// run first, since it creates the runtime in which these objects are made.
class VFXTest : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        auto& factoryObject = rt::GameObject::create("Factories");
        factory = &factoryObject.addComponent<VFXFactory>();
        producer = &rt::GameObject::create("Producer").addComponent<FactoryProducer>();
        FactoryItem item;
        item.type = FactoryType::VFX;
        // The producer is given the game object, not the component, and has to find the factory on
        // it; an object without one leads to the second error tested below.
        item.factory = &factoryObject;
        producer->_factories = {item};
    }
    // Registers a JSON template under a kind, which must happen before that kind is requested.
    // Entries keep the order of the calls, and a later test picks them by index.
    void addTemplate(VFXType type, const std::string& text) {
        VFXFactoryEntity e;
        e.type = type;
        e.prefab = rt::Template::fromText(text, "effect");
        factory->_vfxData.push_back(e);
    }

    VFXFactory* factory = nullptr;
    FactoryProducer* producer = nullptr;
};

TEST_F(VFXTest, TheProducerFindsFactoriesOnceAndNamesConfigurationFaults) {
    EXPECT_EQ(FactoryProducer::factory(FactoryType::VFX), factory);
    // With the list emptied, the next lookup can only succeed from what the first one remembered.
    producer->_factories.clear();
    EXPECT_EQ(FactoryProducer::factory(FactoryType::VFX), factory);  // cached
    try {
        // ADD_FAILURE is reached only if the call returns, so a missing exception fails the test
        // too.
        FactoryProducer::factory(FactoryType::Entity);
        ADD_FAILURE();
    } catch (const FactoryError& e) {
        EXPECT_STREQ(e.what(), "[FactoryProducer::getFactory] Type: Entity cannot be found!");
    }
    FactoryItem item;
    item.type = FactoryType::Entity;
    item.factory = &rt::GameObject::create("Plain");
    // Entity failed a moment ago and is now listed. The different message shows that the failure
    // was not remembered and the list was read again.
    producer->_factories = {item};
    try {
        FactoryProducer::factory(FactoryType::Entity);
        ADD_FAILURE();
    } catch (const FactoryError& e) {
        EXPECT_STREQ(e.what(), "[FactoryProducer::getFactory] 'Plain' does not implement IFactroy interface.");
    }
    try {
        // No template was added in this test, so the factory has nothing to copy for this kind.
        factory->getEntity(static_cast<int>(VFXType::CrashSplat));
        ADD_FAILURE();
    } catch (const FactoryError& e) {
        EXPECT_STREQ(e.what(), "[VFXFactory::instantiatePrefab] Type: CrashSplat prefab cannot be found!");
    }
}

TEST_F(VFXTest, EffectsComeBackWhereTheyStartedAndReleaseOnce) {
    addTemplate(VFXType::GrassImpact, R"({"objects": [{"name": "Impact", "transform": {"position": [1, 2, 3]},
        "components": [{"type": "CountingVFX", "fields": {"_entityType": "GrassImpact"}}]}]})");
    rt::GameObject* object = factory->getEntity(static_cast<int>(VFXType::GrassImpact));
    EXPECT_EQ(object->transform().parent(), &factory->container()->transform());
    EXPECT_EQ(factory->container()->name(), "__VFXContainer");
    auto* vfx = object->getComponent<CountingVFX>();
    ASSERT_NE(vfx, nullptr);
    // A fresh effect still counts as released; the flag clears during the frames that follow, so
    // the test runs some before going on.
    EXPECT_TRUE(vfx->isReleased());
    tick(3);
    EXPECT_FALSE(vfx->isReleased());
    EXPECT_EQ(vfx->factory(), factory);
    // Later checks compare with this count instead of a fixed number, so they do not depend on the
    // frame in which updates begin.
    int updates = vfx->updates;
    EXPECT_GT(updates, 0);

    dispatchEvent(*vfx, Event<rt::Component*>(VFXComponent::PAUSE_EVENT, nullptr));
    tick(3);
    EXPECT_EQ(vfx->updates, updates);
    dispatchEvent(*vfx, Event<rt::Component*>(VFXComponent::RESUME_EVENT, nullptr));
    tick();
    EXPECT_GT(vfx->updates, updates);

    // Moved and scaled on purpose: the next request must undo both and give the template's
    // position (1, 2, 3) and scale 1, not (9, 9, 9) and 2.
    object->transform().setPosition({9, 9, 9});
    vfx->setScale(2.0f);
    rt::LogCapture log;
    vfx->release();
    vfx->release();
    // One log line and one available copy for two calls: the second release does nothing more.
    EXPECT_EQ(log.texts(rt::LogLevel::Info).size(), 1u);
    EXPECT_EQ(pool->availableCount(0, static_cast<int>(VFXType::GrassImpact)), 1u);
    EXPECT_EQ(factory->getEntity(static_cast<int>(VFXType::GrassImpact)), object);
    EXPECT_EQ(object->transform().position(), rt::Vector3(1, 2, 3));
    EXPECT_EQ(object->transform().localScale(), rt::Vector3(1, 1, 1));
    // On reuse the flag is already clear when the factory returns, without a frame in between.
    EXPECT_FALSE(vfx->isReleased());

    // A parent about to be released lets go of the effect.
    auto& carrier = rt::GameObject::create("Carrier");
    object->transform().setParent(&carrier.transform());
    // The payload names the parent that is going away. It matches the effect's present parent, so
    // the effect detaches and is not released along with it.
    dispatchEvent(*vfx, Event<rt::GameObject*>(VFXComponent::PARENT_RELEASED_EVENT, &carrier));
    EXPECT_EQ(object->transform().parent(), nullptr);
}

TEST_F(VFXTest, SuspendingStopsUpdatesAndOnlyItsOwnParentLetsGo) {
    addTemplate(VFXType::GrassImpact, R"({"objects": [{"name": "Impact", "components": [{"type": "CountingVFX"}]}]})");
    rt::GameObject* object = factory->getEntity(static_cast<int>(VFXType::GrassImpact));
    auto* vfx = object->getComponent<CountingVFX>();
    tick(2);
    // Stops updates by a direct call, where the test above used an event; setActiveEffect(true)
    // starts them again.
    vfx->setSuspend();
    int updates = vfx->updates;
    tick(3);
    EXPECT_EQ(vfx->updates, updates);
    vfx->setActiveEffect(true);
    tick();
    EXPECT_GT(vfx->updates, updates);

    auto& carrier = rt::GameObject::create("Carrier");
    auto& other = rt::GameObject::create("Other");
    object->transform().setParent(&carrier.transform());
    // Names a different object than the effect's parent, so the effect must stay attached to the
    // carrier.
    dispatchEvent(*vfx, Event<rt::GameObject*>(VFXComponent::PARENT_RELEASED_EVENT, &other));
    EXPECT_EQ(object->transform().parent(), &carrier.transform());

    // Back in the pool it no longer hears the game resume.
    object->setActive(false);
    // Read after the effect is switched off, so only a resume heard while inactive could change
    // it. The event goes to the factory, not to the effect itself.
    const int resumes = vfx->resumes;
    dispatchEvent(*factory, Event<rt::Component*>(VFXComponent::RESUME_EVENT, nullptr));
    EXPECT_EQ(vfx->resumes, resumes);
}

TEST_F(VFXTest, AParticleEffectGivesItselfBackWhenItsParticlesAreGone) {
    // One burst of 20 particles, no steady rate and no loop, so nothing follows the burst. Each
    // particle lives 0.3 seconds, after which the effect has nothing left to show. It does not
    // play on awake, so the test decides when it starts.
    addTemplate(VFXType::CrashSplat, R"({"objects": [{"name": "Splat", "components": [
        {"type": "ParticleVFX", "fields": {"_entityType": "CrashSplat"}},
        {"type": "ParticleSystem", "fields": {"_duration": 0.2, "_looping": false, "_playOnAwake": false,
         "_startLifetime": 0.3, "_rateOverTime": 0, "_bursts": [[0, 20]]}}]}]})");
    int kind = static_cast<int>(VFXType::CrashSplat);
    rt::GameObject* object = factory->getEntity(kind);
    auto* vfx = object->getComponent<ParticleVFX>();
    tick();
    vfx->play();
    tick(3);
    EXPECT_GT(object->getComponent<rt::ParticleSystem>()->particleCount(), 0);
    EXPECT_EQ(pool->inUseCount(0, kind), 1u);
    // Long enough for the burst to die out. The test never calls release, so the object can only
    // have come back by the effect's own doing.
    tick(60);
    EXPECT_EQ(pool->availableCount(0, kind), 1u);
    EXPECT_FALSE(object->activeSelf());
    EXPECT_EQ(factory->getEntity(kind), object);
}

TEST_F(VFXTest, AnEffectAssetPlaysTheKindItsTemplatesCarry) {
    // The default kind written nowhere, a kind named on a child, and a template with no effect.
    addTemplate(VFXType::GrassCut, R"({"objects": [{"name": "Cut", "components": [{"type": "CountingVFX"}]}]})");
    addTemplate(VFXType::GrassImpact, R"({"objects": [{"name": "Impact", "children": [{"name": "Fx",
        "components": [{"type": "CountingVFX", "fields": {"_entityType": "GrassImpact"}}]}]}]})");
    // The asset takes the templates themselves, not their kinds, so the kind must be read from the
    // effect inside each one: 0 where none is written, 2 for GrassImpact.
    auto asset = std::make_shared<SOVisualEffect>();
    asset->statusEffects = {factory->_vfxData[0].prefab, factory->_vfxData[1].prefab,
                            rt::Template::fromText(R"({"objects": [{"name": "Plain"}]})", "plain")};
    // The second round shows that playing the asset again gives the same kinds, callbacks and
    // error as the first.
    for (int round = 0; round < 2; ++round) {
        rt::LogCapture log;
        std::vector<int> kinds;
        std::vector<CountingVFX*> effects;
        asset->selfPlay(rt::Vector2(5, 6), [&](VFXComponent* vfx) {
            kinds.push_back(vfx->entityType());
            effects.push_back(dynamic_cast<CountingVFX*>(vfx));
        });
        EXPECT_EQ(kinds, (std::vector<int>{0, 2})) << "round " << round;
        for (CountingVFX* e : effects) {
            ASSERT_NE(e, nullptr);
            // The effects of the first round are still lent, so the second round gets new ones and
            // each count is 1, not 2.
            EXPECT_EQ(e->plays, 1);
        }
        // The plain template costs one error and gets no callback, while the two before it still
        // play.
        EXPECT_EQ(log.texts(rt::LogLevel::Error), std::vector<std::string>{"[SOVisualEffect::selfPlay] VFX does not have VFXComponent! Add one."});
    }
    // Two rounds with nothing handed back leave two objects in use for each kind.
    EXPECT_EQ(pool->inUseCount(0, 0), 2u);
    EXPECT_EQ(pool->inUseCount(0, 2), 2u);
}

TEST_F(VFXTest, TheKeyedFactoryNamesAMissingKey) {
    auto& object = rt::GameObject::create("Keyed");
    // Kept inactive until the list is filled, since the component would otherwise wake with no
    // prefabs.
    object.setActive(false);
    auto& keyed = object.addComponent<KeyedFactory>();
    FactoryOutcome<VFXType> cut;
    cut.type = VFXType::GrassCut;
    cut.prefab = rt::Template::fromText(R"({"objects": [{"name": "Cut"}]})", "cut");
    keyed.prefabs = {cut};
    object.setActive(true);
    // The name has no number behind it, because this factory does not go through the pool.
    EXPECT_EQ(keyed.getEntity(VFXType::GrassCut)->name(), "Cut");
    try {
        keyed.getEntity(VFXType::GrassImpact);
        ADD_FAILURE();
    } catch (const FactoryError& e) {
        EXPECT_STREQ(e.what(), "Factory does not have prefab coupled with enum: GrassImpact");
    }
}

} // namespace

// Lets the JSON templates above name the type as text. Token and KeyedFactory are added from code
// and need no such entry.
RT_REGISTER_COMPONENT(CountingVFX)

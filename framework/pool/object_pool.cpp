#include "framework/pool/object_pool.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include <algorithm>

RT_REGISTER_COMPONENT_AS(TolvarLib::ObjectPool, "ObjectPool")
RT_REGISTER_COMPONENT_AS(TolvarLib::ObjectPoolVostrel, "ObjectPoolVostrel")
RT_REGISTER_COMPONENT_AS(TolvarLib::PooledObject, "PooledObject")

namespace TolvarLib {

namespace {

using List = std::vector<rt::Ref<rt::GameObject>>;

// The counters that number pooled objects' names, one per pool class, per run.
struct PoolCounters final : rt::FrameSystem {
    uint32_t pool = 0, vostrel = 0;
};
PoolCounters& counters() { return rt::Runtime::current().system<PoolCounters>(); }

// Searches depth first, the object itself before its children, and returns the first match or
// null.
template <class T>
T* findInTree(rt::GameObject& object) {
    if (T* self = object.getComponent<T>()) return self;
    for (rt::Transform* child : object.transform().children())
        if (T* found = findInTree<T>(child->gameObject())) return found;
    return nullptr;
}

// The result tells whether the entity was on the list, which the single-object releases use as
// proof that it is lent out.
bool removeFrom(List& list, rt::GameObject* entity) {
    auto it = std::find_if(list.begin(), list.end(), [&](const rt::Ref<rt::GameObject>& r) { return r.get() == entity; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Takes the front of the available list into the in-use list; null when the object was destroyed meanwhile.
rt::GameObject* lendFront(List& available, List& inUse, bool errorLevel) {
    rt::Ref<rt::GameObject> ref = available.front();
    // The entry leaves the available list before the null check, so a destroyed object is not
    // offered a second time.
    available.erase(available.begin());
    inUse.push_back(ref);
    rt::GameObject* entity = ref.get();
    if (!entity) {
        const char* text = "[ObjectPool::acquire] entity is null, something is really wrong here.";
        errorLevel ? rt::Log::error(text) : rt::Log::warning(text);
    }
    return entity;
}

rt::GameObject* makeNamed(const PoolGenerator& generator, uint32_t& counter) {
    rt::GameObject* entity = generator();
    if (!entity) throw std::runtime_error("[ObjectPool::acquire] the generator made no object");
    // The running number tells apart objects from one generator: "Coin" made at counter 7 becomes
    // "Coin_7", and the next object gets 8.
    entity->setName(entity->name() + "_" + std::to_string(counter));
    ++counter;
    return entity;
}

} // namespace

IPooledObject* findPooledObject(rt::GameObject& object) {
    // Goes through all components with dynamic_cast, because the interface can be implemented by
    // different component types. The object's own components come before those of its children.
    for (rt::Component* c : object.getComponents<rt::Component>())
        if (auto* p = dynamic_cast<IPooledObject*>(c)) return p;
    for (rt::Transform* child : object.transform().children())
        if (IPooledObject* found = findPooledObject(child->gameObject())) return found;
    return nullptr;
}

rt::GameObject* ObjectPool::create(int categoryType, int entityType, const PoolGenerator& generatorFunction) {
    rt::GameObject* entity = makeNamed(generatorFunction, counters().pool);
    getEntityList(getCategoryInUse(categoryType), entityType).emplace_back(entity);
    entity->setActive(true);
    return entity;
}

rt::GameObject* ObjectPool::acquire(int categoryType, int entityType, const PoolGenerator& generatorFunction) {
    // Taken by reference, since lendFront has to change the pool's own lists and not copies.
    List& available = getEntityList(getCategory(categoryType), entityType);
    List& inUse = getEntityList(getCategoryInUse(categoryType), entityType);
    if (available.empty()) return create(categoryType, entityType, generatorFunction);
    rt::GameObject* entity = lendFront(available, inUse, false);
    // A destroyed entry gives the caller null, not a new object; callers must check for it.
    if (!entity) return nullptr;
    entity->setActive(true);
    // Runs for recycled objects, after activation; an object fresh from create does not get this
    // call.
    if (IPooledObject* p = findPooledObject(*entity)) p->prepareForReuse();
    return entity;
}

// Lends a group, drawing on the available list first. With count 5 and three entries of which one
// was destroyed, two are lent and three are created, since the filling loop goes by the objects
// collected.
std::vector<rt::GameObject*> ObjectPool::acquire(int categoryType, int entityType, int count, const PoolGenerator& generatorFunction) {
    List& available = getEntityList(getCategory(categoryType), entityType);
    List& inUse = getEntityList(getCategoryInUse(categoryType), entityType);
    std::vector<rt::GameObject*> out;
    // Must precede the casts to size_t, where a negative count would become a huge one.
    if (count <= 0) return out;
    if (available.size() >= static_cast<size_t>(count)) {
        for (int i = 0; i < count; ++i)
            if (rt::GameObject* e = lendFront(available, inUse, false)) out.push_back(e);
        return out;
    }
    // Short of objects: every available one is lent (activated), then new ones make up the count.
    while (!available.empty())
        if (rt::GameObject* e = lendFront(available, inUse, false)) {
            e->setActive(true);
            out.push_back(e);
        }
    while (out.size() < static_cast<size_t>(count)) out.push_back(create(categoryType, entityType, generatorFunction));
    return out;
}

void ObjectPool::release(rt::GameObject* entity) {
    if (!entity) return;
    IPooledObject* p = findPooledObject(*entity);
    if (!p) return;
    // An object that is not lent out stops here. A second release of the same object therefore
    // cannot put it on the available list twice and have it lent to two callers.
    if (!removeFrom(getEntityList(getCategoryInUse(p->categoryType()), p->entityType()), entity)) return;
    entity->setActive(false);
    getEntityList(getCategory(p->categoryType()), p->entityType()).emplace_back(entity);
}

// The first entity's types pick the lists for the whole group, so all entities must share one
// category and entity type. A null first entity ends the call with nothing released, while later
// nulls are skipped.
void ObjectPool::release(const std::vector<rt::GameObject*>& entities) {
    if (entities.empty() || !entities.front()) return;
    IPooledObject* p = findPooledObject(*entities.front());
    if (!p) return;
    List& inUse = getEntityList(getCategoryInUse(p->categoryType()), p->entityType());
    List& available = getEntityList(getCategory(p->categoryType()), p->entityType());
    for (rt::GameObject* entity : entities) {
        if (!entity) continue;
        removeFrom(inUse, entity);
        entity->setActive(false);
        available.emplace_back(entity);
    }
}

size_t ObjectPool::availableCount(int categoryType, int entityType) {
    return getEntityList(getCategory(categoryType), entityType).size();
}
uint32_t ObjectPool::entityCount() { return counters().pool; }

size_t ObjectPool::inUseCount(int categoryType, int entityType) {
    return getEntityList(getCategoryInUse(categoryType), entityType).size();
}

void ObjectPool::onDisable() {
    _availableDict.clear();
    _inUseDict.clear();
}

rt::GameObject* ObjectPoolVostrel::acquire(int categoryType, int entityType, const PoolGenerator& generatorFunction) {
    List& available = _availableDict[categoryType][entityType];
    List& inUse = _inUseDict[categoryType][entityType];
    if (!available.empty()) {
        rt::GameObject* entity = lendFront(available, inUse, true);
        if (!entity) return nullptr;
        entity->setActive(true);
        if (PooledObject* p = findInTree<PooledObject>(*entity)) p->prepareForReuse();
        return entity;
    }
    rt::GameObject* entity = makeNamed(generatorFunction, counters().vostrel);
    if (PooledObject* p = findInTree<PooledObject>(*entity)) p->init(categoryType, entityType);
    inUse.emplace_back(entity);
    entity->setActive(true);
    return entity;
}

void ObjectPoolVostrel::release(rt::GameObject* entity) {
    if (!entity) return;
    PooledObject* p = findInTree<PooledObject>(*entity);
    // The null test comes first because the lookup reads the types from p. A second release of an
    // object also lands here, as its in-use entry is already gone.
    if (!p || !removeFrom(_inUseDict[p->categoryType][p->entityType], entity)) {
        rt::Log::warning("GameObject " + entity->name() + " is not a member of ObjectPool system. Destroyed");
        rt::destroy(*entity);
        return;
    }
    entity->setActive(false);
    _availableDict[p->categoryType][p->entityType].emplace_back(entity);
    // Idle objects are gathered under one parent when it is set; otherwise they stay where they
    // were in the scene.
    if (rt::GameObject* parent = unusedObjectParent.get()) entity->transform().setParent(&parent->transform());
}

// Forgets the objects without destroying them. One still lent out at this point is no longer on a
// list, so releasing it later logs the warning and destroys it.
void ObjectPoolVostrel::onDisable() {
    _availableDict.clear();
    _inUseDict.clear();
}

} // namespace TolvarLib

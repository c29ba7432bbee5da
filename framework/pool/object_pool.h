// Pools for short-lived scene objects: borrowed, given back, never destroyed.
// Objects are keyed by a category (a factory kind) and an entity type (an
// effect kind). ObjectPool works with objects that carry an IPooledObject on
// themselves or a child; ObjectPoolVostrel with the PooledObject component,
// parking returned objects under a designated parent. Lending is first in,
// first out per key; new objects are named "<name>_<count>" from a counter
// shared by every pool of the class in the run.
#pragma once
#include "framework/core/singleton.h"
#include "platform/scene/game_object.h"
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace TolvarLib {

class IPooledObject {
public:
    virtual ~IPooledObject() = default;
    virtual int categoryType() const = 0;
    virtual int entityType() const = 0;
    virtual void release() = 0;
    virtual void prepareForReuse() = 0;
};

// The IPooledObject on the object itself or on one of its children (inactive ones too).
IPooledObject* findPooledObject(rt::GameObject& object);

using PoolGenerator = std::function<rt::GameObject*()>;
using PoolDict = std::map<int, std::map<int, std::vector<rt::Ref<rt::GameObject>>>>;

class ObjectPool : public BaseSingleton<ObjectPool> {
public:
    rt::GameObject* acquire(int categoryType, int entityType, const PoolGenerator& generatorFunction);
    std::vector<rt::GameObject*> acquire(int categoryType, int entityType, int count, const PoolGenerator& generatorFunction);
    void release(rt::GameObject* entity);
    void release(const std::vector<rt::GameObject*>& entities);

    size_t availableCount(int categoryType, int entityType);
    size_t inUseCount(int categoryType, int entityType);
    static uint32_t entityCount();

    void onDisable() override;

private:
    std::map<int, std::vector<rt::Ref<rt::GameObject>>>& getCategory(int categoryType) { return _availableDict[categoryType]; }
    std::map<int, std::vector<rt::Ref<rt::GameObject>>>& getCategoryInUse(int categoryType) { return _inUseDict[categoryType]; }
    static std::vector<rt::Ref<rt::GameObject>>& getEntityList(std::map<int, std::vector<rt::Ref<rt::GameObject>>>& dict, int entityType) {
        return dict[entityType];
    }
    rt::GameObject* create(int categoryType, int entityType, const PoolGenerator& generatorFunction);

    PoolDict _availableDict;
    PoolDict _inUseDict;
};

enum class PoolState : int { WILL_RELEASE = 0, AVAILABLE = 1, IN_USE = 2 };

class PooledObject : public rt::Behaviour {
public:
    void init(int category, int entity) {
        categoryType = category;
        entityType = entity;
    }
    void prepareForReuse() {
        if (onBeforeReuse) onBeforeReuse();
    }

    int categoryType = 0;
    int entityType = 0;
    std::function<void()> onBeforeReuse;
    PoolState state = PoolState::AVAILABLE;
    FIELDS_AS("_categoryType, _entityType", categoryType, entityType)
};

class ObjectPoolVostrel : public BaseSingleton<ObjectPoolVostrel> {
public:
    rt::GameObject* acquire(int categoryType, int entityType, const PoolGenerator& generatorFunction);
    void release(rt::GameObject* entity);
    void onDisable() override;

    rt::Ref<rt::GameObject> unusedObjectParent;
    FIELDS_AS("_unusedObjectParent", unusedObjectParent)

private:
    PoolDict _availableDict;
    PoolDict _inUseDict;
};

} // namespace TolvarLib

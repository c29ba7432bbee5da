/*
 * Connects effect kinds to the object pool. A request hands the pool the category, the kind and a
 * function that clones the matching template, and a release goes to the same pool.
 */
#include "framework/vfx/vfx_factory.h"
#include "framework/pool/object_pool.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_COMPONENT_AS(TolvarLib::VFXFactory, "VFXFactory")

namespace TolvarLib {

void VFXFactory::awake() {
    _container = &rt::GameObject::create(CONTAINER_NAME);
    _factoryType = FactoryType::VFX;
}

rt::GameObject* VFXFactory::getEntity(int type) {
    ObjectPool* pool = ObjectPool::instance();
    if (!pool) throw FactoryError("[VFXFactory::getEntity] no ObjectPool in the scene");
    return pool->acquire(static_cast<int>(_factoryType), type, [this, type] { return instantiatePrefab(static_cast<VFXType>(type)); });
}

std::vector<rt::GameObject*> VFXFactory::getEntities(int, int) {
    throw std::invalid_argument("[VFXFactory::getEntities] batched lending is not offered by the effect factory");
}

void VFXFactory::releaseEntity(rt::GameObject* entity) {
    // Does nothing when there is no pool, whereas getEntity throws in that case.
    if (ObjectPool* pool = ObjectPool::instance()) pool->release(entity);
}

rt::GameObject* VFXFactory::instantiatePrefab(VFXType type) {
    for (const VFXFactoryEntity& e : _vfxData) {
        // An entry without a template is passed over, so a later entry of the same kind can still
        // serve.
        if (e.type != type || !e.prefab) continue;
        if (!_container) _container = &rt::GameObject::create(CONTAINER_NAME);
        return &rt::instantiate(*e.prefab, &_container->transform());
    }
    throw FactoryError("[VFXFactory::instantiatePrefab] Type: " + enumKeyName(type) + " prefab cannot be found!");
}

} // namespace TolvarLib

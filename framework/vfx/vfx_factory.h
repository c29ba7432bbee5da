// The effect factory: clones effect templates by kind under its own
// "__VFXContainer" object, and lends and takes them back through the scene's
// ObjectPool.
#pragma once
#include "framework/vfx/factory.h"

namespace TolvarLib {

struct VFXFactoryEntity : rt::Serializable {
    VFXType type = VFXType::GrassCut;
    std::shared_ptr<rt::Template> prefab;  // a template whose tree carries a VFXComponent
    FIELDS_AS("_type, _prefab", type, prefab)
};

class VFXFactory : public rt::Behaviour, public IFactory {
public:
    static constexpr const char* CONTAINER_NAME = "__VFXContainer";

    rt::GameObject* getEntity(int type) override;
    // Batched lending through the factory is not offered; it fails with an argument error.
    std::vector<rt::GameObject*> getEntities(int type, int count) override;
    void releaseEntity(rt::GameObject* entity) override;
    rt::GameObject* container() const { return _container.get(); }

    void awake() override;

    std::vector<VFXFactoryEntity> _vfxData;
    FIELDS(_vfxData)

private:
    rt::GameObject* instantiatePrefab(VFXType type);
    rt::Ref<rt::GameObject> _container;
    FactoryType _factoryType = FactoryType::VFX;
};

} // namespace TolvarLib

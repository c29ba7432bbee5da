/*
 * Resolves a factory kind to the IFactory that serves it. The static call goes through the scene's
 * singleton to getFactory, which searches the designer's list on the first request and answers
 * later ones from the cache. Failures throw a FactoryError, so callers need no null test.
 */
#include "framework/vfx/factory.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_COMPONENT_AS(TolvarLib::FactoryProducer, "FactoryProducer")

namespace TolvarLib {

IFactory* FactoryProducer::factory(FactoryType type) {
    FactoryProducer* p = instance();
    if (!p) throw FactoryError("[FactoryProducer::getFactory] no FactoryProducer in the scene");
    return p->getFactory(type);
}

IFactory* FactoryProducer::getFactory(FactoryType type) {
    if (auto it = _cacheDict.find(type); it != _cacheDict.end()) return it->second;
    for (const FactoryItem& item : _factories) {
        // The first entry of the kind decides: if its object is null or carries no IFactory, the
        // search throws without trying later entries.
        if (item.type != type) continue;
        rt::GameObject* object = item.factory.get();
        IFactory* found = nullptr;
        if (object)
            for (rt::Component* c : object->getComponents<rt::Component>())
                if ((found = dynamic_cast<IFactory*>(c))) break;
        if (!found)
            throw FactoryError("[FactoryProducer::getFactory] '" + std::string(object ? object->name() : "null") +
                               "' does not implement IFactroy interface.");
        _cacheDict[type] = found;
        return found;
    }
    throw FactoryError("[FactoryProducer::getFactory] Type: " + enumKeyName(type) +
                       " cannot be found!");
}

} // namespace TolvarLib

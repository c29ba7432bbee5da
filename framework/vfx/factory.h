// Factories of pooled objects by enumerated kind. FactoryProducer is the
// scene's registry of factories (found once per kind, then cached); BaseFactory
// is a generic base keyed by an enumeration, for games that want their own.
#pragma once
#include "framework/core/singleton.h"
#include "framework/vfx/vfx_types.h"
#include "platform/assets/document.h"
#include "platform/assets/fields.h"
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace TolvarLib {

class IFactory {
public:
    virtual ~IFactory() = default;
    virtual rt::GameObject* getEntity(int type) = 0;
    virtual std::vector<rt::GameObject*> getEntities(int type, int count) = 0;
    virtual void releaseEntity(rt::GameObject* entity) = 0;
};

// An enumeration key as designers write it ("GrassImpact"), or its number when
// the enumeration declares no name for it.
template <class E>
std::string enumKeyName(E value) {
    const auto& names = rt::EnumNames<E>::names();
    const auto index = static_cast<size_t>(value);
    return index < names.size() ? std::string(names[index]) : std::to_string(static_cast<long long>(value));
}

// A configuration fault of a factory; the message names it.
class FactoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FactoryItem : rt::Serializable {
    FactoryType type = FactoryType::VFX;
    rt::Ref<rt::GameObject> factory;
    FIELDS_AS("_type, _factory", type, factory)
};

class FactoryProducer : public BaseSingleton<FactoryProducer> {
public:
    static IFactory* factory(FactoryType type);
    IFactory* getFactory(FactoryType type);

    std::vector<FactoryItem> _factories;
    FIELDS(_factories)

private:
    std::map<FactoryType, IFactory*> _cacheDict;
};

template <class TKey>
struct FactoryOutcome : rt::Serializable {
    std::shared_ptr<rt::Template> prefab;
    TKey type{};
    FIELDS_AS("_prefab, _type", prefab, type)
};

// TEntry is a FactoryOutcome<TKey>; TSelf the concrete factory (its singleton type).
template <class TEntry, class TKey, class TSelf>
class BaseFactory : public BaseSingleton<TSelf> {
public:
    virtual rt::GameObject* getEntity(TKey type) = 0;
    virtual void releaseEntity(rt::GameObject* entity) = 0;
    virtual int getCategory() = 0;

    void awake() override {
        prefabDictionary.clear();
        for (const TEntry& e : prefabs) prefabDictionary[e.type] = e.prefab;
    }

    std::vector<TEntry> prefabs;
    std::map<TKey, std::shared_ptr<rt::Template>> prefabDictionary;

protected:
    std::shared_ptr<rt::Template> getFromDictionary(TKey type) const {
        auto it = prefabDictionary.find(type);
        if (it == prefabDictionary.end())
            throw FactoryError("Factory does not have prefab coupled with enum: " + enumKeyName(type));
        return it->second;
    }
};

} // namespace TolvarLib

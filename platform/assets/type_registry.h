// Names of the component and record types that documents may create.
// Register in the type's .cpp:  RT_REGISTER_COMPONENT(JellyRacer)
//                               RT_REGISTER_RECORD(LevelData)
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace rt {

class Component;
class AssetRecord;

// Each registration adds one Entry, and the class keeps two maps so that lookups can start from a
// name or from a type.
class TypeRegistry {
public:
    // The register functions fill exactly one of the two factories and leave the other null, so
    // test a factory before calling it.
    struct Entry {
        std::string name;
        // std::type_index has no default constructor, so void stands for "no type yet".
        std::type_index type = typeid(void);
        std::function<std::unique_ptr<Component>()> makeComponent;
        std::function<std::shared_ptr<AssetRecord>()> makeRecord;
    };

    static TypeRegistry& instance();

    template <class T>
    void registerComponent(const std::string& name) {
        // T must derive from Component and have a default constructor.
        add(Entry{name, typeid(T), [] { return std::unique_ptr<Component>(new T()); }, nullptr});
    }
    template <class T>
    void registerRecord(const std::string& name) {
        add(Entry{name, typeid(T), nullptr, [] { return std::shared_ptr<AssetRecord>(std::make_shared<T>()); }});
    }

    const Entry* find(const std::string& name) const;
    const Entry* find(std::type_index type) const;
    // The registered name of a type, or its mangled name when unregistered.
    std::string nameOf(std::type_index type) const;

private:
    void add(Entry e);
    std::map<std::string, Entry> byName_;
    std::map<std::type_index, std::string> byType_;
};

namespace detail {
// Runs f while being constructed and keeps nothing, so a static object of this type does its
// registration during static initialization.
struct TypeRegistrar {
    explicit TypeRegistrar(const std::function<void()>& f) { f(); }
};
} // namespace detail

} // namespace rt

// Two steps are needed because ## pastes its operands unexpanded. The outer macro lets __COUNTER__
// become a number first, so several registrations in one .cpp get distinct variable names.
#define RT_REGISTRAR_CAT2(a, b) a##b
#define RT_REGISTRAR_CAT(a, b) RT_REGISTRAR_CAT2(a, b)
#define RT_REGISTER_COMPONENT_AS(T, NAME)                                                          \
    static ::rt::detail::TypeRegistrar RT_REGISTRAR_CAT(rtRegistrar_, __COUNTER__)(                \
        [] { ::rt::TypeRegistry::instance().registerComponent<T>(NAME); });
#define RT_REGISTER_RECORD_AS(T, NAME)                                                             \
    static ::rt::detail::TypeRegistrar RT_REGISTRAR_CAT(rtRegistrar_, __COUNTER__)(                \
        [] { ::rt::TypeRegistry::instance().registerRecord<T>(NAME); });
// #T is the argument as spelled, so a qualified type registers with its qualifier in the name.
#define RT_REGISTER_COMPONENT(T) RT_REGISTER_COMPONENT_AS(T, #T)
#define RT_REGISTER_RECORD(T) RT_REGISTER_RECORD_AS(T, #T)

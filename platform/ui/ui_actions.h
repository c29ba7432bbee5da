// How interface controls reach code by name, so documents can wire them as data.
//
//  - UiMethods: components offer methods by name. In the component's .cpp:
//        RT_UI_METHOD(UIMainMenu, onStartPressed)             // void onStartPressed()
//        RT_UI_METHOD(UIGameplay, onJellyStateButtonPressed)  // void f(int); also float, bool, std::string
//    A document call {"target": "#menu", "method": "onStartPressed"} finds the
//    method on the target component, or on the first component of the target object
//    that offers it; {"argument": 2} passes the value.
//  - UiActions: named callbacks bound from code at run time, for controls whose
//    handler is not a component: UiActions::bind("Quit", fn); a document call
//    {"action": "Quit"} invokes it. Bindings belong to the current runtime.
#pragma once
#include "platform/assets/fields.h"
#include "platform/object/object.h"
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace rt {

class Component;

class UiMethods {
public:
    enum class Argument { None, Int, Float, Bool, String };
    using Invoker = std::function<void(Component&, const Json& argument)>;
    struct Entry {
        std::string name;
        std::string typeName;
        Argument argument = Argument::None;
        std::function<Component*(Component&)> cast;  // null when the component is not of the type
        Invoker invoke;
    };

    template <class T>
    static void add(const std::string& name, const std::string& typeName, void (T::*method)()) {
        add(Entry{name, typeName, Argument::None, castTo<T>(),
                  [method](Component& c, const Json&) { (static_cast<T&>(c).*method)(); }});
    }
    template <class T, class A>
    static void add(const std::string& name, const std::string& typeName, void (T::*method)(A)) {
        using V = std::remove_cvref_t<A>;
        add(Entry{name, typeName, argumentOf<V>(), castTo<T>(),
                  [method](Component& c, const Json& a) { (static_cast<T&>(c).*method)(a.get<V>()); }});
    }

    // The entry and component that answer `method` on a target (a component, or an
    // object whose components are searched in order); entry null when none does.
    struct Found {
        const Entry* entry = nullptr;
        Component* component = nullptr;
    };
    static Found find(Object& target, const std::string& method);
    static const char* argumentName(Argument a);
    static bool argumentMatches(Argument a, const Json& value);

private:
    static void add(Entry e);
    static std::vector<Entry>& entries();
    template <class T>
    static std::function<Component*(Component&)> castTo() {
        return [](Component& c) -> Component* { return dynamic_cast<T*>(&c) ? &c : nullptr; };
    }
    template <class V>
    static constexpr Argument argumentOf() {
        if constexpr (std::is_same_v<V, bool>) return Argument::Bool;
        else if constexpr (std::is_integral_v<V>) return Argument::Int;
        else if constexpr (std::is_floating_point_v<V>) return Argument::Float;
        else {
            static_assert(std::is_same_v<V, std::string>, "interface methods take no argument, or int, float, bool or string");
            return Argument::String;
        }
    }
};

class UiActions {
public:
    static void bind(const std::string& name, std::function<void()> fn);
    static void unbind(const std::string& name);
    static bool isBound(const std::string& name);
    // False (and nothing happens) when no callback has that name.
    static bool invoke(const std::string& name);
};

// One call a control makes, as a document writes it:
//   {"target": "#menu", "method": "onPlayPressed"}            a method of an object or component
//   {"target": "#menu", "method": "onShape", "argument": 3}   with a value
//   {"action": "Quit"}                                             a UiActions binding
struct UiCall {
    Ref<Object> target;
    std::string method;
    Json argument;  // null: none
    std::string action;

    // Runs the call; returns an error text (empty when it ran).
    std::string invoke() const;
    // Why the call cannot run (missing target, unknown method, wrong argument), or empty.
    std::string problem() const;
};

template <>
struct FieldCodec<UiCall> {
    static void read(const Json& j, UiCall& v, FieldIO& io, std::string_view n);
    static void write(Json& j, const UiCall& v, FieldIO& io, std::string_view n);
};

} // namespace rt

#define RT_UI_METHOD(T, METHOD)                                                                    \
    static ::rt::detail::UiMethodRegistrar RT_UI_CAT(rtUiMethod_, __LINE__)(                        \
        [] { ::rt::UiMethods::add<T>(#METHOD, #T, &T::METHOD); });
#define RT_UI_CAT2(a, b) a##b
#define RT_UI_CAT(a, b) RT_UI_CAT2(a, b)

namespace rt::detail {
struct UiMethodRegistrar {
    explicit UiMethodRegistrar(const std::function<void()>& f) { f(); }
};
} // namespace rt::detail

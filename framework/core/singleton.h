// Singleton component bases, reached by type.
//
// SingletonDontDestroy<T>: one instance for the whole application. instance()
// finds it in the loaded scenes or creates it on an object named
// "(singleton) <qualified T>"; its awake registers it, moves its object to the
// persistent scene and calls onAwake(); a later duplicate destroys its own
// object at once. A derived class that overrides awake() replaces that step
// entirely. Once any T is destroyed, instance() never searches or creates again.
//
// BaseSingleton<T>: one instance per scene, only ever found, never created.
//
// The remembered instance is a Ref, so a destroyed one reads as absent. The
// state is kept per runtime (one pair per T), so a fresh Runtime starts clean.
#pragma once
#include "framework/core/type_name.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include <string>

namespace TolvarLib {

namespace detail {
std::string currentThreadName();
long currentThreadId();

// The remembered instance of T; for persistent singletons it also notes when
// any T is destroyed (the runtime tells every frame system).
template <class T, bool TrackDestroy>
struct SingletonState final : rt::FrameSystem {
    rt::Ref<T> instance;
    bool isDestroyed = false;
    void componentDestroyed(rt::Component& c) override {
        if (TrackDestroy && dynamic_cast<T*>(&c)) isDestroyed = true;
    }
};

template <class T, bool TrackDestroy = true>
SingletonState<T, TrackDestroy>& singletonState() {
    return rt::Runtime::current().system<SingletonState<T, TrackDestroy>>();
}
} // namespace detail

// A component's text form in log lines: "objectName (Qualified::Type)".
std::string componentText(const rt::Component& component);

template <class T>
class SingletonDontDestroy : public rt::Behaviour {
public:
    // The application's instance, created on demand; null once it was destroyed.
    static T* instance() {
        if (!rt::Runtime::exists()) return nullptr;
        auto& s = detail::singletonState<T>();
        if (s.isDestroyed || s.instance) return s.instance.get();
        auto found = rt::findObjectsOfType<T>();
        if (!found.empty()) s.instance = found.front();
        if (found.size() >= 2) {
            rt::Log::error("[Singleton] Something went really wrong  - there should never be more then 1 singletion! "
                           "Reopening the scene might fix it. Thread: " + detail::currentThreadName());
        } else if (!s.instance) {
            rt::Ref<rt::GameObject> object(&rt::GameObject::create());
            object->addComponent<T>();
            if (object) object->setName("(singleton) " + qualifiedTypeName<T>());
            rt::Log::info("[Singleton] An instance of '" + qualifiedTypeName<T>() + "' is initialized via code. Thread: " +
                          std::to_string(detail::currentThreadId()));
        } else {
            rt::Log::info("[Singleton] Using instance already created: " + s.instance->gameObject().name());
        }
        return s.instance.get();
    }

    // The derived component's own creation work.
    virtual void onAwake() {}

    void awake() override {
        auto& s = detail::singletonState<T>();
        // A search may have found this one before its awake: it is the instance, not a duplicate.
        if (!s.instance || s.instance.get() == this) {
            s.instance = static_cast<T*>(this);
            rt::dontDestroyOnLoad(gameObject());
            onAwake();
        } else {
            rt::Log::info("[SingletonDontDestroy::Awake] '" + componentText(*this) +
                          "' already created! Destroying newly created one");
            rt::destroyImmediate(gameObject());
        }
    }

protected:
    // Makes sure the state exists before any T can be destroyed.
    SingletonDontDestroy() { detail::singletonState<T>(); }
};

template <class T>
class BaseSingleton : public rt::Behaviour {
public:
    // The current scene's instance, or null when there is none.
    static T* instance() {
        if (!rt::Runtime::exists()) return nullptr;
        auto& s = detail::singletonState<T, false>();
        if (s.instance) return s.instance.get();
        auto found = rt::findObjectsOfType<T>();
        if (!found.empty()) s.instance = found.front();
        if (found.empty())
            rt::Log::info(qualifiedTypeName<T>() + " singleton object is not instantiated yet.");
        else if (found.size() > 1)
            rt::Log::error("[Singleton] Something went really wrong - there should never be more then 1 singletion! "
                           "Reopening the scene might fix it. Thread: " + detail::currentThreadName());
        return s.instance.get();
    }
};

} // namespace TolvarLib

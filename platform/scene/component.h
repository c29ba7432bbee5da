// Base of every component. Lifecycle, in order (the runtime guarantees these):
//
//  awake        once, the first time its object is active in the hierarchy (at
//               creation for an object created active). Objects built from a
//               document or template get awake only after the whole tree exists.
//  onEnable     each time it becomes enabled while its object is active
//               (right after awake the first time).
//  start        once, before its first update: at the next frame's start phase
//               after it was first enabled, so every component of a loading scene
//               has run awake and onEnable before any start.
//  update       every frame while enabled and active, only after start.
//  lateUpdate   every frame after all updates, routines and tweens.
//  onDisable    when disabled, when its object goes inactive, and before onDestroy.
//  onDestroy    once, when destroyed (only if it was awoken).
//  onTriggerEnter/Exit   trigger contacts, delivered to both objects' components.
//  onApplicationFocus/Pause/Quit   from the backend.
//
// Destroy is deferred to the end of the frame; destroyImmediate is immediate.
#pragma once
#include "platform/assets/fields.h"
#include "platform/object/object.h"
#include <exception>
#include <string>
#include <vector>

namespace rt {

class GameObject;
class Transform;
class Collider;
class Routine;
class RoutineHandle;

class Component : public Object, public Serializable {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    bool awoken() const { return awoken_; }

    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The empty defaults note that they ran: the runtime stops calling them.
    virtual void update() { noUpdate_ = true; }
    virtual void lateUpdate() { noLateUpdate_ = true; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onApplicationFocus(bool focused) {}
    virtual void onApplicationPause(bool paused) {}
    virtual void onApplicationQuit() {}

    // Transforms and other built-in parts cannot be disabled.
    virtual bool canDisable() const { return true; }

private:
    friend class GameObject;
    friend class Runtime;
    friend class Scene;

    void deliverActivation();    // awake if needed, then onEnable
    void deliverDeactivation();  // onDisable

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableDelivered_ = false;  // onEnable ran without a matching onDisable
    bool destroying_ = false;
    bool startQueued_ = false;
    bool noUpdate_ = false;      // its class keeps the empty update
    bool noLateUpdate_ = false;  // and the empty lateUpdate
    size_t registryIndex_ = 0;
};

// Runs one callback of a component; a failure is logged ("[Type::what] message")
// and the caller goes on, as a shipped game does. Content errors (a document or
// asset that cannot be read) are not the component's to survive: they go on up
// to the application, which ends the run with their message.
void logCallbackFailure(const Component& c, const char* what, const std::exception& e);
template <class F>
void invokeGuarded(Component& c, const char* what, F&& f) {
    try {
        f();
    } catch (const DocumentError&) {
        throw;
    } catch (const std::exception& e) {
        logCallbackFailure(c, what, e);
    }
}

// Plain components and behaviours are one class here; the alias keeps the
// common name for designer-facing components.
using Behaviour = Component;

} // namespace rt

// A named object in a scene: tag, layer, active flag, one Transform and any
// number of components, all owned by it.
#pragma once
#include "platform/scene/component.h"
#include "platform/scene/transform.h"
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace rt {

class Scene;

// Owned by exactly one scene at a time, through the unique_ptr in that scene's list. The
// constructor is private, so create is the way to get an object that has both an owner and a
// Transform.
class GameObject final : public Object {
public:
    // Creates an active object at the root of a scene (the active scene by default).
    static GameObject& create(std::string name = "GameObject", Scene* scene = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Valid once create has added the Transform; until then transform_ is null and must not be
    // dereferenced.
    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    bool destroying() const { return destroying_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        // Taken before the move: the component itself stays where it is on the heap, so the
        // reference remains good after ownership passes to components_.
        T& ref = *c;
        addComponent(std::move(c));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> component);

    // Returns the first match in the order components were added, or null. Components being
    // destroyed are skipped although they are still in the list.
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = as<T>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = as<T>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // Searches depth first: this object, then each child's whole subtree in sibling order. A match
    // deep under the first child therefore wins over one directly on the second child.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        // Stops the whole branch, since nothing below an inactive object can be active in the
        // hierarchy.
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (auto* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Starts at this object and walks up, so the nearest match wins. Active flags are not looked
    // at.
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Lookups across every loaded scene.
    static GameObject* find(const std::string& name);
    static GameObject* findWithTag(const std::string& tag);
    static std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag);

private:
    friend class Scene;
    friend class Runtime;
    friend class Transform;
    friend class Component;
    GameObject(std::string name, Scene& scene);

    // A final class has no subclasses, so the exact type decides: the interface's
    // lookups up its hierarchy every frame skip the search through the bases.
    template <class T>
    static T* as(Component* c) {
        // typeid on a dereferenced pointer gives the dynamic type, so the static_cast runs only
        // when the object is exactly a T. Types that aren't final need dynamic_cast, which also
        // accepts subclasses and interfaces.
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }

    // Appends to one shared vector in the same order getComponentInChildren searches, parents
    // before their children, so the recursion doesn't build and join a list per subtree.
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (Transform* child : transform_->children()) child->gameObject().collectInChildren<T>(out, includeInactive);
    }
    // Delivers awake/onEnable or onDisable down the subtree after an activation change.
    void propagateActivation(bool nowActive);
    void setSceneRecursive(Scene& scene);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    // The object's own flag only. It can be true while activeInHierarchy is false because of an
    // ancestor.
    bool activeSelf_ = true;
    // Once set, addComponent throws, lookups skip the object and activation changes are no longer
    // delivered to it.
    bool destroying_ = false;
    // Not owning. Scene::adopt rewrites it whenever the object changes scene, which keeps it in
    // step with the list that owns the object.
    Scene* scene_;
    // Points into components_, which owns the Transform.
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// These bodies stand here because they need the complete GameObject type, while component.h is
// included before it is defined.
template <class T> T* Component::getComponent() const { return gameObject_->getComponent<T>(); }
template <class T> std::vector<T*> Component::getComponents() const { return gameObject_->getComponents<T>(); }
template <class T> T* Component::getComponentInChildren(bool inc) const { return gameObject_->getComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::getComponentsInChildren(bool inc) const {
    return gameObject_->getComponentsInChildren<T>(inc);
}
template <class T> T* Component::getComponentInParent() const { return gameObject_->getComponentInParent<T>(); }

} // namespace rt

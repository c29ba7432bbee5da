/*
 * Creates game objects, attaches components and tells them when their object turns active or
 * inactive. An object counts as active only while its own flag and those of all its ancestors are
 * set, so setActive compares that combined state before and after and runs callbacks only when it
 * changed. Lookups by name or tag scan the objects of the scenes and pass over those that are
 * inactive or being destroyed.
 */
#include "platform/scene/game_object.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene.h"
#include <stdexcept>

namespace rt {

GameObject::GameObject(std::string name, Scene& scene) : name_(std::move(name)), scene_(&scene) {}
GameObject::~GameObject() = default;

GameObject& GameObject::create(std::string name, Scene* scene) {
    Runtime& rt = Runtime::current();
    Scene& target = scene ? *scene : rt.activeScene();
    auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name), target));
    GameObject& ref = target.adopt(std::move(obj));
    // The scene owns the object before its Transform is added. While transform_ is still null,
    // activeInHierarchy has nothing to walk and returns true, so outside construction the
    // Transform is activated as it is added.
    ref.transform_ = &ref.addComponent<Transform>();
    return ref;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

// Under an inactive parent the combined state is false before and after, so only the flag changes
// and no callback runs; the callbacks come when the parent is activated.
void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (was != now && !destroying_ && !Runtime::current().constructing()) propagateActivation(now);
}

void GameObject::propagateActivation(bool nowActive) {
    // Indexes, not iterators: callbacks may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        if (activeInHierarchy() != nowActive) return;  // a callback flipped us back
        Component* c = components_[i].get();
        if (nowActive) c->deliverActivation();
        else c->deliverDeactivation();
    }
    // A copy, since callbacks may reparent children and change the live list. A child whose own
    // flag is off stays inactive either way, so its subtree is skipped.
    auto children = transform_->children();
    for (Transform* child : children) {
        GameObject& g = child->gameObject();
        if (g.activeSelf_ && !g.destroying_) g.propagateActivation(nowActive);
    }
}

Component& GameObject::addComponent(std::unique_ptr<Component> component) {
    if (destroying_) throw std::logic_error("cannot add a component to '" + name_ + "' while it is destroyed");
    Component* c = component.get();
    // The owner must be set before registration and activation, because Component's lookups go
    // through gameObject_.
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    Runtime& rt = Runtime::current();
    rt.registerComponent(*c);
    if (!rt.constructing() && activeInHierarchy()) c->deliverActivation();
    return *c;
}

// Ownership moves between the scenes' lists while the object keeps its address, so pointers and
// Refs to it stay valid. Children are visited even when this object is already in the target
// scene.
void GameObject::setSceneRecursive(Scene& scene) {
    if (scene_ != &scene) {
        auto owned = scene_->release(*this);
        scene.adopt(std::move(owned));
    }
    for (Transform* child : transform_->children()) child->gameObject().setSceneRecursive(scene);
}

static GameObject* findIn(const std::vector<Scene*>& scenes, const std::function<bool(GameObject&)>& pred) {
    for (Scene* s : scenes)
        for (auto& o : s->objects())
            if (!o->destroying() && o->activeInHierarchy() && pred(*o)) return o.get();
    return nullptr;
}

static std::vector<Scene*> allScenes() {
    auto scenes = Runtime::current().scenes();
    // Added last, so a match in an ordinary scene wins over one in the persistent scene.
    scenes.push_back(&Runtime::current().persistentScene());
    return scenes;
}

GameObject* GameObject::find(const std::string& name) {
    return findIn(allScenes(), [&](GameObject& g) { return g.name() == name; });
}

GameObject* GameObject::findWithTag(const std::string& tag) {
    return findIn(allScenes(), [&](GameObject& g) { return g.tag() == tag; });
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (Scene* s : allScenes())
        for (auto& o : s->objects())
            if (!o->destroying() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

} // namespace rt

/*
 * Keeps a scene's objects in one flat owning list; parentage lives in their transforms, so roots
 * are found by scanning.
 */
#include "platform/scene/scene.h"
#include <algorithm>

namespace rt {

namespace {
// Starts at 1, which leaves 0 free to mean no scene.
uint64_t nextHandle = 1;
}

Scene::Scene(std::string name, std::string path, int buildIndex)
    : name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex), handle_(nextHandle++) {}

Scene::~Scene() = default;

std::vector<GameObject*> Scene::rootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->destroying()) out.push_back(o.get());
    return out;
}

int Scene::rootCount() const { return static_cast<int>(rootGameObjects().size()); }

GameObject& Scene::adopt(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    objects_.push_back(std::move(object));
    return *objects_.back();
}

// Passes ownership to the caller, or null if the object is not held here; the others keep their
// order.
std::unique_ptr<GameObject> Scene::release(GameObject& object) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == &object; });
    if (it == objects_.end()) return nullptr;
    auto out = std::move(*it);
    objects_.erase(it);
    return out;
}

} // namespace rt

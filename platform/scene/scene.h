// A loaded scene owns its game objects. Single-mode loads unload every scene
// but the persistent one, which holds objects marked to survive.
#pragma once
#include "platform/scene/game_object.h"
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Scene {
public:
    Scene(std::string name, std::string path, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int buildIndex() const { return buildIndex_; }
    bool isPersistent() const { return persistent_; }
    uint64_t handle() const { return handle_; }

    // Root objects in order.
    std::vector<GameObject*> rootGameObjects() const;
    int rootCount() const;
    // Every object of the scene in creation order (inactive too).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

private:
    friend class GameObject;
    friend class Runtime;
    friend class Transform;
    GameObject& adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> release(GameObject& object);

    std::string name_;
    std::string path_;
    int buildIndex_;
    bool persistent_ = false;
    uint64_t handle_;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

} // namespace rt

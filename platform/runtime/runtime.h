// The runtime owns the loaded scenes, time and the frame. One frame is one
// call of tick(), in this order:
//   1 input       FrameStage::Input
//   2 scene loads FrameStage::SceneLoads
//   3 start       components that have not started
//   4 physics     FrameStage::Physics (trigger enter/exit)
//   5 update
//   6 routines    FrameStage::Routines
//   7 tweens      FrameStage::Tweens
//   8 lateUpdate
//   9 rendering   FrameStage::Render
//  10 deferred destroys
// Subsystems (physics, routines, tweens, scene loading, input, graphics) are
// FrameSystems created on first use by system<T>(), so a fresh Runtime starts
// from a clean slate — what tests rely on. State that lives longer is either
// constant (registries, interned names, caches of files) or the process's own
// (the log, the devices the application opens, stored settings).
#pragma once
#include "platform/math/random.h"
#include "platform/scene/scene.h"
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

enum class FrameStage { Input, SceneLoads, Physics, Routines, Tweens, Render, EndOfFrame };

class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void frameStage(FrameStage stage) {}
    // A component stopped being active and enabled, or is being destroyed.
    virtual void componentDisabled(Component& component) {}
    virtual void componentDestroyed(Component& component) {}
};

struct RuntimeOptions {
    bool fixedStep = false;  // every frame is exactly 1/60 s of game and real time
    uint32_t seed = 0;       // seeds the runtime's random source (Random)
};

class Runtime {
public:
    // Replaces the current runtime with a fresh one (destroying every object).
    static Runtime& create(RuntimeOptions options = {});
    static Runtime& current();
    static bool exists();
    static void shutdown();
    ~Runtime();

    void tick();
    // For tests: one frame of exactly dt seconds (game time scaled as usual).
    void tick(float dt);

    // Scenes.
    Scene& createScene(const std::string& name, const std::string& path = {}, int buildIndex = -1);
    Scene& activeScene();
    void setActiveScene(Scene& scene);
    Scene& persistentScene();
    // Loaded scenes in load order, without the persistent one.
    std::vector<Scene*> scenes() const;
    Scene* sceneByName(const std::string& name) const;
    // Destroys the scene's objects now (onDisable, onDestroy) and forgets it.
    void unloadScene(Scene& scene);
    void dontDestroyOnLoad(GameObject& object);

    // Destroy at the end of the frame, or now.
    void destroy(GameObject& object);
    void destroy(Component& component);
    void destroyImmediate(GameObject& object);
    void destroyImmediate(Component& component);

    // Active components of a type in every loaded scene, in creation order.
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && (includeInactive || c->isActiveAndEnabled()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && (includeInactive || c->isActiveAndEnabled()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    // The one instance of a frame system, made on first use.
    template <class T>
    T& system() {
        size_t id = systemId<T>();
        if (id >= systems_.size()) systems_.resize(id + 1);
        if (!systems_[id]) {
            systems_[id] = std::make_unique<T>();
            systemOrder_.push_back(systems_[id].get());
        }
        return static_cast<T&>(*systems_[id]);
    }
    template <class T>
    T* findSystem() const {
        size_t id = systemId<T>();
        return id < systems_.size() ? static_cast<T*>(systems_[id].get()) : nullptr;
    }
    // The current runtime's instance, if both exist; makes neither. For what only
    // takes something away, also while a runtime shuts down.
    template <class T>
    static T* existingSystem() {
        return exists() ? current().findSystem<T>() : nullptr;
    }

    // Time.
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float time() const { return time_; }
    float unscaledTime() const { return unscaledTime_; }
    float realtimeSinceStartup() const;
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float maximumDeltaTime() const { return maximumDeltaTime_; }
    int frameCount() const { return frameCount_; }
    bool fixedStep() const { return fixedStep_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int vSyncCount() const { return vSyncCount_; }
    void setVSyncCount(int n) { vSyncCount_ = n; }
    bool inFrame() const { return inFrame_; }

    // The source of the shared draws (Random), seeded from the options.
    RandomSource& random() { return random_; }

    // Application events from the backend.
    void sendApplicationFocus(bool focused);
    void sendApplicationPause(bool paused);
    void sendApplicationQuit();
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Runs fn after every deferred destroy of the current frame (or now, between frames).
    void atEndOfFrame(std::function<void()> fn) { endOfFrame_.push_back(std::move(fn)); }

    // Internal: used by GameObject and Component.
    void registerComponent(Component& c);
    void unregisterComponent(Component& c);
    void queueStart(Component& c);
    void notifyDisabled(Component& c);
    void notifyDestroyed(Component& c);
    // While building a document tree, activation callbacks wait until the tree is complete.
    void beginConstruction() { ++constructionDepth_; }
    void endConstruction();
    bool constructing() const { return constructionDepth_ > 0; }
    void deferActivation(GameObject& root) { pendingActivation_.push_back(Ref<GameObject>(&root)); }

private:
    Runtime(RuntimeOptions options);
    void advanceTime(float unscaled);
    void runFrame();
    void flushDestroys();
    void destroyNow(GameObject& object);
    void destroyNow(Component& component);
    template <class T>
    static size_t systemId() {
        static const size_t id = nextSystemId()++;
        return id;
    }
    static size_t& nextSystemId();

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<Component*> components_;  // creation order; null slots compacted between frames
    size_t nullSlots_ = 0;
    // Slots of components_ whose class has its own update (lateUpdate), in order:
    // a scene holds far more transforms, colliders and renderers than updaters.
    // New components join at the end; rebuilt before a pass after a compaction or
    // when a component turned out to keep an empty hook.
    std::vector<size_t> updaters_, lateUpdaters_;
    bool updatersDirty_ = true;
    void refreshUpdaters();
    void noteEmptyHooks(Component& c);
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<Ref<GameObject>> pendingActivation_;
    std::vector<std::function<void()>> endOfFrame_;
    // Destroyed now, memory released at the end of the frame.
    std::vector<std::unique_ptr<GameObject>> freedObjects_;
    std::vector<std::unique_ptr<Component>> freedComponents_;
    std::vector<std::unique_ptr<FrameSystem>> systems_;
    std::vector<FrameSystem*> systemOrder_;
    int constructionDepth_ = 0;
    int iterating_ = 0;

    float deltaTime_ = 0, unscaledDeltaTime_ = 0, time_ = 0, unscaledTime_ = 0;
    float timeScale_ = 1, maximumDeltaTime_ = 1.0f / 3.0f;
    double realTimeFixed_ = 0;
    int frameCount_ = 0;
    bool fixedStep_ = false;
    int targetFrameRate_ = -1;
    int vSyncCount_ = 1;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool firstTick_ = true;
    std::chrono::steady_clock::time_point startClock_, lastClock_;
    uint64_t nextSceneHandle_ = 1;
    RandomSource random_;
    friend class Scene;
};

// Shorthands over the current runtime.
struct Time {
    static float deltaTime() { return Runtime::current().deltaTime(); }
    static float unscaledDeltaTime() { return Runtime::current().unscaledDeltaTime(); }
    static float time() { return Runtime::current().time(); }
    static float unscaledTime() { return Runtime::current().unscaledTime(); }
    static float realtimeSinceStartup() { return Runtime::current().realtimeSinceStartup(); }
    static float timeScale() { return Runtime::current().timeScale(); }
    static void setTimeScale(float s) { Runtime::current().setTimeScale(s); }
    static int frameCount() { return Runtime::current().frameCount(); }
};

inline void destroy(GameObject& o) { Runtime::current().destroy(o); }
inline void destroy(Component& c) { Runtime::current().destroy(c); }
inline void destroyImmediate(GameObject& o) { Runtime::current().destroyImmediate(o); }
inline void destroyImmediate(Component& c) { Runtime::current().destroyImmediate(c); }
inline void dontDestroyOnLoad(GameObject& o) { Runtime::current().dontDestroyOnLoad(o); }
template <class T> T* findObjectOfType(bool includeInactive = false) {
    return Runtime::current().findObjectOfType<T>(includeInactive);
}
template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) {
    return Runtime::current().findObjectsOfType<T>(includeInactive);
}

} // namespace rt

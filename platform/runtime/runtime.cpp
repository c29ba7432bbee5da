/*
 * Runs one frame at a time: advancing the clocks, then alternating system stages with passes that
 * start, update and late-update components. Components sit in one creation-ordered list and are
 * addressed by slot, so destruction blanks a slot and the list is closed up only at the end of a
 * frame. Destroying has two steps: callbacks, notifications and unlinking happen at once, while
 * the memory is parked until flushDestroys. Callbacks may create, destroy or queue more work at
 * almost any point, so queues are moved out before they are walked.
 */
#include "platform/runtime/runtime.h"
#include "platform/log/log.h"
#include <algorithm>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <unordered_set>

namespace rt {

namespace {

std::unique_ptr<Runtime>& currentRuntime() {
    static std::unique_ptr<Runtime> r;
    return r;
}

// Lists a parent before its children; destroyNow relies on this when it walks the list backwards
// to free the deepest objects first.
void collectSubtree(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (Transform* c : g.transform().children()) collectSubtree(c->gameObject(), out);
}

} // namespace

// One counter serves every system type and outlives each runtime. A type that drew id 3 keeps it,
// so a fresh runtime using it first resizes systems_ to 4 and leaves slots 0 to 2 empty.
size_t& Runtime::nextSystemId() {
    static size_t id = 0;
    return id;
}

Runtime::Runtime(RuntimeOptions options) : fixedStep_(options.fixedStep), random_(options.seed) {
    startClock_ = lastClock_ = std::chrono::steady_clock::now();
    // Kept outside scenes_, so name lookups, the scene list and the fallback active scene do not
    // see it.
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", "", -1);
    persistent_->persistent_ = true;
}

Runtime& Runtime::create(RuntimeOptions options) {
    shutdown();
    currentRuntime().reset(new Runtime(options));
    return *currentRuntime();
}

// Makes a runtime with default options when there is none; code that must not bring one to life
// checks exists() first.
Runtime& Runtime::current() {
    auto& r = currentRuntime();
    if (!r) r.reset(new Runtime(RuntimeOptions{}));
    return *r;
}

bool Runtime::exists() { return static_cast<bool>(currentRuntime()); }

void Runtime::shutdown() {
    auto& r = currentRuntime();
    if (!r) return;
    // Objects first: their onDisable/onDestroy may still talk to systems.
    while (!r->scenes_.empty()) r->unloadScene(*r->scenes_.back());
    for (GameObject* g : r->persistent_->rootGameObjects()) r->destroyNow(*g);
    // Parked objects are freed while the systems still exist, since their destructors may look one
    // up.
    r->freedComponents_.clear();
    r->freedObjects_.clear();
    r->endOfFrame_.clear();
    // Holds raw pointers into systems_, so it empties first and no notification can reach a system
    // that is gone.
    r->systemOrder_.clear();
    // Each slot empties before its system goes, so a system's destructor that looks
    // another up (findSystem) finds it or nothing, never one half destroyed.
    for (auto& system : r->systems_) system.reset();
    r->systems_.clear();
    r.reset();
}

Runtime::~Runtime() = default;

float Runtime::realtimeSinceStartup() const {
    if (fixedStep_) return static_cast<float>(realTimeFixed_);
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - startClock_).count();
}

// The cap applies before the time scale, and real time is not capped. With a step of 0.5, a cap of
// 1/3 and a scale of 2, real time gains 0.5, unscaled time 0.333 and game time 0.667.
void Runtime::advanceTime(float unscaled) {
    if (unscaled < 0) unscaled = 0;
    realTimeFixed_ += unscaled;
    unscaledDeltaTime_ = std::min(unscaled, maximumDeltaTime_);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;
}

void Runtime::tick() {
    auto now = std::chrono::steady_clock::now();
    float dt;
    // The first frame has no earlier frame to measure from, so it takes the nominal step instead
    // of the time spent since construction.
    if (fixedStep_ || firstTick_) dt = 1.0f / 60.0f;
    else dt = std::chrono::duration<float>(now - lastClock_).count();
    firstTick_ = false;
    lastClock_ = now;
    advanceTime(dt);
    runFrame();
}

void Runtime::tick(float dt) {
    firstTick_ = false;
    // Moves the reference point, so a following tick() measures from this frame and not from an
    // older one.
    lastClock_ = std::chrono::steady_clock::now();
    advanceTime(dt);
    runFrame();
}

void Runtime::runFrame() {
    inFrame_ = true;
    auto stage = [this](FrameStage s) {
        // Indexed with a live size because a stage may create a system, which grows the vector;
        // the newcomer then receives this same stage.
        for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->frameStage(s);
    };
    stage(FrameStage::Input);
    stage(FrameStage::SceneLoads);

    std::vector<Ref<Component>> starting;
    // Components queued by a start() below land in the emptied list and wait for the next frame.
    starting.swap(pendingStart_);
    for (auto& ref : starting) {
        Component* c = ref.get();
        if (!c) continue;
        // Cleared even when the start is skipped, because the component has left the queue either
        // way.
        c->startQueued_ = false;
        if (c->started_ || !c->enableDelivered_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        invokeGuarded(*c, "start", [&] { c->start(); });
    }

    stage(FrameStage::Physics);

    refreshUpdaters();
    // While this is above zero flushDestroys does not compact, which would shift the slots the
    // pass is walking.
    ++iterating_;
    // The count is fixed up front, so components registered during the pass wait, though push_back
    // may still move the vector.
    for (size_t k = 0, n = updaters_.size(); k < n; ++k) {
        size_t i = updaters_[k];
        Component* c = components_[i];
        if (c && c->started_ && c->enableDelivered_) {
            invokeGuarded(*c, "update", [&] { c->update(); });
            // If the update destroyed its own component the slot is now null and the note is
            // skipped. Noting only marks the lists dirty; they are not rebuilt under this loop.
            if (components_[i] == c && c->noUpdate_) noteEmptyHooks(*c);
        }
    }
    --iterating_;

    stage(FrameStage::Routines);
    stage(FrameStage::Tweens);

    // Updates, routines and tweens may have added components or exposed empty hooks since the
    // first refresh.
    refreshUpdaters();
    ++iterating_;
    for (size_t k = 0, n = lateUpdaters_.size(); k < n; ++k) {
        size_t i = lateUpdaters_[k];
        Component* c = components_[i];
        if (c && c->started_ && c->enableDelivered_) {
            invokeGuarded(*c, "lateUpdate", [&] { c->lateUpdate(); });
            if (components_[i] == c && c->noLateUpdate_) noteEmptyHooks(*c);
        }
    }
    --iterating_;

    stage(FrameStage::Render);
    flushDestroys();
    stage(FrameStage::EndOfFrame);
    inFrame_ = false;
}

namespace {

// Classes seen keeping the empty update or lateUpdate: their instances are left
// out of the passes from their creation on.
struct EmptyHooks {
    std::unordered_set<std::type_index> update, lateUpdate;
};
// Lives as long as the process, so a class learned in one runtime is left out from the start in
// the next.
EmptyHooks& emptyHooks() {
    static EmptyHooks hooks;
    return hooks;
}

} // namespace

void Runtime::noteEmptyHooks(Component& c) {
    if (c.noUpdate_) emptyHooks().update.insert(typeid(c));
    if (c.noLateUpdate_) emptyHooks().lateUpdate.insert(typeid(c));
    updatersDirty_ = true;
}

void Runtime::refreshUpdaters() {
    if (!updatersDirty_) return;
    updatersDirty_ = false;
    updaters_.clear();
    lateUpdaters_.clear();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c) continue;
        if (!c->noUpdate_) updaters_.push_back(i);
        if (!c->noLateUpdate_) lateUpdaters_.push_back(i);
    }
}

void Runtime::flushDestroys() {
    // Destroys may queue more destroys (onDestroy of one destroys another).
    for (int guard = 0; guard < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++guard) {
        // Taken out first so that requests made by callbacks go to a fresh list for the next
        // round. Whatever remains after 16 rounds stays queued for the next flush.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) destroyNow(*c);
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& r : objs)
            if (GameObject* g = r.get()) destroyNow(*g);
    }
    freedComponents_.clear();
    freedObjects_.clear();
    // A callback that registers another one here defers it to the next flush.
    auto fns = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& f : fns) f();
    // Closes the gaps in order: A, null, B, null, C becomes A, B, C with indices 0, 1, 2. The
    // write position never passes the read position, so no unread entry is lost. The updater lists
    // hold old slots and must be rebuilt.
    if (nullSlots_ > 0 && iterating_ == 0) {
        size_t w = 0;
        for (size_t i = 0; i < components_.size(); ++i) {
            if (!components_[i]) continue;
            components_[i]->registryIndex_ = w;
            components_[w++] = components_[i];
        }
        components_.resize(w);
        nullSlots_ = 0;
        updatersDirty_ = true;
    }
}

Scene& Runtime::createScene(const std::string& name, const std::string& path, int buildIndex) {
    scenes_.push_back(std::make_unique<Scene>(name, path, buildIndex));
    Scene& s = *scenes_.back();
    if (!active_) active_ = &s;
    return s;
}

Scene& Runtime::activeScene() {
    // Falls back to the oldest loaded scene; with none loaded, createScene makes one and sets
    // active_ itself.
    if (!active_) {
        if (!scenes_.empty()) active_ = scenes_.front().get();
        else createScene("Untitled");
    }
    return *active_;
}

void Runtime::setActiveScene(Scene& scene) {
    if (scene.persistent_) throw std::logic_error("the persistent scene cannot be the active scene");
    active_ = &scene;
}

Scene& Runtime::persistentScene() { return *persistent_; }

std::vector<Scene*> Runtime::scenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

Scene* Runtime::sceneByName(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

void Runtime::unloadScene(Scene& scene) {
    if (scene.persistent_) throw std::logic_error("the persistent scene cannot be unloaded");
    for (GameObject* g : scene.rootGameObjects()) destroyNow(*g);
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &scene; });
    // Keeps the scene alive until this function returns, so active_ is redirected before the scene
    // is freed.
    std::unique_ptr<Scene> owned;
    if (it != scenes_.end()) {
        owned = std::move(*it);
        scenes_.erase(it);
    }
    if (active_ == &scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

void Runtime::dontDestroyOnLoad(GameObject& object) {
    // The whole hierarchy moves, even when the call names a child deep inside it.
    Transform& root = object.transform().root();
    root.gameObject().setSceneRecursive(*persistent_);
}

// Asking twice is harmless: the first destroy expires the handle, so the second request resolves
// to null.
void Runtime::destroy(GameObject& o) { destroyObjects_.push_back(Ref<GameObject>(&o)); }
void Runtime::destroy(Component& c) { destroyComponents_.push_back(Ref<Component>(&c)); }
void Runtime::destroyImmediate(GameObject& o) { destroyNow(o); }
void Runtime::destroyImmediate(Component& c) { destroyNow(c); }

// Works in whole-subtree phases: deactivate everything, mark everything, call onDestroy, then
// unlink. Each onDestroy therefore runs while the rest of the subtree is still allocated.
void Runtime::destroyNow(GameObject& object) {
    if (object.destroying_) return;
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    for (GameObject* g : subtree)
        for (auto& c : g->components_) c->deliverDeactivation();
    for (GameObject* g : subtree) {
        // Marked before any onDestroy runs, so a callback that destroys something in this subtree
        // returns at once instead of recursing.
        g->destroying_ = true;
        for (auto& c : g->components_) c->destroying_ = true;
    }
    for (GameObject* g : subtree)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            // A component that never awoke gets no onDestroy, but systems are still told about it.
            if (c.awoken_) invokeGuarded(c, "onDestroy", [&] { c.onDestroy(); });
            notifyDestroyed(c);
        }
    if (Transform* p = object.transform().parent()) p->removeChild(&object.transform());
    object.transform().parent_ = nullptr;
    // Free children before parents so no child points at a freed parent.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        for (auto& c : g->components_) {
            unregisterComponent(*c);
            c->expireHandles();
        }
        g->expireHandles();
        g->transform().children_.clear();
        // Freed at the end of the frame: the caller (an awake that destroys its own
        // object, say) may still be running inside it.
        freedObjects_.push_back(g->scene_->release(*g));
    }
}

void Runtime::destroyNow(Component& component) {
    if (component.destroying_) return;
    if (dynamic_cast<Transform*>(&component))
        throw std::logic_error("a Transform cannot be destroyed; destroy its GameObject instead");
    component.deliverDeactivation();
    component.destroying_ = true;
    if (component.awoken_) invokeGuarded(component, "onDestroy", [&] { component.onDestroy(); });
    notifyDestroyed(component);
    unregisterComponent(component);
    component.expireHandles();
    auto& list = component.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &component; });
    if (it != list.end()) {
        // Parked, not freed, because the component may be destroying itself from one of its own
        // methods.
        freedComponents_.push_back(std::move(*it));
        list.erase(it);
    }
}

void Runtime::registerComponent(Component& c) {
    c.registryIndex_ = components_.size();
    components_.push_back(&c);
    // Needs the final class, so registration must come after construction: inside a base
    // constructor typeid would name the base.
    std::type_index type(typeid(c));
    EmptyHooks& empty = emptyHooks();
    c.noUpdate_ = c.noUpdate_ || empty.update.count(type) > 0;
    c.noLateUpdate_ = c.noLateUpdate_ || empty.lateUpdate.count(type) > 0;
    // Past the end of a running pass: it is not called before the next one, as before.
    if (!updatersDirty_) {
        // When the lists are dirty nothing is appended, since the coming rebuild picks this slot
        // up from components_.
        if (!c.noUpdate_) updaters_.push_back(c.registryIndex_);
        if (!c.noLateUpdate_) lateUpdaters_.push_back(c.registryIndex_);
    }
}

// Blanks the slot to keep other indices valid; a repeated call fails the pointer check and does
// not count the gap twice.
void Runtime::unregisterComponent(Component& c) {
    if (c.registryIndex_ < components_.size() && components_[c.registryIndex_] == &c) {
        components_[c.registryIndex_] = nullptr;
        ++nullSlots_;
    }
}

void Runtime::queueStart(Component& c) { pendingStart_.push_back(Ref<Component>(&c)); }

void Runtime::notifyDisabled(Component& c) {
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->componentDisabled(c);
}

void Runtime::notifyDestroyed(Component& c) {
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->componentDestroyed(c);
}

void Runtime::endConstruction() {
    if (constructionDepth_ == 0) throw std::logic_error("endConstruction without beginConstruction");
    // Only the outermost end activates anything: with two nested begins, the first end lowers the
    // depth to 1 and returns.
    if (--constructionDepth_ > 0) return;
    auto roots = std::move(pendingActivation_);
    pendingActivation_.clear();
    // Roots destroyed while waiting resolve to null, and inactive ones are passed over.
    for (auto& r : roots)
        if (GameObject* g = r.get(); g && g->activeInHierarchy()) g->propagateActivation(true);
}

void Runtime::sendApplicationFocus(bool focused) {
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->isActiveAndEnabled())
            invokeGuarded(*c, "onApplicationFocus", [&] { c->onApplicationFocus(focused); });
}

void Runtime::sendApplicationPause(bool paused) {
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->isActiveAndEnabled())
            invokeGuarded(*c, "onApplicationPause", [&] { c->onApplicationPause(paused); });
}

void Runtime::sendApplicationQuit() {
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->isActiveAndEnabled())
            invokeGuarded(*c, "onApplicationQuit", [&] { c->onApplicationQuit(); });
}

} // namespace rt

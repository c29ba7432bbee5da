/*
 * Turns scene names and build indexes into loaded scenes, and unloads them again. A request
 * becomes an operation that step drives through reading, checking and activation: queued ones
 * advance one step per SceneLoads stage, while loadScene loops until its own is done. Operations
 * remember their scene by handle, so a scene that has gone is found missing instead of being
 * reached through a stale pointer. Completion goes through finish, which reports an error, marks
 * the operation done and then runs its callbacks.
 */
#include "platform/scene_loading/scene_loader.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/log/log.h"
#include <filesystem>
#include <stdexcept>

namespace rt {

const char* loadModeName(LoadMode mode) { return mode == LoadMode::Single ? "Single" : "Additive"; }

namespace {

// Null for handle 0, which an operation has until it is given a scene, and for a scene since
// unloaded. The runtime check lets an operation outlive its runtime.
Scene* sceneByHandle(uint64_t handle) {
    if (!handle || !Runtime::exists()) return nullptr;
    for (Scene* s : Runtime::current().scenes())
        if (s->handle() == handle) return s;
    return nullptr;
}

// "GameScene" or "sub/GameScene" (also with a leading "scenes/") -> "sub/GameScene".
std::string relativeName(std::string name) {
    // "scenes/sub/GameScene.json" loses 7 characters in front and 5 at the end, giving
    // "sub/GameScene".
    if (name.rfind("scenes/", 0) == 0) name = name.substr(7);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) name.resize(name.size() - 5);
    return name;
}

std::string stemOf(const std::string& rel) {
    size_t slash = rel.find_last_of('/');
    return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

template <class List, class... A>
void notify(const List& list, A&... args) {
    // The copy also fixes who is called: a listener added during the round waits for the next one,
    // and one removed during it is still called this time.
    auto copy = list;  // listeners may remove themselves
    for (auto& [id, fn] : copy) fn(args...);
}

} // namespace

Scene* AsyncOperation::scene() const { return sceneByHandle(sceneHandle_); }

void AsyncOperation::onCompleted(std::function<void(AsyncOperation&)> callback) {
    if (done_) callback(*this);
    else completed_.push_back(std::move(callback));
}

// Read once and then kept. A missing file is not an error: the list stays empty and buildIndexOf
// gives -1 for each name.
const std::vector<std::string>& SceneLoader::buildList() {
    if (buildListRead_) return buildList_;
    buildListRead_ = true;
    std::string file = Assets::resolve("scenes/build.json");
    std::string shown = Assets::displayPath(file);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return buildList_;
    Json j = Assets::parseJson(Assets::readText(file), shown);
    if (!j.is_array()) throw DocumentError(shown + ": expected an array of scene names, found " + j.type_name());
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string())
            throw DocumentError(shown + ": field '[" + std::to_string(i) + "]': expected a scene name, found " + j[i].type_name());
        buildList_.push_back(relativeName(j[i].get<std::string>()));
    }
    return buildList_;
}

// Exact names win over bare ones: with "sub/GameScene" at 0 and "GameScene" at 1, "GameScene"
// gives 1. Only without an exact match does the second pass compare the part after the last slash,
// and the first such entry is taken.
int SceneLoader::buildIndexOf(const std::string& name) {
    std::string rel = relativeName(name);
    auto& list = buildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == rel) return static_cast<int>(i);
    for (size_t i = 0; i < list.size(); ++i)
        if (stemOf(list[i]) == rel) return static_cast<int>(i);
    return -1;
}

std::string SceneLoader::nameAt(int buildIndex) {
    auto& list = buildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size()))
        throw std::out_of_range("scene build index " + std::to_string(buildIndex) + " is outside the build list of " +
                                std::to_string(list.size()) + " scenes");
    return list[static_cast<size_t>(buildIndex)];
}

std::shared_ptr<AsyncOperation> SceneLoader::makeLoad(const std::string& name, LoadMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    std::string rel = relativeName(name);
    int index = buildIndexOf(rel);
    // A bare name takes on its listed folder here: "GameScene" listed as "sub/GameScene" gets the
    // path "scenes/sub/GameScene" and keeps "GameScene" as its name.
    if (index >= 0) rel = buildList()[static_cast<size_t>(index)];
    op->mode_ = mode;
    op->name_ = stemOf(rel);
    op->path_ = "scenes/" + rel;
    op->file_ = Assets::displayPath(Assets::resolve(op->path_ + ".json"));
    op->buildIndex_ = index;
    return op;
}

void SceneLoader::loadScene(const std::string& name, LoadMode mode) {
    auto op = makeLoad(name, mode);
    Runtime& rt = Runtime::current();
    if (rt.inFrame()) {
        // Capturing op by value keeps the operation alive until the frame ends. It never enters
        // the queue, so an asynchronous load waiting for activation does not hold it back.
        rt.atEndOfFrame([this, op] {
            while (!step(*op, false)) {}
        });
        return;
    }
    while (!step(*op, false)) {}
    // finish has already logged the error or passed it to the listeners; the throw tells the
    // direct caller as well.
    if (op->failed()) throw DocumentError(op->error());
}

void SceneLoader::loadScene(int buildIndex, LoadMode mode) { loadScene(nameAt(buildIndex), mode); }

std::shared_ptr<AsyncOperation> SceneLoader::loadSceneAsync(const std::string& name, LoadMode mode) {
    auto op = makeLoad(name, mode);
    queue_.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneLoader::loadSceneAsync(int buildIndex, LoadMode mode) {
    return loadSceneAsync(nameAt(buildIndex), mode);
}

std::shared_ptr<AsyncOperation> SceneLoader::unloadSceneAsync(const std::string& name) {
    if (Scene* s = getSceneByName(name)) return unloadSceneAsync(*s);
    auto op = std::make_shared<AsyncOperation>();
    op->kind_ = AsyncOperation::Kind::Unload;
    op->name_ = name;
    // Completes without being queued, so a callback the caller adds afterwards runs at once.
    finish(*op, "scene '" + name + "' is not loaded");
    return op;
}

std::shared_ptr<AsyncOperation> SceneLoader::unloadSceneAsync(Scene& scene) {
    auto op = std::make_shared<AsyncOperation>();
    op->kind_ = AsyncOperation::Kind::Unload;
    op->name_ = scene.name();
    // Only the handle is kept, because the scene may be unloaded by something else before this
    // operation's turn comes.
    op->sceneHandle_ = scene.handle();
    queue_.push_back(op);
    return op;
}

void SceneLoader::reloadActiveScene() {
    Scene& s = activeScene();
    // Only scenes made by makeLoad are sure to have a path under "scenes/" that leads back to a
    // document.
    if (s.path().rfind("scenes/", 0) != 0)
        throw std::logic_error("scene '" + s.name() + "' was not loaded from a scene document and cannot be reloaded");
    loadScene(s.path(), LoadMode::Single);
}

void SceneLoader::frameStage(FrameStage stage) {
    if (stage != FrameStage::SceneLoads || queue_.empty()) return;
    // The operation is popped only once done, so an unfinished one stays at the front. Callbacks
    // may queue more requests meanwhile, as those go to the back.
    auto op = queue_.front();
    if (step(*op, true)) queue_.pop_front();
}

// With waitForActivation false, a load takes two calls: one reads, the next checks and activates.
// With it true, a held load returns at step 2 each time without being read or checked again.
bool SceneLoader::step(AsyncOperation& op, bool waitForActivation) {
    if (op.done_) return true;
    if (op.kind_ == AsyncOperation::Kind::Unload) {
        if (Scene* s = sceneByHandle(op.sceneHandle_)) {
            unloadNow(*s);
            finish(op);
        } else {
            finish(op, "scene '" + op.name_ + "' is no longer loaded");
        }
        return true;
    }
    try {
        switch (op.step_) {
        case 0:
            op.document_ = Assets::parseJson(Assets::readText(Assets::resolve(op.path_ + ".json")), op.file_);
            op.step_ = 1;
            op.progress_ = 0.45f;
            return false;
        case 1:
            checkDocument(op.document_, op.file_);
            op.step_ = 2;
            op.progress_ = 0.9f;
            [[fallthrough]];
        default:
            if (waitForActivation && !op.allowActivation_) return false;
            activate(op);
            return true;
        }
    } catch (const std::exception& e) {
        // An exception from reading, checking or building ends the operation, so a bad document
        // does not block the queue.
        finish(op, e.what());
        return true;
    }
}

void SceneLoader::activate(AsyncOperation& op) {
    Runtime& rt = Runtime::current();
    Scene& scene = rt.createScene(op.name_, op.path_, op.buildIndex_);
    uint64_t handle = scene.handle();
    // References rather than plain pointers, since listeners called before activation may destroy
    // some of these objects.
    std::vector<Ref<GameObject>> roots;
    try {
        // Building comes before any unload, so a document that fails here leaves the earlier
        // scenes untouched.
        for (GameObject* g : buildSceneObjects(op.document_, op.file_, scene)) roots.emplace_back(g);
    } catch (...) {
        rt.unloadScene(scene);  // nothing of it was activated
        throw;
    }
    op.document_ = Json();
    if (op.mode_ == LoadMode::Single) {
        // The new scene becomes active before the others go, so listeners hear of one change, from
        // the old scene to this one, and not of an interim active scene. An additive load leaves
        // the active scene as it was.
        changeActive(scene);
        for (Scene* s : rt.scenes())
            if (s != &scene) unloadNow(*s);
    }
    // Set before activation, so that scene() already finds the new scene while its components
    // wake.
    op.sceneHandle_ = handle;
    try {
        rt.beginConstruction();
        for (auto& r : roots)
            if (r) rt.deferActivation(*r);
        rt.endConstruction();
    } catch (const std::exception& e) {
        // A scene whose components failed to come up is not loaded: a content error of its file.
        finish(op, op.file_ + ": " + e.what());
        return;
    }
    // Looked up again by handle because a component may have unloaded the new scene while waking;
    // then there is nothing to announce.
    if (Scene* s = sceneByHandle(handle)) notify(loaded_, *s, op.mode_);
    op.progress_ = 1;
    finish(op);
}

void SceneLoader::unloadNow(Scene& scene) {
    Runtime& rt = Runtime::current();
    // Name, path and handle are copied out, and the active check made, while the scene still
    // exists; the listeners run after it is gone.
    SceneInfo info = SceneInfo::of(scene);
    bool wasActive = &rt.activeScene() == &scene;
    rt.unloadScene(scene);
    notify(unloaded_, info);
    if (wasActive && !rt.scenes().empty()) notify(activeChanged_, info, rt.activeScene());
}

// An empty error means success. Failure listeners run before done_ is set, completion callbacks
// after it.
void SceneLoader::finish(AsyncOperation& op, const std::string& error) {
    if (!error.empty()) {
        op.error_ = error;
        if (failed_.empty()) {
            Log::error(std::string(op.kind_ == AsyncOperation::Kind::Load ? "[SceneLoader::loadScene] Error: "
                                                                            : "[SceneLoader::unloadScene] Error: ") +
                       error);
        } else {
            auto listeners = failed_;
            for (auto& [id, fn] : listeners) fn(error);
        }
    }
    op.done_ = true;
    // Moving the list out first means each callback runs once, and one added from inside a
    // callback runs at once because done_ is already set.
    auto callbacks = std::move(op.completed_);
    op.completed_.clear();
    for (auto& c : callbacks) c(op);
}

void SceneLoader::changeActive(Scene& next) {
    Runtime& rt = Runtime::current();
    Scene& previous = rt.activeScene();
    if (&previous == &next) return;
    // Taken before the switch, so listeners get the previous scene as plain data.
    SceneInfo info = SceneInfo::of(previous);
    rt.setActiveScene(next);
    notify(activeChanged_, info, next);
}

Scene& SceneLoader::activeScene() { return Runtime::current().activeScene(); }

void SceneLoader::setActiveScene(Scene& scene) { changeActive(scene); }

int SceneLoader::sceneCount() const { return static_cast<int>(Runtime::current().scenes().size()); }

Scene& SceneLoader::getSceneAt(int index) const {
    auto scenes = Runtime::current().scenes();
    if (index < 0 || index >= static_cast<int>(scenes.size()))
        throw std::out_of_range("scene index " + std::to_string(index) + " is outside the " + std::to_string(scenes.size()) +
                                " loaded scenes");
    return *scenes[static_cast<size_t>(index)];
}

Scene* SceneLoader::getSceneByName(const std::string& name) const { return Runtime::current().sceneByName(name); }

Scene* SceneLoader::getSceneByBuildIndex(int buildIndex) const {
    for (Scene* s : Runtime::current().scenes())
        if (s->buildIndex() == buildIndex && buildIndex >= 0) return s;
    return nullptr;
}

int SceneLoader::addSceneLoaded(std::function<void(Scene&, LoadMode)> fn) {
    loaded_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

int SceneLoader::addSceneUnloaded(std::function<void(const SceneInfo&)> fn) {
    unloaded_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

int SceneLoader::addActiveSceneChanged(std::function<void(const SceneInfo&, Scene&)> fn) {
    activeChanged_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

// Ids come from one counter shared by the four lists, so an id matches in at most one of them and
// an unknown id changes nothing.
void SceneLoader::removeListener(int id) {
    auto drop = [id](auto& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->first == id) { list.erase(it); return; }
    };
    drop(loaded_);
    drop(unloaded_);
    drop(activeChanged_);
    drop(failed_);
}

int SceneLoader::addFailed(std::function<void(const std::string&)> fn) {
    failed_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

} // namespace rt

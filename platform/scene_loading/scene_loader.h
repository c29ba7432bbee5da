// Loading scene documents (assets/scenes/<name>.json, see document.h) by name or
// build index. The build list assets/scenes/build.json names the application's
// scenes in order (["MainMenuScene", "GameScene"]); a scene's build index is its
// place there, or -1 for a scene that is not listed.
//
// Asynchronous loads advance in FrameStage::SceneLoads, one queued operation at a
// time, in request order:
//   frame 1  read and parse the document                        progress 0.45
//   frame 2  check its structure, load the templates it names   progress 0.9
//            then, once allowSceneActivation is on (same frame or later):
//            build the scene, unload the others in single mode, make it active,
//            awake/onEnable of all its objects, sceneLoaded     progress 1, done
// Components of the new scene start in the same frame's start phase. A load that
// waits for activation holds back every operation queued after it.
//
// Single mode unloads every loaded scene except the persistent one (objects made
// to survive with dontDestroyOnLoad). A document that fails logs an error naming
// the file and the field path; the operation completes with failed() set and
// nothing of the new scene remains (the old scenes stay loaded).
#pragma once
#include "platform/assets/fields.h"
#include "platform/runtime/runtime.h"
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

enum class LoadMode { Single, Additive };
const char* loadModeName(LoadMode mode);  // "Single", "Additive"

// What is left of a scene once it is unloaded.
struct SceneInfo {
    std::string name;
    std::string path;
    int buildIndex = -1;
    uint64_t handle = 0;
    static SceneInfo of(const Scene& s) { return {s.name(), s.path(), s.buildIndex(), s.handle()}; }
};

class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allowActivation_; }
    void setAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& sceneName() const { return name_; }
    LoadMode mode() const { return mode_; }
    // The loaded scene once done, while it stays loaded.
    Scene* scene() const;
    // Runs when the operation completes (also on failure); at once if it already has.
    void onCompleted(std::function<void(AsyncOperation&)> callback);

private:
    friend class SceneLoader;
    enum class Kind { Load, Unload };
    Kind kind_ = Kind::Load;
    LoadMode mode_ = LoadMode::Single;
    std::string name_, path_, file_;
    int buildIndex_ = -1;
    int step_ = 0;
    float progress_ = 0;
    bool done_ = false;
    bool allowActivation_ = true;
    std::string error_;
    uint64_t sceneHandle_ = 0;
    Json document_;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

class SceneLoader : public FrameSystem {
public:
    static SceneLoader& get() { return Runtime::current().system<SceneLoader>(); }

    // Loads now when called between frames (throws DocumentError on a bad document);
    // called during a frame, the load happens at the end of that frame and a bad
    // document is logged.
    void loadScene(const std::string& name, LoadMode mode = LoadMode::Single);
    void loadScene(int buildIndex, LoadMode mode = LoadMode::Single);
    std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name, LoadMode mode = LoadMode::Single);
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex, LoadMode mode = LoadMode::Single);
    // Unloads in the next SceneLoads stage; an unknown scene fails at once (logged).
    std::shared_ptr<AsyncOperation> unloadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> unloadSceneAsync(Scene& scene);
    // Loads the active scene again by name, in single mode (see loadScene for timing).
    void reloadActiveScene();

    Scene& activeScene();
    void setActiveScene(Scene& scene);
    int sceneCount() const;
    Scene& getSceneAt(int index) const;
    Scene* getSceneByName(const std::string& name) const;
    // The loaded scene with that build index, or null.
    Scene* getSceneByBuildIndex(int buildIndex) const;

    const std::vector<std::string>& buildList();
    int sceneCountInBuildSettings() { return static_cast<int>(buildList().size()); }
    int buildIndexOf(const std::string& name);

    // Runtime notifications; each returns an id for removeListener.
    int addSceneLoaded(std::function<void(Scene&, LoadMode)> fn);
    int addSceneUnloaded(std::function<void(const SceneInfo&)> fn);
    int addActiveSceneChanged(std::function<void(const SceneInfo& previous, Scene& next)> fn);
    // A failed load or unload: its listeners take over the report, so nothing is
    // logged while one is registered (the executable turns it into its exit status).
    int addFailed(std::function<void(const std::string& error)> fn);
    void removeListener(int id);

    void frameStage(FrameStage stage) override;

private:
    std::shared_ptr<AsyncOperation> makeLoad(const std::string& name, LoadMode mode);
    std::string nameAt(int buildIndex);
    // Advances one step; returns true when the operation is done.
    bool step(AsyncOperation& op, bool waitForActivation);
    void activate(AsyncOperation& op);
    void unloadNow(Scene& scene);
    void finish(AsyncOperation& op, const std::string& error = {});
    void changeActive(Scene& next);

    std::deque<std::shared_ptr<AsyncOperation>> queue_;
    std::vector<std::string> buildList_;
    bool buildListRead_ = false;
    int nextListener_ = 1;
    std::vector<std::pair<int, std::function<void(Scene&, LoadMode)>>> loaded_;
    std::vector<std::pair<int, std::function<void(const SceneInfo&)>>> unloaded_;
    std::vector<std::pair<int, std::function<void(const SceneInfo&, Scene&)>>> activeChanged_;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> failed_;
};

} // namespace rt

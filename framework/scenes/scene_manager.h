// The persistent service that changes scenes. At start it stamps the play
// times into the progress record and takes a player whose saved level is 1
// straight into the game scene (everyone else stays in the menu scene). A
// single-mode load runs behind a cover:
//   Idle -> Covering (load accepted, activation held) -> Loading (activation on,
//   progress routine) -> Uncovering (load complete) -> Idle (uncover finished).
// Requests in any state but Idle are refused with a log line. Progress goes out
// as "SceneLoadingProgress" (0 at the start, about every 0.1 s, 1 at the end).
// Additive scenes are tracked by name and all unloaded by every single-mode request.
#pragma once
#include "framework/core/event.h"
#include "framework/core/singleton.h"
#include "framework/data/data_so.h"
#include "framework/scenes/scene_names.h"
#include "framework/scenes/transition_agent.h"
#include "framework/scenes/scene_transition.h"
#include "platform/routines/routine.h"
#include "platform/object/object.h"
#include <memory>
#include <string>
#include <vector>

namespace rt {
class AsyncOperation;
class Scene;
} // namespace rt

namespace TolvarLib {

// The scene that was requested and the transition that covers and uncovers it.
struct ActiveScene {
    std::string sceneName;
    std::shared_ptr<ISceneTransition> transition;
};

class SceneManager : public SingletonDontDestroy<SceneManager> {
public:
    static constexpr const char* SCENE_LOADING_PROGRESS = "SceneLoadingProgress";
    static constexpr const char* SCENE_LOADING_COMPLETE = "SceneLoadingComplete";
    using Operation = std::shared_ptr<rt::AsyncOperation>;

    // Set the first time a single-mode load of the game scene is requested.
    bool playedAtLeastOneLevel = false;

    // Single-mode load behind a new default transition. Loads are always
    // asynchronous: loadAsync has no effect.
    void pushScene(const std::string& sceneName, bool loadAsync = true);
    void pushScene(const std::string& sceneName, std::shared_ptr<ISceneTransition> transition, bool loadAsync = true);
    // Additive load (once per name until it is unloaded).
    void addScene(const std::string& sceneName);
    // "" unloads the most recently added scene. A name that is not in the list
    // (or an empty list) throws std::out_of_range and unloads nothing.
    void unloadAdditiveScene(const std::string& sceneName = "");

    // State, for the screens that ask and for tests.
    const ActiveScene& currentScene() const { return _currentScene; }
    const ActiveScene& prevScene() const { return _prevScene; }
    const Operation& sceneOperation() const { return _sceneOperation; }
    const std::vector<std::string>& loadedAdditiveScenes() const { return _loadedAdditiveScenes; }
    float sceneTotalLoadTime() const { return _sceneTotalLoadTime; }
    int sceneCount() const { return _sceneCount; }
    int sceneCountInBuildSettings() const { return _sceneCountInBuildSettings; }

    // Designer references (also settable from code).
    const std::shared_ptr<DataSO>& dataSO() const { return _dataSO; }
    void setDataSO(std::shared_ptr<DataSO> data) { _dataSO = std::move(data); }
    TransitionAgent* transitionAgent() const;
    void setTransitionAgent(TransitionAgent* agent);

    void onSceneLoadingComplete(rt::Object* sender, const Event<Operation>& e);

    void onEnable() override;
    void onDisable() override;
    void start() override;

    FIELDS_AS("_playedAtLeastOneLevel, _dataSO, _transitionAgent", playedAtLeastOneLevel, _dataSO, _transitionAgent)

private:
    void initialSceneOperations();
    void loadSceneAsync(const std::string& sceneName, std::shared_ptr<ISceneTransition> transition);
    void loadAdditiveScene(const std::string& sceneName, bool allowSceneActivation);
    void unloadAllAdditiveScenes();
    rt::Routine sceneLoading(Operation operation);
    // The designer's agent, or the one in the loaded scenes when none is set.
    TransitionAgent& agent();

    std::shared_ptr<DataSO> _dataSO;
    rt::Ref<TransitionAgent> _transitionAgent;
    Operation _sceneOperation;
    ActiveScene _currentScene;
    ActiveScene _prevScene;
    float _sceneTotalLoadTime = 0;
    std::vector<std::string> _loadedAdditiveScenes;
    std::int32_t _sceneCount = 0;
    std::int32_t _sceneCountInBuildSettings = 0;
    std::vector<int> runtimeListeners_;
};

} // namespace TolvarLib

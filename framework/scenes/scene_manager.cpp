/*
 * Changes scenes behind a cover, one single-mode load at a time. A request starts a held load, the
 * TransitionAgent raises the cover, and its callback lets the scene activate and starts a polling
 * routine, whose completion event lowers the cover again. _sceneOperation is the busy mark: it is
 * set when a load starts and cleared when the cover is down, and requests in between return early.
 * Additive scenes bypass the cover and are tracked by name.
 */
#include "framework/scenes/scene_manager.h"
#include "framework/core/tolvar_extensions.h"
#include "framework/core/utils.h"
#include "framework/data/data_so.h"
#include "framework/data/database.h"
#include "framework/scenes/decimal_text.h"
#include "framework/scenes/transition_agent.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/scene_loading/scene_loader.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

RT_REGISTER_COMPONENT_AS(TolvarLib::SceneManager, "SceneManager")

namespace TolvarLib {

using rt::Log;
using rt::SceneLoader;

TransitionAgent* SceneManager::transitionAgent() const { return _transitionAgent.get(); }
void SceneManager::setTransitionAgent(TransitionAgent* agent) { _transitionAgent = agent; }

TransitionAgent& SceneManager::agent() {
    // The agent found is kept, so the lookup runs again only when the reference tests empty.
    if (!_transitionAgent) _transitionAgent = SingletonDontDestroy<TransitionAgent>::instance();
    if (!_transitionAgent) throw std::logic_error("[SceneManager] there is no TransitionAgent to cover the scene change");
    return *_transitionAgent;
}

void SceneManager::onEnable() {
    SceneLoader& loader = SceneLoader::get();
    // The ids are collected so that onDisable() can remove exactly these listeners; left in place,
    // they would log twice after the next enable.
    runtimeListeners_.push_back(loader.addSceneLoaded([](rt::Scene& scene, rt::LoadMode mode) {
        Log::info("[SceneManager::OnSceneLoaded] " + scene.name() + ", Mode: " + rt::loadModeName(mode));
    }));
    runtimeListeners_.push_back(loader.addSceneUnloaded([](const rt::SceneInfo& scene) {
        Log::info("[SceneManager::onSceneUnloaded] " + scene.name);
    }));
    runtimeListeners_.push_back(loader.addActiveSceneChanged([](const rt::SceneInfo& previous, rt::Scene& next) {
        Log::info("[SceneManager::onActiveSceneChanged] Current: " + previous.name + ", Next: " + next.name());
    }));
}

void SceneManager::onDisable() {
    // The loader is reached only while the runtime exists, since this can run during shutdown.
    if (!rt::Runtime::exists()) return;
    SceneLoader& loader = SceneLoader::get();
    for (int id : runtimeListeners_) loader.removeListener(id);
    runtimeListeners_.clear();
}

void SceneManager::start() { initialSceneOperations(); }

void SceneManager::initialSceneOperations() {
    // Falls back to the first save record. The cast gives null if that record is not a DataSO,
    // which leads to the error branch below.
    if (!_dataSO)
        if (Database* db = rt::findObjectOfType<Database>(); db && !db->saveData().empty())
            _dataSO = std::dynamic_pointer_cast<DataSO>(db->saveData().front());
    std::string sceneName = SceneNames::Menu;
    if (_dataSO) {
        long long now = Utility::Utils::timestamp();
        // Zero means no launch has been stamped yet, so the first launch time is written once
        // while initialPlayTime changes at every start.
        if (_dataSO->firstLaunchTime == 0) _dataSO->firstLaunchTime = now;
        _dataSO->initialPlayTime = now;
        if (_dataSO->level == 1) {
            sceneName = SceneNames::Game;
            loadSceneAsync(sceneName, DefaultTransition::defaultTransition());
        }
    } else {
        Log::error("[SceneManager::initialSceneOperations] Error: no DataSO is set; staying in " + sceneName);
    }
    // Records the menu when no load was requested. After a request for the game scene it keeps the
    // name but swaps in a fresh default transition, which is the one that later lowers the cover.
    _currentScene = ActiveScene{sceneName, DefaultTransition::defaultTransition()};
    SceneLoader& loader = SceneLoader::get();
    _sceneCount = loader.sceneCount();
    _sceneCountInBuildSettings = loader.sceneCountInBuildSettings();
    Log::info("[SceneManager::initialSceneOperations] Scene count: " + std::to_string(_sceneCount) +
              ", Scene count in BuildSettings: " + std::to_string(_sceneCountInBuildSettings));
}

void SceneManager::pushScene(const std::string& sceneName, bool loadAsync) {
    pushScene(sceneName, DefaultTransition::defaultTransition(), loadAsync);
}

void SceneManager::pushScene(const std::string& sceneName, std::shared_ptr<ISceneTransition> transition, bool) {
    loadSceneAsync(sceneName, std::move(transition));
}

void SceneManager::loadSceneAsync(const std::string& sceneName, std::shared_ptr<ISceneTransition> transition) {
    if (sceneName == SceneNames::Game && !playedAtLeastOneLevel) playedAtLeastOneLevel = true;
    // Comes before the busy check, so a request that is then refused still unloads the additive
    // scenes.
    unloadAllAdditiveScenes();
    if (_sceneOperation) {
        Log::info("[SceneManager::loadSceneAsync] There is an active scene operation. Cannot execute operations concurrently.");
        return;
    }
    // Checked before the operation is created, so a null transition does not leave the manager
    // marked busy.
    if (!transition) throw std::invalid_argument("[SceneManager::loadSceneAsync] the transition of '" + sceneName + "' is null");
    // Holds the start time until onSceneLoadingComplete() turns it into a duration: started at
    // 12.0 and finished at 14.5, it ends as 2.5.
    _sceneTotalLoadTime = rt::Time::realtimeSinceStartup();
    _prevScene = _currentScene;
    _currentScene = ActiveScene{sceneName, transition};
    _sceneOperation = SceneLoader::get().loadSceneAsync(sceneName, rt::LoadMode::Single);
    // Holds the new scene back until the cover is up; the callback below releases it.
    _sceneOperation->setAllowSceneActivation(false);
    rt::Ref<SceneManager> self(this);
    // With zero durations and no wait this callback runs before transitionIn() returns, so
    // _sceneOperation and _currentScene must already be set here.
    agent().transitionIn(transition, [self] {
        if (!self || !self->_sceneOperation) return;
        self->_sceneOperation->setAllowSceneActivation(true);
        // Added before the routine starts, so the completion event finds its handler, and added
        // anew for each load because the handler removes itself.
        addListener(*self, SCENE_LOADING_COMPLETE,
                    EventHandler<Operation>(self.get(), &SceneManager::onSceneLoadingComplete));
        rt::startRoutine(*self, self->sceneLoading(self->_sceneOperation));
    });
}

rt::Routine SceneManager::sceneLoading(Operation operation) {
    float currentProgress = 0;
    bool shouldContinue = true;
    while (true) {
        dispatchEvent(*this, Event<float>(SCENE_LOADING_PROGRESS, currentProgress), false);
        co_await rt::waitSeconds(0.1f);
        // Only marks the end: this pass still logs the last change and waits a frame. The loop
        // then leaves without sending the final value, and onSceneLoadingComplete() sends the
        // closing 1.
        if (operation->progress() >= 1 && operation->isDone()) shouldContinue = false;
        // The threshold is the smallest positive float, so practically any change in progress is
        // logged and passed on.
        if (std::fabs(operation->progress() - currentProgress) > std::numeric_limits<float>::denorm_min()) {
            Log::info("[SceneManager::sceneLoading] Loading progess: " + decimalText(operation->progress() * 100) + "%");
            currentProgress = operation->progress();
        }
        co_await rt::nextFrame();
        if (!shouldContinue) break;
    }
    dispatchEvent(*this, Event<Operation>(SCENE_LOADING_COMPLETE, operation), true);
}

void SceneManager::onSceneLoadingComplete(rt::Object*, const Event<Operation>&) {
    _sceneTotalLoadTime = rt::Time::realtimeSinceStartup() - _sceneTotalLoadTime;
    dispatchEvent(*this, Event<float>(SCENE_LOADING_PROGRESS, 1.0f), false);
    Log::info("[SceneManager::onSceneLoadingComplete] Scenename: " + _currentScene.sceneName +
              " Load Cost: " + decimalText(_sceneTotalLoadTime) + "sec. ");
    rt::Ref<SceneManager> self(this);
    // The operation is cleared only when the uncovering has finished, which keeps new loads
    // refused until then. The reference guards against a manager destroyed during a longer fade.
    agent().transitionOut(_currentScene.transition, [self] {
        if (self) self->_sceneOperation.reset();
    });
    // Must name the same object and method as the handler added in loadSceneAsync(); if it stayed,
    // the next load would be completed twice.
    removeListener(*this, SCENE_LOADING_COMPLETE, EventHandler<Operation>(this, &SceneManager::onSceneLoadingComplete));
}

void SceneManager::addScene(const std::string& sceneName) { loadAdditiveScene(sceneName, false); }

void SceneManager::loadAdditiveScene(const std::string& sceneName, bool) {
    if (std::find(_loadedAdditiveScenes.begin(), _loadedAdditiveScenes.end(), sceneName) != _loadedAdditiveScenes.end()) {
        Log::info("[SceneManager::loadAdditiveScene] Scene: " + sceneName + " already loaded.");
        return;
    }
    // Activation stays on whatever the caller asked: nothing waits to hold an additive scene back.
    Operation op = SceneLoader::get().loadSceneAsync(sceneName, rt::LoadMode::Additive);
    // Captures the name alone, so it does not depend on the manager still existing. The scene is
    // looked up again on completion and skipped if it is not found.
    op->onCompleted([sceneName](rt::AsyncOperation&) {
        if (!rt::Runtime::exists()) return;
        if (rt::Scene* scene = SceneLoader::get().getSceneByName(sceneName)) SceneLoader::get().setActiveScene(*scene);
    });
    // Listed as soon as the load is requested, so a second request for the name is turned away
    // even while the first is still loading.
    _loadedAdditiveScenes.push_back(sceneName);
}

void SceneManager::unloadAllAdditiveScenes() {
    // The list is emptied before the first unload; clear() is needed because a moved-from vector
    // has no guaranteed content.
    std::vector<std::string> names = std::move(_loadedAdditiveScenes);
    _loadedAdditiveScenes.clear();
    for (const std::string& name : names) SceneLoader::get().unloadSceneAsync(name);
}

void SceneManager::unloadAdditiveScene(const std::string& sceneName) {
    // Must come before back(), which is undefined on an empty vector.
    if (_loadedAdditiveScenes.empty())
        throw std::out_of_range("[SceneManager::unloadAdditiveScene] there is no additive scene to unload");
    // A copy, because the erase below would invalidate a reference into the list. With MapScene
    // and then ShopScene loaded, an empty argument picks ShopScene.
    std::string name = sceneName.empty() ? _loadedAdditiveScenes.back() : sceneName;
    auto it = std::find(_loadedAdditiveScenes.begin(), _loadedAdditiveScenes.end(), name);
    if (it == _loadedAdditiveScenes.end())
        throw std::out_of_range("[SceneManager::unloadAdditiveScene] scene '" + name + "' is not an additive scene");
    _loadedAdditiveScenes.erase(it);
    SceneLoader::get().unloadSceneAsync(name);
}

} // namespace TolvarLib

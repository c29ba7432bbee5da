/*
 * Shows the result of a race and sends both buttons through one private reload. That step runs the
 * replacement held for the current runtime if there is one, and otherwise loads the active scene
 * again directly. The buttons carry no choice of level themselves.
 */
#include "game/ui/ui_level_complete.h"

#include "framework/scenes/scene_manager.h"
#include "framework/scenes/scene_names.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_actions.h"

RT_REGISTER_COMPONENT(UILevelComplete)
RT_UI_METHOD(UILevelComplete, onNextLevelPressed)
RT_UI_METHOD(UILevelComplete, onReplayPressed)

namespace {
// Kept per runtime, so a test's replacement ends with its runtime.
struct ReloaderSlot final : rt::FrameSystem {
    // Empty until setSceneReloader fills it, and an empty function tests false in reload, which
    // selects the default.
    UILevelComplete::SceneReloader reloader;
};
ReloaderSlot& slot() { return rt::Runtime::current().system<ReloaderSlot>(); }
} // namespace

void UILevelComplete::setup(rt::CanvasGroup* canvasGroup, rt::GameObject* youWinPanel, rt::GameObject* youLosePanel) {
    _canvasGroup = canvasGroup;
    _youWinPanel = youWinPanel;
    _youLosePanel = youLosePanel;
}

void UILevelComplete::show(bool playerWon) {
    gameObject().setActive(true);
    if (auto* g = _canvasGroup.get()) g->setAlpha(1);
    // The panels get opposite states on each call, so the result of an earlier show cannot stay
    // visible beside the new one.
    if (auto* win = _youWinPanel.get()) win->setActive(playerWon);
    if (auto* lose = _youLosePanel.get()) lose->setActive(!playerWon);
}

void UILevelComplete::hide() {
    gameObject().setActive(false);
    if (auto* g = _canvasGroup.get()) g->setAlpha(0);
}

void UILevelComplete::onNextLevelPressed() { reload(); }

void UILevelComplete::onReplayPressed() { reload(); }

void UILevelComplete::reload() {
    if (const SceneReloader& custom = slot().reloader) custom();
    else reloadActiveScene();
}

void UILevelComplete::setSceneReloader(SceneReloader reloader) { slot().reloader = std::move(reloader); }

void UILevelComplete::reloadActiveScene() {
    rt::SceneLoader& loader = rt::SceneLoader::get();
    int index = loader.activeScene().buildIndex();
    // By build index as the level flow expects; a scene outside the build list by name.
    if (index >= 0) loader.loadScene(index, rt::LoadMode::Single);
    else loader.reloadActiveScene();
}

void UILevelComplete::reloadThroughSceneManager() {
    // Does nothing when there is no scene manager. The buttons use this route only after it has
    // been passed to setSceneReloader.
    if (auto* manager = TolvarLib::SceneManager::instance()) manager->pushScene(TolvarLib::SceneNames::Game);
}

/*
 * Fills and shows the win or lose panel after a run, and reloads the scene from its buttons.
 * show() wakes the panels, gathers an Outcome from the race objects in the scene and passes it to
 * present(), which reads no race state itself. Both buttons end in reload(), which calls the
 * replacement kept in the runtime's slot, or reloadActiveScene() when the slot is empty.
 */
#include "game/ui/ui_level_complete.h"

#include "framework/core/app_utility.h"
#include "framework/localization/localization.h"
#include "framework/scenes/scene_manager.h"
#include "game/race/game_data.h"
#include "game/race/level_manager.h"
#include "framework/scenes/scene_names.h"
#include "platform/assets/type_registry.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_actions.h"
#include <cmath>

RT_REGISTER_COMPONENT(UILevelComplete)
RT_UI_METHOD(UILevelComplete, onNextLevelPressed)
RT_UI_METHOD(UILevelComplete, onReplayPressed)

namespace {
// Kept per runtime, so a test's replacement ends with its runtime.
struct ReloaderSlot final : rt::FrameSystem {
    UILevelComplete::SceneReloader reloader;
};
ReloaderSlot& slot() { return rt::Runtime::current().system<ReloaderSlot>(); }
} // namespace

void UILevelComplete::setup(rt::CanvasGroup* canvasGroup, rt::GameObject* youWinPanel, rt::GameObject* youLosePanel) {
    _canvasGroup = canvasGroup;
    _youWinPanel = youWinPanel;
    _youLosePanel = youLosePanel;
}

namespace {
// The mark is filled after translation, so each language can put the value where it belongs. Only
// the first {0} is replaced; a text without one comes back unchanged, leaving the value out.
std::string withValue(const std::string& key, const std::string& value) {
    std::string text = TolvarLib::Localization::localized(key);
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// The run just finished, read from the scene's race and progress.
UILevelComplete::Outcome currentOutcome(bool playerWon) {
    // Fields keep their zero defaults when the scene lacks the object they come from. After a win
    // on level 7 the saved number is 8, so 7 is shown; after a loss it is taken as it stands.
    UILevelComplete::Outcome o;
    o.crashes = GameDataManager::playerCrashes();
    if (GameDataManager* data = rt::findObjectOfType<GameDataManager>()) {
        // A win has already moved the saved level on.
        o.level = data->currentLevelNumber() - (playerWon ? 1 : 0);
        o.reward = data->rewardFor(playerWon, o.crashes);
    }
    if (LevelManager* manager = rt::findObjectOfType<LevelManager>()) o.rivalMargin = manager->rivalLead();
    return o;
}
} // namespace

int UILevelComplete::starsFor(int crashes) const {
    int stars = 1;
    // Each limit is counted on its own, so their order does not matter. With limits 0 and 2, a run
    // without crashes earns 3 stars, one or two crashes earn 2, and more earn 1.
    for (int limit : _starCrashLimits) stars += crashes <= limit;
    return stars;
}

std::string UILevelComplete::loseLine(float rivalMargin) const {
    // A margin equal to the limit still counts as close. The negated test also sends NaN here, so
    // it never reaches the rounding below. With a limit of 6, a margin of 7.4 reads as 7.
    if (!(rivalMargin > _closeMargin)) return TolvarLib::Localization::localized("SO CLOSE! TRY AGAIN");
    return withValue("THE RIVAL WAS {0} M AHEAD", std::to_string(static_cast<int>(std::lround(rivalMargin))));
}

void UILevelComplete::setDetails(std::vector<rt::Ref<rt::Text>> levelTexts, std::vector<rt::Ref<rt::Text>> rewardTexts,
                                 std::vector<rt::Ref<rt::Image>> stars, rt::Text* loseSubtitle) {
    _levelTexts = std::move(levelTexts);
    _rewardTexts = std::move(rewardTexts);
    _stars = std::move(stars);
    _loseSubtitle = loseSubtitle;
}

void UILevelComplete::present(bool playerWon, const Outcome& outcome) {
    const std::string level = TolvarLib::Localization::localized("LEVEL") + " " + std::to_string(outcome.level);
    for (auto& t : _levelTexts)
        if (rt::Text* text = t.get()) text->setText(level);
    const std::string reward = withValue("+{0} COINS", TolvarLib::AppUtility::AbbreviateNumber(float(outcome.reward), false));
    for (auto& t : _rewardTexts)
        if (rt::Text* text = t.get()) text->setText(reward);
    const int stars = starsFor(outcome.crashes);
    // Stars light from the front of the list, so its order is the order of filling. The off colour
    // is written too, or a better earlier result would stay lit.
    for (size_t i = 0; i < _stars.size(); ++i)
        if (rt::Image* star = _stars[i].get()) star->setColor(int(i) < stars ? _starOnColor : _starOffColor);
    if (rt::Text* line = _loseSubtitle.get(); line && !playerWon) line->setText(loseLine(outcome.rivalMargin));
}

void UILevelComplete::show(bool playerWon) {
    gameObject().setActive(true);
    if (auto* g = _canvasGroup.get()) g->setAlpha(1);
    if (auto* win = _youWinPanel.get()) win->setActive(playerWon);
    if (auto* lose = _youLosePanel.get()) lose->setActive(!playerWon);
    if (auto* confetti = _winConfetti.get()) {
        confetti->setActive(false);  // a new burst each time
        confetti->setActive(playerWon);
    }
    // After the panels woke: their labels localize their keys when they first do.
    present(playerWon, currentOutcome(playerWon));
}

void UILevelComplete::hide() {
    gameObject().setActive(false);
    if (auto* g = _canvasGroup.get()) g->setAlpha(0);
}

void UILevelComplete::onNextLevelPressed() { reload(); }

void UILevelComplete::onReplayPressed() { reload(); }

void UILevelComplete::reload() {
    // An empty function tests false, which is how a null replacement brings back the default. The
    // call goes through a reference to the slot, so the reloader must stay in place until it
    // returns.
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

// Matches SceneReloader, so it can be passed to setSceneReloader() directly. Without a scene
// manager it does nothing and the result screen stays up.
void UILevelComplete::reloadThroughSceneManager() {
    if (auto* manager = TolvarLib::SceneManager::instance()) manager->pushScene(TolvarLib::SceneNames::Game);
}

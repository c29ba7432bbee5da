/*
 * Switches the race screen on and off and turns shape-button presses into events that carry the
 * button's id. setup supplies the references, and show and hide skip whichever is missing. This
 * class writes the label only in show, so a level number that changes while the screen is up
 * appears at the next show.
 */
#include "game/ui/ui_gameplay.h"

#include "framework/core/listener_helpers.h"
#include "framework/localization/localization.h"
#include "game/race/game_data.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_actions.h"
#include <string>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(UIGameplay)
RT_UI_METHOD(UIGameplay, onJellyStateButtonPressed)

void UIGameplay::setup(rt::CanvasGroup* canvasGroup, rt::Text* levelText) {
    _canvasGroup = canvasGroup;
    _levelText = levelText;
}

void UIGameplay::show() {
    gameObject().setActive(true);
    if (auto* g = _canvasGroup.get()) g->setAlpha(1);
    GameDataManager* data = GameDataManager::instance();
    // Without a data manager or its save data, the label keeps the text it had.
    if (auto* label = _levelText.get(); label && data && data->saveData())
        label->setText(Localization::localized("LVL") + " " + std::to_string(data->currentLevelNumber()));
}

void UIGameplay::hide() {
    gameObject().setActive(false);
    if (auto* g = _canvasGroup.get()) g->setAlpha(0);
}

void UIGameplay::onJellyStateButtonPressed(int id) {
    dispatchEvent(*this, Event<int>(Events::UI_JELLY_STATE_PRESSED, id), false);
}

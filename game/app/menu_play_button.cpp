/*
 * Turns a press of the play button into a scene push, or does nothing when no scene manager
 * exists.
 */
#include "game/app/menu_play_button.h"
#include "framework/scenes/scene_manager.h"
#include "platform/assets/type_registry.h"
#include "platform/ui/ui_actions.h"

RT_REGISTER_COMPONENT(MenuPlayButton)
RT_UI_METHOD(MenuPlayButton, onPlayPressed)

void MenuPlayButton::onPlayPressed() {
    if (auto* manager = TolvarLib::SceneManager::instance()) manager->pushScene(TolvarLib::SceneNames::Game);
}

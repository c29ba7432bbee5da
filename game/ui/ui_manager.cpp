/*
 * Listens for the four level events while enabled and shows the screen that fits each one. Every
 * handler sets all three screens rather than only the one that changes, so the result does not
 * depend on which event came before. The handlers ignore the sender and the event's number. A
 * screen that has not been assigned is skipped.
 */
#include "game/ui/ui_manager.h"

#include "framework/core/listener_helpers.h"
#include "game/shared/events.h"
#include "game/ui/ui_gameplay.h"
#include "game/ui/ui_level_complete.h"
#include "game/ui/ui_main_menu.h"
#include "platform/assets/type_registry.h"

using namespace TolvarLib;

RT_REGISTER_COMPONENT(UIManager)

void UIManager::setScreens(UIMainMenu* mainMenu, UIGameplay* gameplay, UILevelComplete* levelComplete) {
    _uiMainMenu = mainMenu;
    _uiGameplay = gameplay;
    _uiLevelComplete = levelComplete;
}

// Hiding the level-complete screen here clears an earlier result when another level is loaded
// without a fresh interface.
void UIManager::onLevelLoaded(rt::Object*, const Event<int>&) {
    if (auto* s = _uiMainMenu.get()) s->show();
    if (auto* s = _uiGameplay.get()) s->hide();
    if (auto* s = _uiLevelComplete.get()) s->hide();
}

void UIManager::onLevelStarted(rt::Object*, const Event<int>&) {
    if (auto* s = _uiMainMenu.get()) s->hide();
    if (auto* s = _uiGameplay.get()) s->show();
    if (auto* s = _uiLevelComplete.get()) s->hide();
}

void UIManager::onLevelCompleted(rt::Object*, const Event<int>&) { showLevelComplete(true); }

void UIManager::onLevelFailed(rt::Object*, const Event<int>&) { showLevelComplete(false); }

// Completion and failure share this path and differ only in the flag, which selects the win or
// lose panel.
void UIManager::showLevelComplete(bool playerWon) {
    if (auto* s = _uiMainMenu.get()) s->hide();
    if (auto* s = _uiGameplay.get()) s->hide();
    if (auto* s = _uiLevelComplete.get()) s->show(playerWon);
}

void UIManager::onEnable() {
    // Each listener added here needs its counterpart in onDisable; a new event has to be added to
    // both, or its handler would stay registered after this component is disabled.
    addListener(*this, Events::LEVEL_LOADED, EventHandler<int>(this, &UIManager::onLevelLoaded));
    addListener(*this, Events::LEVEL_STARTED, EventHandler<int>(this, &UIManager::onLevelStarted));
    addListener(*this, Events::LEVEL_COMPLETED, EventHandler<int>(this, &UIManager::onLevelCompleted));
    addListener(*this, Events::LEVEL_FAILED, EventHandler<int>(this, &UIManager::onLevelFailed));
}

void UIManager::onDisable() {
    // Removal names the same event, object and method as the registration, since the handler
    // objects themselves are not kept.
    removeListener(*this, Events::LEVEL_LOADED, EventHandler<int>(this, &UIManager::onLevelLoaded));
    removeListener(*this, Events::LEVEL_STARTED, EventHandler<int>(this, &UIManager::onLevelStarted));
    removeListener(*this, Events::LEVEL_COMPLETED, EventHandler<int>(this, &UIManager::onLevelCompleted));
    removeListener(*this, Events::LEVEL_FAILED, EventHandler<int>(this, &UIManager::onLevelFailed));
}

// The game's screen switcher: shows exactly one of the three screens as the
// level goes from loaded to started to completed or failed. Each reaction
// calls the screens in the order main menu, gameplay, level-complete.
#pragma once
#include "framework/core/event.h"
#include "game/ui/ui_gameplay.h"
#include "game/ui/ui_level_complete.h"
#include "game/ui/ui_main_menu.h"
#include "platform/scene/component.h"

class UIManager : public rt::Behaviour {
public:
    UIMainMenu* uiMainMenu() const { return _uiMainMenu.get(); }
    UIGameplay* uiGameplay() const { return _uiGameplay.get(); }
    UILevelComplete* uiLevelComplete() const { return _uiLevelComplete.get(); }
    void setScreens(UIMainMenu* mainMenu, UIGameplay* gameplay, UILevelComplete* levelComplete);

    void onLevelLoaded(rt::Object* sender, const TolvarLib::Event<int>& eventData);
    void onLevelStarted(rt::Object* sender, const TolvarLib::Event<int>& eventData);
    void onLevelCompleted(rt::Object* sender, const TolvarLib::Event<int>& eventData);
    void onLevelFailed(rt::Object* sender, const TolvarLib::Event<int>& eventData);

    void onEnable() override;
    void onDisable() override;

private:
    void showLevelComplete(bool playerWon);

    rt::Ref<UIMainMenu> _uiMainMenu;
    rt::Ref<UIGameplay> _uiGameplay;
    rt::Ref<UILevelComplete> _uiLevelComplete;

    FIELDS(_uiMainMenu, _uiGameplay, _uiLevelComplete)
};

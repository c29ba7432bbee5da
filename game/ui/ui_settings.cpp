/*
 * Binds the settings switches to the saved progress in both directions. Initialize hooks a
 * callback to each switch, OnShowing loads the stored choices into the switches, and a player's
 * flip then runs through the callback to the save and on to the audio or haptic manager. The flag
 * showing_ keeps the two directions apart. The sprite component works on its own: it draws both
 * switch images once, at the size its rectangle has on start.
 */
#include "game/ui/ui_settings.h"
#include "framework/audio/audio_manager.h"
#include "framework/core/dispatcher.h"
#include "framework/data/database.h"
#include "framework/haptics/haptic_manager.h"
#include "framework/ui/popup_manager.h"
#include "game/shared/accessibility.h"
#include "game/ui/ui_generated_sprite.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui_actions.h"
#include <algorithm>
#include <cmath>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(UISettingsPopup)
RT_REGISTER_COMPONENT(UISettingsButton)
RT_REGISTER_COMPONENT(UIToggleSprites)
RT_UI_METHOD(UISettingsButton, onSettingsPressed)

void UISettingsPopup::Initialize() {
    Popup::Initialize();
    if (auto* b = _soundButton.get()) b->onStateChange = [this](bool on) { onSoundChanged(on); };
    if (auto* b = _vibrationButton.get()) b->onStateChange = [this](bool on) { onVibrationChanged(on); };
    if (auto* b = _colorBlindButton.get())
        b->onStateChange = [this](bool on) {
            // This choice goes to Accessibility and not to _dataSO, so save() is not called for
            // it.
            if (!showing_) Accessibility::setColorBlindCues(on);
        };
}

void UISettingsPopup::OnShowing(std::any) {
    if (!_dataSO) return;
    // Showing the saved state is not a change to save.
    showing_ = true;
    if (auto* b = _soundButton.get()) b->setState(_dataSO->sound);
    // The save holds the opposite sense, so it is inverted here and inverted back in
    // onVibrationChanged.
    if (auto* b = _vibrationButton.get()) b->setState(!_dataSO->disableHaptic);
    if (auto* b = _colorBlindButton.get()) b->setState(Accessibility::colorBlindCues());
    showing_ = false;
}

void UISettingsPopup::onSoundChanged(bool on) {
    if (showing_ || !_dataSO) return;
    _dataSO->sound = on;
    save();
    if (Dispatcher* d = Dispatcher::instance()) d->dispatch(this, Event<bool>(AudioManager::SOUND_STATE_EVENT, on));
}

void UISettingsPopup::onVibrationChanged(bool on) {
    if (showing_ || !_dataSO) return;
    _dataSO->disableHaptic = !on;
    save();
    if (HapticManager* h = HapticManager::instance()) h->setActive(on);
}

void UISettingsPopup::save() {
    if (Database* db = Database::instance()) db->saveGame();
}

void UISettingsButton::onSettingsPressed() {
    if (PopupManager* m = PopupManager::instance()) m->Show(UISettingsPopup::POPUP_ID);
    else rt::Log::error("[UISettingsButton::onSettingsPressed] No PopupManager in the scene");
}

void UIToggleSprites::start() {
    auto* button = getComponent<UI::UIStateButton>();
    auto* rect = getComponent<rt::RectTransform>();
    if (!button || !rect) return;
    rt::Vector2 size = rect->rect().size();
    // Rounded to whole numbers and bounded: a 0 by 0 rectangle still gives an 8 by 4 sprite, and
    // 900 by 40 gives 512 by 40.
    int w = std::clamp(int(std::lround(size.x)), 8, 512), h = std::clamp(int(std::lround(size.y)), 4, 512);
    button->_on = toggleSprite(w, h, true, _onColor);
    button->_off = toggleSprite(w, h, false, _offColor);
    // The new sprites are only stored above, so the image for the current state is set here
    // instead of waiting for the next flip.
    if (rt::Image* image = button->_buttonImage.get()) image->setSprite(button->state() ? button->_on : button->_off);
}

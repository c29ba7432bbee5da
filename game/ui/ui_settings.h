// The settings popup and what opens it. The popup's two switches are bound to
// the saved progress: sound (DataSO.sound) and vibration (not
// DataSO.disableHaptic). A change is saved at once and applied at once: the
// sound state goes out as "SETTINGS_SOUND_STATE_CHANED" for the audio
// manager, the vibration state to the haptic manager.
#pragma once
#include "framework/data/data_so.h"
#include "framework/ui/popup.h"
#include "framework/ui/ui_widgets.h"
#include "platform/math/color.h"
#include <memory>

class UISettingsPopup : public TolvarLib::Popup {
public:
    static constexpr const char* POPUP_ID = "settings";

    TolvarLib::UI::UIStateButton* soundButton() const { return _soundButton.get(); }
    TolvarLib::UI::UIStateButton* vibrationButton() const { return _vibrationButton.get(); }
    TolvarLib::UI::UIStateButton* colorBlindButton() const { return _colorBlindButton.get(); }

    void Initialize() override;
    // The switches show the saved choices.
    void OnShowing(std::any inData) override;

    std::shared_ptr<DataSO> _dataSO;
    rt::Ref<TolvarLib::UI::UIStateButton> _soundButton;
    rt::Ref<TolvarLib::UI::UIStateButton> _vibrationButton;
    rt::Ref<TolvarLib::UI::UIStateButton> _colorBlindButton;  // the device's choice, not the save's

    FIELDS_BASE(TolvarLib::Popup, _dataSO, _soundButton, _vibrationButton, _colorBlindButton)

private:
    void onSoundChanged(bool on);
    void onVibrationChanged(bool on);
    void save();
    bool showing_ = false;
};

// A gear button's target: opens the settings popup of the scene.
class UISettingsButton : public rt::Behaviour {
public:
    void onSettingsPressed();
};

// Gives the UIStateButton on its object a drawn switch for each state.
class UIToggleSprites : public rt::Behaviour {
public:
    void start() override;

    rt::Color _onColor{0.2f, 0.78f, 0.36f, 1};
    rt::Color _offColor{0.62f, 0.64f, 0.72f, 1};

    FIELDS(_onColor, _offColor)
};

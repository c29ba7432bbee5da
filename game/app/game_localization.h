// Starts localization for the whole run as the first scene comes up, before
// any text is localized; a later scene carrying one too leaves it as it is.
// A language the player chose in the settings (SettingsSO.language) wins over the
// device's.
#pragma once
#include "framework/data/settings_so.h"
#include "framework/data/game_state_so.h"
#include "framework/localization/localization_data.h"
#include "platform/scene/component.h"
#include <memory>

class GameLocalization : public rt::Behaviour {
public:
    void awake() override;

private:
    std::shared_ptr<GameStateSO> _gameStateSO;
    std::shared_ptr<TolvarLib::LocalizationData> _localizationData;
    std::shared_ptr<SettingsSO> _settingsSO;

    FIELDS(_gameStateSO, _localizationData, _settingsSO)
};

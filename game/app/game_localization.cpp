/*
 * Sets up the shared localization once, then lets a saved language override it and logs any
 * missing table.
 */
#include "game/app/game_localization.h"
#include "framework/localization/localization.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"

RT_REGISTER_COMPONENT(GameLocalization)

void GameLocalization::awake() {
    using TolvarLib::Localization;
    if (Localization::isInitialized()) return;
    Localization::init(_gameStateSO, _localizationData);
    // Must follow init(). An empty saved language skips the lookup, and a failed one only warns,
    // so startup continues.
    if (_settingsSO && !_settingsSO->language.empty() && !Localization::useTable(_settingsSO->language))
        rt::Log::warning("[GameLocalization] The saved language '" + _settingsSO->language +
                         "' has no table: the device's language is read");
    // The keys are the English texts: a language without a table reads them.
    if (!Localization::isLocalizationAvailable())
        rt::Log::info("[GameLocalization] No table for '" + Localization::countryCode() + "': the game reads in English");
}

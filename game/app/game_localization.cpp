#include "game/app/game_localization.h"
#include "framework/localization/localization.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"

RT_REGISTER_COMPONENT(GameLocalization)

void GameLocalization::awake() {
    using TolvarLib::Localization;
    if (Localization::isInitialized()) return;
    Localization::init(_gameStateSO, _localizationData);
    // The keys are the English texts; languages the font cannot draw have no table.
    if (!Localization::isLocalizationAvailable())
        rt::Log::info("[GameLocalization] No table for '" + Localization::countryCode() + "': the game reads in English");
}

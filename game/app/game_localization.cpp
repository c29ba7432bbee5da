#include "game/app/game_localization.h"
#include "framework/localization/localization.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_COMPONENT(GameLocalization)

void GameLocalization::awake() {
    if (!TolvarLib::Localization::isInitialized()) TolvarLib::Localization::init(_gameStateSO, _localizationData);
}

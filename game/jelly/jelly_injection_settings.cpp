/*
 * Registers the fluid's tuning record type with the asset type registry.
 */
#include "game/jelly/jelly_injection_settings.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_RECORD(JellyInjectionSettings)

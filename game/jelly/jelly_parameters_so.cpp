/*
 * Registers the jelly tuning record with the asset type registry.
 */
#include "game/jelly/jelly_parameters_so.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_RECORD(JellyParametersSO)

/*
 * Registers the jelly state record with the asset type registry.
 */
#include "game/jelly/jelly_state_so.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_RECORD(JellyStateSO)

/*
 * Registers the fieldless game state record with the type registry.
 */
#include "framework/data/game_state_so.h"

#include "platform/assets/type_registry.h"

RT_REGISTER_RECORD(GameStateSO)

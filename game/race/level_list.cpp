/*
 * Registers the LevelList record type with the asset type registry.
 */
#include "game/race/level_list.h"

#include "platform/assets/type_registry.h"

RT_REGISTER_RECORD(LevelList)

/*
 * Registers LevelData as a record with the asset type registry.
 */
#include "game/race/level_data.h"

#include "platform/assets/type_registry.h"

RT_REGISTER_RECORD(LevelData)

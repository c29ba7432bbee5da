/*
 * Registers SettingsSO as a record with the type registry.
 */
#include "framework/data/settings_so.h"

#include "platform/assets/type_registry.h"

RT_REGISTER_RECORD(SettingsSO)

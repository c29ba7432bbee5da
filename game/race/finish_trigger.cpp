/*
 * Registers the finish marker, a component without behaviour of its own.
 */
#include "game/race/finish_trigger.h"

#include "platform/assets/type_registry.h"

RT_REGISTER_COMPONENT(FinishTrigger)

/*
 * Registers the skin record type under its name without the namespace.
 */
#include "framework/core/gui_skin_so.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_RECORD_AS(TolvarLib::GUISkinSO, "GUISkinSO")

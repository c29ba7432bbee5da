/*
 * Registers the palette as a record type for the asset system.
 */
#include "game/race/color_palette.h"

#include "platform/assets/type_registry.h"
#include "platform/render/material.h"

RT_REGISTER_RECORD(ColorPalette)

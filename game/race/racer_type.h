// Whose racer a jelly is.
#pragma once
#include "platform/assets/fields.h"
#include <cstdint>

enum class RacerType : std::int32_t { PLAYER = 0, ENEMY = 1 };
RT_ENUM_NAMES(RacerType, "PLAYER", "ENEMY")

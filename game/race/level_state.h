// The level's flow: waiting for the start, racing, finished.
#pragma once
#include "platform/assets/fields.h"
#include <cstdint>

enum class LevelState : std::int32_t { STARTING = 0, PLAYING = 1, COMPLETE = 2 };
RT_ENUM_NAMES(LevelState, "STARTING", "PLAYING", "COMPLETE")

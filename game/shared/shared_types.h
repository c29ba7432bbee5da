// The game's shared names in one include.
#pragma once
#include "game/shared/events.h"
#include "game/shared/layers.h"
#include "game/shared/tags.h"

// Factory and effect kinds. The first four effect kinds are the framework's
// own; the game's race effects follow them.
#pragma once
#include "platform/assets/fields.h"

namespace TolvarLib {

enum class FactoryType : int { VFX = 0, Entity = 1 };
enum class VFXType : int { GrassCut = 0, GrassCutD = 1, GrassImpact = 2, GuidelineMarker = 3, PassBurst = 4, CrashSplat = 5, FinishConfetti = 6 };

} // namespace TolvarLib

RT_ENUM_NAMES(TolvarLib::FactoryType, "VFX", "Entity")
RT_ENUM_NAMES(TolvarLib::VFXType, "GrassCut", "GrassCutD", "GrassImpact", "GuidelineMarker", "PassBurst", "CrashSplat", "FinishConfetti")

// Numbers in log lines: the shortest text that reads back as the same float
// ("45", "0.79", "1"), so lines stay comparable across platforms.
#pragma once
#include "platform/math/float_text.h"
#include <string>

namespace TolvarLib {

inline std::string decimalText(float value) { return rt::shortestFloatText(value); }

} // namespace TolvarLib

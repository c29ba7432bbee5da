// The device language as the runtime's language enumeration names it
// ("English", "German", "ChineseSimplified"), for code that stores that name.
#pragma once
#include "platform/device/device_locale.h"
#include <string>

namespace rt {

// "Unknown" for a language the enumeration has no name for.
std::string systemLanguageName(const DeviceLocale& locale);

} // namespace rt

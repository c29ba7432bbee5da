// Numbers in log lines: the shortest text that reads back as the same float
// ("45", "0.79", "1"), so lines stay comparable across platforms.
#pragma once
#include <charconv>
#include <string>

namespace TolvarLib {

inline std::string decimalText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

} // namespace TolvarLib

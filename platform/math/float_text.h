// The shortest text that reads back as the same float ("0.3", not "0.30000001").
#pragma once
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace rt {

inline std::string shortestFloatText(float value) {
    char buffer[32];
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    // This library has no floating-point to_chars: the fewest significant digits that round-trip.
    for (int digits = 1; digits <= 9; ++digits) {
        int n = std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (digits == 9 || std::strtof(buffer, nullptr) == value) return std::string(buffer, buffer + n);
    }
    return {};
#else
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
#endif
}

} // namespace rt

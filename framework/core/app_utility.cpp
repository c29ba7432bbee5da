/*
 * Turns numbers into short display text and works out ad-based prices. AbbreviateNumber() scales a
 * value by the largest threshold its magnitude reaches and hands it to RoundTheNumber(), which
 * chooses whole or one-decimal form and has groupThousands() add separators to the latter.
 */
#include "framework/core/app_utility.h"
#include "framework/core/gui_skin_so.h"
#include "platform/assets/assets.h"
#include <cfenv>
#include <cmath>
#include <cstdio>

namespace TolvarLib {

const std::vector<std::pair<double, std::string>> AppUtility::abbrevations = {
    {1000000000.0, "B"}, {1000000.0, "M"}, {1000.0, "K"}};

namespace {
// Rounds half to even, the usual rounding of money-like display values.
double roundTo2(double v) { return std::nearbyint(v * 100.0) / 100.0; }

std::string groupThousands(const std::string& digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        int left = n - 1 - i;
        // A comma follows a digit when a multiple of three digits remains: "1234567" becomes
        // "1,234,567".
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}
} // namespace

std::string AppUtility::RoundTheNumber(double value) {
    char buf[64];
    if (std::fmod(value, 1.0) == 0) {
        std::snprintf(buf, sizeof buf, std::fabs(value) < 1e15 ? "%.0f" : "%g", value);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.1f", std::fabs(value));
    std::string text = buf;
    size_t dot = text.find('.');
    // -0.04 is printed as "0.0", so it gets no minus sign.
    std::string sign = value < 0 && text != "0.0" ? "-" : "";
    return sign + groupThousands(text.substr(0, dot)) + text.substr(dot);
}

std::string AppUtility::AbbreviateNumber(float number, bool showCurrency) {
    std::string prefix = showCurrency ? "$" : "";
    // No digits to round: the symbols themselves.
    if (std::isnan(number)) return prefix + "NaN";
    // Infinity would pass the first threshold, and its text has no dot, so substr() in
    // RoundTheNumber() would throw.
    if (std::isinf(number)) return prefix + (number > 0 ? "\u221E" : "-\u221E");
    // Rounding to two decimals first turns 1999 into 1.999 and then 2, printed as "2K" rather than
    // "2.0K".
    for (const auto& [threshold, suffix] : abbrevations)
        if (std::fabs(number) >= threshold)
            return prefix + RoundTheNumber(roundTo2(static_cast<float>(number / threshold))) + suffix;
    return prefix + RoundTheNumber(number);
}

std::shared_ptr<GUISkinSO> AppUtility::GUISkin() { return rt::Assets::load<GUISkinSO>("Skins/DeveloperSkin"); }

std::pair<float, float> AppUtility::CalculateSocialItemCostByAd(int cost, float currentAd, float maxAd) {
    // With cost 100, currentAd 2 and maxAd 5, first is 60 and second is 20.
    float first = maxAd == 0 ? static_cast<float>(cost) : (maxAd - currentAd) / maxAd * cost;
    float second = 1.0f / maxAd * cost;
    return {first, second};
}

} // namespace TolvarLib

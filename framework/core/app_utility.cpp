/*
 * Formats numbers as short display text, loads the developer skin and works out two shares of a
 * cost. AbbreviateNumber scales a value by the first threshold it reaches, rounds it to two
 * decimals and passes it to RoundTheNumber. Only a value with a fraction left gets separators,
 * taken from the device locale at that moment.
 */
#include "framework/core/app_utility.h"
#include "framework/core/gui_skin_so.h"
#include "platform/assets/assets.h"
#include "platform/device/device.h"
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <map>

namespace TolvarLib {

// The first threshold reached wins, so order matters: with 1e3 in front, 2000000 would read 2000K
// instead of 2M.
const std::vector<std::pair<double, std::string>> AppUtility::abbrevations = {
    {1000000000.0, "B"}, {1000000.0, "M"}, {1000.0, "K"}};

namespace {
// Rounds half to even, the usual rounding of money-like display values.
double roundTo2(double v) { return std::nearbyint(v * 100.0) / 100.0; }

// The separators a culture writes numbers with, as phones format them.
struct NumberFormat {
    const char* group;
    const char* decimal;
};

constexpr NumberFormat kDotDecimal{",", "."};
constexpr NumberFormat kCommaDecimal{".", ","};
constexpr NumberFormat kSpaceGroup{"\u00A0", ","};

NumberFormat numberFormatOf(const rt::DeviceLocale& locale) {
    static const std::map<std::string, NumberFormat> byCode = {
        {"de-CH", {"\u2019", "."}}, {"it-CH", {"\u2019", "."}}, {"de-LI", {"\u2019", "."}},
        {"es-MX", kDotDecimal},      {"es-US", kDotDecimal},      {"pt-PT", kSpaceGroup},
        {"fr-CH", {"\u202F", "."}},
    };
    static const std::map<std::string, NumberFormat> byLanguage = {
        {"de", kCommaDecimal}, {"es", kCommaDecimal}, {"it", kCommaDecimal}, {"nl", kCommaDecimal},
        {"pt", kCommaDecimal}, {"tr", kCommaDecimal}, {"id", kCommaDecimal}, {"in", kCommaDecimal},
        {"da", kCommaDecimal}, {"el", kCommaDecimal}, {"ro", kCommaDecimal}, {"hr", kCommaDecimal},
        {"sl", kCommaDecimal}, {"sr", kCommaDecimal}, {"vi", kCommaDecimal}, {"ca", kCommaDecimal},
        {"fr", {"\u202F", ","}}, {"ru", kSpaceGroup}, {"uk", kSpaceGroup}, {"pl", kSpaceGroup},
        {"cs", kSpaceGroup},   {"sk", kSpaceGroup},   {"fi", kSpaceGroup},   {"sv", kSpaceGroup},
        {"nb", kSpaceGroup},   {"no", kSpaceGroup},   {"hu", kSpaceGroup},   {"bg", kSpaceGroup},
        {"lt", kSpaceGroup},   {"lv", kSpaceGroup},   {"et", kSpaceGroup},   {"be", kSpaceGroup},
    };
    // The full code goes first so that a region can differ from its language: de-CH and de group
    // differently.
    if (auto it = byCode.find(locale.code()); it != byCode.end()) return it->second;
    if (auto it = byLanguage.find(locale.language); it != byLanguage.end()) return it->second;
    return kDotDecimal;
}

// Takes bare digits, since a sign would be counted as one: -123 would become -,123. A separator
// goes in wherever a non-zero multiple of three digits is left, so 1234567 breaks after 1 and 4.
std::string groupThousands(const std::string& digits, const char* separator) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += separator;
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
    // The digits were formatted without their sign, which returns only if rounding left something:
    // -0.04 gives 0.0, not -0.0.
    std::string sign = value < 0 && text != "0.0" ? "-" : "";
    const NumberFormat format = numberFormatOf(rt::Device::locale());
    return sign + groupThousands(text.substr(0, dot), format.group) + format.decimal + text.substr(dot + 1);
}

std::string AppUtility::AbbreviateNumber(float number, bool showCurrency) {
    std::string prefix = showCurrency ? "$" : "";
    // No digits to round: the symbols themselves.
    if (std::isnan(number)) return prefix + "NaN";
    if (std::isinf(number)) return prefix + (number > 0 ? "\u221E" : "-\u221E");
    // Rounding to two decimals can make the scaled value whole and so drop its decimal: 2001 gives
    // 2.001, then 2, and reads 2K, while 2010 stays 2.01 and reads 2.0K.
    for (const auto& [threshold, suffix] : abbrevations)
        if (std::fabs(number) >= threshold)
            return prefix + RoundTheNumber(roundTo2(static_cast<float>(number / threshold))) + suffix;
    return prefix + RoundTheNumber(number);
}

std::shared_ptr<GUISkinSO> AppUtility::GUISkin() { return rt::Assets::load<GUISkinSO>("Skins/DeveloperSkin"); }

std::pair<float, float> AppUtility::CalculateSocialItemCostByAd(int cost, float currentAd, float maxAd) {
    // With cost 100, currentAd 1 and maxAd 4, first is 75 and second is 25.
    float first = maxAd == 0 ? static_cast<float>(cost) : (maxAd - currentAd) / maxAd * cost;
    float second = 1.0f / maxAd * cost;
    return {first, second};
}

} // namespace TolvarLib

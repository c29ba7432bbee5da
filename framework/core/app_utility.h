// Display texts and screen-shape checks.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TolvarLib {

class GUISkinSO;

class AppUtility {
public:
    // Thresholds and suffixes, largest first: 1e9 "B", 1e6 "M", 1e3 "K".
    static const std::vector<std::pair<double, std::string>> abbrevations;

    // 1500 -> "1.5K", 2000 -> "2K", 999 -> "999", -2500 -> "-2.5K"; "$" first with showCurrency.
    static std::string AbbreviateNumber(float number, bool showCurrency);
    // Whole values in plain form, others with one decimal and the device
    // culture's separators: 1234.5 is "1,234.5" in en-US and "1.234,5" in de-DE.
    static std::string RoundTheNumber(double value);

    // first: (maxAd - currentAd) / maxAd * cost, or cost itself when maxAd is 0;
    // second: 1 / maxAd * cost.
    static std::pair<float, float> CalculateSocialItemCostByAd(int cost, float currentAd, float maxAd);

    // Screen-shape checks on a screen size in pixels.
    static bool isIPad(int width, int height) { return static_cast<float>(width) / height >= 0.7f; }
    static bool isIPhoneX(int width, int height) { return static_cast<float>(width) / height < 0.5f; }
    static bool isPhone5s(int width, int height) { return width == 640 && height == 1136; }
    // The developer screens' skin, "Skins/DeveloperSkin" under the asset root;
    // throws rt::DocumentError naming the file when it cannot be read.
    static std::shared_ptr<GUISkinSO> GUISkin();
};

} // namespace TolvarLib

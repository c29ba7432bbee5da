// The device's language and country as the phone reports them, asked through
// the Java bridge: java.util.Locale.getDefault() and its getLanguage() or
// getCountry().
#pragma once
#include <string>

namespace TolvarLib {

class LocalizationInterface {
public:
    static std::string vornLanguageCode() { return _vornLanguageCode(); }
    static std::string vornCountryCode() { return _vornCountryCode(); }
    // "de-DE"; just the language when the device names no country; the script
    // between them when it names one ("zh-Hant-HK").
    static std::string vornLanguageCountryCode() { return _vornLanguageCountryCode(); }

private:
    static std::string _vornLanguageCode();
    static std::string _vornCountryCode();
    static std::string _vornLanguageCountryCode();
    // codeName is "getLanguage", "getCountry" or "getScript".
    static std::string _getCode(const std::string& codeName);
};

} // namespace TolvarLib

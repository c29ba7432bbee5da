#include "framework/localization/localization_interface.h"
#include "platform/device/android_bridge.h"
#include "platform/log/log.h"
#include <stdexcept>

namespace TolvarLib {

std::string LocalizationInterface::_vornLanguageCode() { return _getCode("getLanguage"); }

std::string LocalizationInterface::_vornCountryCode() { return _getCode("getCountry"); }

std::string LocalizationInterface::_vornLanguageCountryCode() {
    std::string code = _vornLanguageCode();
    // A script the phone names ("zh-Hant-HK") tells Chinese tables apart.
    if (std::string script = _getCode("getScript"); !script.empty()) code += "-" + script;
    // A locale without a country ("vi") is not "vi-": that would name no table exactly.
    if (std::string country = _vornCountryCode(); !country.empty()) code += "-" + country;
    return code;
}

std::string LocalizationInterface::_getCode(const std::string& codeName) {
    rt::Log::info("Getting Language code: " + codeName);
    rt::android::Locale locale = rt::android::Locale::getDefault();
    std::string code;
    if (codeName == "getLanguage") code = locale.getLanguage();
    else if (codeName == "getCountry") code = locale.getCountry();
    else if (codeName == "getScript") code = locale.getScript();
    else throw std::invalid_argument("java.util.Locale has no method " + codeName);
    rt::Log::info("Language code " + codeName + ": " + code);
    return code;
}

} // namespace TolvarLib

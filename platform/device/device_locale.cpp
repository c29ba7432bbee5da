/*
 * Reads the device locale out of environment settings. localeFromEnvironment asks the variables in
 * order and hands each to parseLocale, which cuts the text into language, script and country,
 * checks each part and normalises its case. A setting that fails a check counts as unset, so the
 * next variable gets its turn.
 */
#include "platform/device/device_locale.h"
#include <cctype>
#include <cstdlib>

namespace rt {
namespace {

// True for empty text, so callers test for emptiness or length themselves.
bool allAlpha(std::string_view s) {
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::optional<DeviceLocale> parseLocale(std::string_view text) {
    // Drop the code set and modifier: "sr_RS.UTF-8@latin" -> "sr_RS".
    text = text.substr(0, text.find_first_of(".@"));
    // Comes after the code set is cut off, so "C.UTF-8" is refused too.
    if (text.empty() || text == "C" || text == "POSIX") return std::nullopt;
    size_t sep = text.find_first_of("_-");
    std::string_view lang = text.substr(0, sep);
    // Without the npos test, sep + 1 would wrap to 0 and make the whole text the country.
    std::string_view country = sep == std::string_view::npos ? std::string_view{} : text.substr(sep + 1);
    // A script between language and country ("zh_Hans_CN"), or alone ("zh-Hant").
    std::string_view script;
    if (size_t more = country.find_first_of("_-"); more != std::string_view::npos) {
        std::string_view first = country.substr(0, more);
        // For "zh_Hans_CN" the rest is "Hans_CN": four characters before the separator make "Hans"
        // the script and "CN" the country. Otherwise the first part is the country and the
        // remainder is dropped, so "ca_ES_valencia" gives "ES".
        if (first.size() == 4) script = first, country = country.substr(more + 1);
        else country = first;
    } else if (country.size() == 4 && allAlpha(country)) {
        script = country, country = {};
    }
    if (!script.empty() && !allAlpha(script)) return std::nullopt;
    if (lang.size() < 2 || lang.size() > 3 || !allAlpha(lang)) return std::nullopt;
    // Besides two letters, a three-character area code starting with a digit is accepted, as in
    // "es_419".
    if (!country.empty() && !(country.size() == 2 && allAlpha(country)) && !(country.size() == 3 && std::isdigit(static_cast<unsigned char>(country[0]))))
        return std::nullopt;
    std::string scriptName = lower(script);
    if (!scriptName.empty()) scriptName[0] = char(std::toupper(static_cast<unsigned char>(scriptName[0])));
    DeviceLocale locale{lower(lang), upper(country), scriptName};
    // Compared after lower-casing, so "HE" is mapped as well.
    if (locale.language == "he") locale.language = "iw";
    if (locale.language == "yi") locale.language = "ji";
    return locale;
}

DeviceLocale localeFromEnvironment(const std::function<const char*(const char*)>& getenvFn) {
    auto get = [&](const char* name) -> std::string {
        // A null getenvFn means the real environment, and an unset variable reads as empty text.
        const char* v = getenvFn ? getenvFn(name) : std::getenv(name);
        return v ? v : "";
    };
    std::string language = get("LANGUAGE");
    if (size_t colon = language.find(':'); colon != std::string::npos) language.resize(colon);
    // The first setting that parses supplies the whole result; parts are not merged. LANGUAGE "de"
    // with LANG "de_AT" gives "de" and no country.
    for (const std::string& setting : {language, get("LC_ALL"), get("LC_MESSAGES"), get("LANG")})
        if (auto locale = parseLocale(setting)) return *locale;
    return DeviceLocale{"en", "US"};
}

} // namespace rt

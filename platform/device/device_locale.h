// The device's language and country, as a phone reports them: a lower-case
// language code and an upper-case country code ("de" and "DE").
//
// On this machine they come from the environment the way gettext reads it:
// the first entry of LANGUAGE, else LC_ALL, else LC_MESSAGES, else LANG, each
// like "de_DE.UTF-8", "pt_BR", "sr_RS@latin" or "fr". Empty, "C" and "POSIX"
// say nothing and the next variable is asked; when none says anything the
// device is "en" "US". Hebrew and Yiddish carry the phone's legacy codes
// ("iw", "ji"), as phones still send them.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct DeviceLocale {
    std::string language;  // "de"
    std::string country;   // "DE", or "" when the setting names no country
    std::string script;    // "Hant" when the setting names a script ("zh_Hant_HK"), else ""

    // "de-DE", or just the language when there is no country.
    std::string code() const { return country.empty() ? language : language + "-" + country; }
    bool operator==(const DeviceLocale&) const = default;
};

// One setting such as "de_DE.UTF-8" or "pt-BR"; nullopt for C, POSIX, empty or malformed text.
std::optional<DeviceLocale> parseLocale(std::string_view text);
// The locale the environment gives (see above); `getenv` is replaceable for tests.
DeviceLocale localeFromEnvironment(const std::function<const char*(const char*)>& getenv = nullptr);

} // namespace rt

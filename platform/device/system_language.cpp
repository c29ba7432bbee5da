/*
 * Maps a locale's language code to the runtime's language name through a fixed table, with Chinese
 * decided by country before the table is asked. The lookup is case-sensitive and expects
 * lower-case codes, as parseLocale() produces them.
 */
#include "platform/device/system_language.h"

#include <map>

namespace rt {

std::string systemLanguageName(const DeviceLocale& locale) {
    // Built once, at the first call. Hebrew and Indonesian are listed under both their old and new
    // codes ("iw" and "he", "in" and "id"), so either spelling finds the name.
    static const std::map<std::string, std::string> names = {
        {"af", "Afrikaans"}, {"ar", "Arabic"}, {"eu", "Basque"}, {"be", "Belarusian"}, {"bg", "Bulgarian"},
        {"ca", "Catalan"}, {"cs", "Czech"}, {"da", "Danish"}, {"nl", "Dutch"}, {"en", "English"},
        {"et", "Estonian"}, {"fo", "Faroese"}, {"fi", "Finnish"}, {"fr", "French"}, {"de", "German"},
        {"el", "Greek"}, {"iw", "Hebrew"}, {"he", "Hebrew"}, {"hu", "Hungarian"}, {"is", "Icelandic"},
        {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"}, {"ja", "Japanese"}, {"ko", "Korean"},
        {"lv", "Latvian"}, {"lt", "Lithuanian"}, {"nb", "Norwegian"}, {"no", "Norwegian"}, {"pl", "Polish"},
        {"pt", "Portuguese"}, {"ro", "Romanian"}, {"ru", "Russian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
        {"sk", "Slovak"}, {"sl", "Slovenian"}, {"es", "Spanish"}, {"sv", "Swedish"}, {"th", "Thai"},
        {"tr", "Turkish"}, {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"hi", "Hindi"},
    };
    // The country picks the script: "zh" with "TW" is ChineseTraditional, while "zh" with "CN" or
    // no country is ChineseSimplified.
    if (locale.language == "zh")
        return locale.country == "TW" || locale.country == "HK" || locale.country == "MO" ? "ChineseTraditional"
                                                                                        : "ChineseSimplified";
    auto it = names.find(locale.language);
    return it == names.end() ? "Unknown" : it->second;
}

} // namespace rt

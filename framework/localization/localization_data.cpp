/*
 * Picks a translation table for a language code and joins it to the key table. tableCode first
 * brings a device code into the form table names use, as chooseFile compares names case by case.
 * loadDictionary then chooses the file, checks both texts and pairs the values loadCSV reads from
 * each. Row position is the only link between key and text, so loadCSV must give one value per
 * line, even for a bad line.
 */
#include "framework/localization/localization_data.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include <algorithm>
#include <cctype>

namespace TolvarLib {

RT_REGISTER_RECORD_AS(LocalizationData, "LocalizationData")

namespace {
// Without a dash find gives npos and substr keeps the whole code: "id" stays "id", "de-DE" gives
// "de".
std::string languageOf(const std::string& code) { return code.substr(0, code.find('-')); }
} // namespace

std::shared_ptr<rt::TextAsset> LocalizationData::getFile(const std::string& fileName) const {
    for (auto& f : csvFiles)
        if (f && f->name() == fileName) return f;
    return nullptr;
}

std::shared_ptr<rt::TextAsset> LocalizationData::chooseFile(const std::string& languageCode) const {
    std::string prefix = languageOf(languageCode);
    std::shared_ptr<rt::TextAsset> sameLanguage;
    for (auto& f : csvFiles) {
        if (!f) continue;
        if (f->name() == languageCode) return f;
        // The search goes on after this match, since an exact name may still follow. For "pt-AO",
        // tables "pt-BR" then "pt-PT" give "pt-PT".
        if (languageOf(f->name()) == prefix) sameLanguage = f;
    }
    return sameLanguage;
}

std::string LocalizationData::tableCode(const std::string& deviceCode) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t sep = deviceCode.find_first_of("-_", start);
        // Even an empty code yields one part, so parts[0] below exists.
        parts.push_back(deviceCode.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    auto lower = [](std::string t) {
        // std::tolower is undefined for negative values, which a plain char can hold.
        for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    std::string language = lower(parts[0]), script, region;
    // A four-character part is taken as the script and the first other part as the region; later
    // ones are ignored.
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i].size() == 4) script = lower(parts[i]);
        else if (region.empty()) region = parts[i];
    for (char& c : region) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const std::map<std::string, std::string> legacy = {{"iw", "he"}, {"in", "id"}, {"ji", "yi"}};
    if (auto it = legacy.find(language); it != legacy.end()) language = it->second;
    if (language == "zh") {
        // A named script outranks the country: "zh-Hans-HK" gives "zh-Hans", "zh_TW" gives
        // "zh-Hant", and plain "zh" gives "zh-Hans".
        bool traditional = script == "hant" || (script.empty() && (region == "TW" || region == "HK" || region == "MO"));
        return traditional ? "zh-Hant" : "zh-Hans";
    }
    return region.empty() ? language : language + "-" + region;
}

std::vector<std::string> LocalizationData::loadCSV(const std::string& text) {
    std::vector<std::string> values;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string row = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        size_t comma = row.find(',');
        // Exactly one comma is accepted, so "a,b,c" gives an empty value.
        if (comma != std::string::npos && row.find(',', comma + 1) == std::string::npos) {
            std::string value = row.substr(comma + 1);
            std::erase(value, '\r');
            values.push_back(std::move(value));
        } else {
            // The empty placeholder keeps the following rows level with their keys.
            values.emplace_back();
            rt::Log::info("[Localization::loadCSV] Possible Load CSV ERROR, each row must contain 2 values");
        }
        // A final newline adds one more, empty row: "a,b\n" gives "b" and "".
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return values;
}

std::map<std::string, std::string> LocalizationData::loadDictionary(const std::string& languageCode,
                                                                    bool& success) const {
    std::map<std::string, std::string> dict;
    success = false;
    auto file = chooseFile(languageCode);
    if (!file || !keys) return dict;
    // A damaged table would show as garbage on every label: keep the keys instead.
    for (auto* table : {keys.get(), file.get()}) {
        if (!rt::isValidUtf8(table->text())) {
            rt::Log::error("[Localization::loadDictionary] Error: table '" + table->name() +
                           "' is not valid UTF-8 text; texts stay untranslated");
            return dict;
        }
    }
    std::vector<std::string> keyList = loadCSV(keys->text());
    std::vector<std::string> valueList = loadCSV(file->text());
    // Rows beyond the shorter table are dropped, and the load still counts as a success.
    size_t count = std::min(keyList.size(), valueList.size());
    if (keyList.size() != valueList.size())
        rt::Log::info("[Localization::loadDictionary] Possible Localization Error: key count does not match value "
                      "count, fileName: " + languageCode);
    // When a key occurs twice, the later row wins.
    for (size_t i = 0; i < count; ++i) dict[keyList[i]] = valueList[i];
    success = true;
    rt::Log::info("[Localization::loadDictionary] Localization success, loaded item count: " + std::to_string(count));
    return dict;
}

} // namespace TolvarLib

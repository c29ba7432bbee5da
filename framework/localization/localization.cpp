/*
 * Holds the table in use and answers key lookups from it. init asks the device for its code,
 * normalises it and loads the best table; useTable can later swap in a named one. Both update the
 * dictionary, the availability flag, the name, the reading direction and the shaper's language
 * together, and the queries only read that state. With no runtime the queries fall back to the
 * key, an empty value or false, while init needs a runtime to exist.
 */
#include "framework/localization/localization.h"
#include "framework/data/game_state_so.h"
#include "framework/localization/localization_interface.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/text_shaper.h"

namespace TolvarLib {

namespace {

// _languageCountryCode keeps the code as the device gave it, while inUse is the name of the table
// actually chosen, so the two can differ.
struct LocalizationState final : rt::FrameSystem {
    bool initialized = false;
    std::shared_ptr<GameStateSO> _gameStateSO;
    std::shared_ptr<LocalizationData> _localizationData;
    std::string _languageCountryCode;
    std::map<std::string, std::string> _languageDict;
    bool _isLocalizationAvailable = false;
    std::string inUse;
    bool rightToLeft = false;
};

LocalizationState* state() {
    return rt::Runtime::exists() ? &rt::Runtime::current().system<LocalizationState>() : nullptr;
}

// A table reads right to left when its own name does ("العربية", "עברית").
bool readsRightToLeft(const LocalizationData& data, const std::string& table) {
    const auto file = data.chooseFile(table);
    if (!file) return false;
    // The first language_name row decides; a table without one counts as left to right.
    for (const LocalizationData::Row& row : LocalizationData::loadRows(file->text()))
        if (row.name == "language_name") return rt::TextShaper::rightToLeft(rt::decodeUtf8(row.text));
    return false;
}

} // namespace

const std::vector<std::string> Localization::debugLanguages = {
    "ar", "da-DK", "de-DE", "es-ES", "fr-CA", "fr-FR", "hi-IN", "hu-HU", "id", "it-IT", "iw-IL", "ja-JP",
    "ko-KR", "pl-PL", "pt-BR", "pt-PT", "ro", "ru-RU", "sv-SE", "uk", "vi", "zh-CN", "as-QQ"};

void Localization::init(std::shared_ptr<GameStateSO> gameStateSO, std::shared_ptr<LocalizationData> localizationData) {
    LocalizationState& s = *state();
    s.initialized = true;
    s._gameStateSO = std::move(gameStateSO);
    s._localizationData = std::move(localizationData);
    s._languageCountryCode = LocalizationInterface::vornLanguageCountryCode();
    rt::Log::info("[Localization::languageCountryCode] Code: " + s._languageCountryCode);
    // init can run again through useTable, so what the previous table left is cleared before the
    // new lookup.
    s._languageDict.clear();
    s._isLocalizationAvailable = false;
    s.inUse.clear();
    const std::string lookup = LocalizationData::tableCode(s._languageCountryCode);
    if (s._localizationData) s._languageDict = s._localizationData->loadDictionary(lookup, s._isLocalizationAvailable);
    if (s._isLocalizationAvailable) {
        // chooseFile cannot return null here, since loadDictionary succeeded with the same lookup.
        // The name may differ from the code: "de-AT" gives "de-DE" when that is the only German
        // table.
        s.inUse = s._localizationData->chooseFile(lookup)->name();
    } else {
        s._languageDict.clear();
        rt::Log::info("[Localization::init] No translation for '" + s._languageCountryCode +
                      "': texts show their keys");
    }
    // Availability is tested first because it is true only when there is table data, which the
    // second call dereferences.
    s.rightToLeft = s._isLocalizationAvailable && readsRightToLeft(*s._localizationData, s.inUse);
    // Text is shaped in the language it is written in.
    rt::TextShaper::setLanguage(s.inUse);
}

bool Localization::useTable(const std::string& name) {
    LocalizationState* s = state();
    if (!s || !s->initialized || !s->_localizationData) return false;
    if (name.empty()) {
        // init takes its pointers by value, so these copies survive its overwriting of the same
        // fields. The result is true even if no table fits the device.
        init(s->_gameStateSO, s->_localizationData);
        return true;
    }
    // An exact name is required; loadDictionary alone would accept another table of the same
    // language.
    if (!s->_localizationData->hasFile(name)) return false;
    bool ok = false;
    // Loading into a local leaves the current table untouched if this one fails.
    auto dict = s->_localizationData->loadDictionary(name, ok);
    if (!ok) return false;
    s->_languageDict = std::move(dict);
    s->_isLocalizationAvailable = true;
    s->inUse = name;
    s->rightToLeft = readsRightToLeft(*s->_localizationData, name);
    rt::TextShaper::setLanguage(name);
    rt::Log::info("[Localization::useTable] Reading '" + name + "'");
    return true;
}

bool Localization::rightToLeft() {
    LocalizationState* s = state();
    return s && s->rightToLeft;
}

std::vector<std::string> Localization::tableNames() {
    LocalizationState* s = state();
    std::vector<std::string> out;
    if (s && s->_localizationData)
        for (auto& f : s->_localizationData->csvFiles)
            if (f) out.push_back(f->name());
    return out;
}

std::string Localization::localized(const std::string& key) {
    LocalizationState* s = state();
    if (!s || !s->_isLocalizationAvailable) return key;
    auto it = s->_languageDict.find(key);
    // A key with an empty translation counts as found and gives an empty text; only a missing key
    // is shown itself.
    return it == s->_languageDict.end() ? key : it->second;
}

std::string Localization::countryCode() {
    LocalizationState* s = state();
    return s ? s->_languageCountryCode : std::string();
}

std::string Localization::languageInUse() {
    LocalizationState* s = state();
    return s ? s->inUse : std::string();
}

bool Localization::isInitialized() {
    LocalizationState* s = state();
    return s && s->initialized;
}

bool Localization::isLocalizationAvailable() {
    LocalizationState* s = state();
    return s && s->_isLocalizationAvailable;
}

} // namespace TolvarLib

// Keyed texts in the device's language. Until init has run every lookup
// returns its key. init probes the device code and loads the table that best
// fits it; with no fitting table the texts stay their keys and the log says so
// once. The state belongs to the current runtime, so a fresh one starts clean.
#pragma once
#include "framework/localization/localization_data.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

class GameStateSO;

namespace TolvarLib {

class Localization {
public:
    static void init(std::shared_ptr<GameStateSO> gameStateSO, std::shared_ptr<LocalizationData> localizationData);
    static std::string localized(const std::string& key);
    // The device code, language and country ("en-US"), despite the name.
    static std::string countryCode();
    // The name of the table in use ("de-DE"), or "" when lookups return their keys.
    static std::string languageInUse();
    // Reads the named table from now on instead of the device's (a player's
    // choice); "" goes back to the device's. False, with nothing changed, when
    // init has not run or there is no such table.
    static bool useTable(const std::string& name);
    // Whether the table in use reads right to left (its own name does: "العربية").
    static bool rightToLeft();
    // The tables' names in list order.
    static std::vector<std::string> tableNames();
    static bool isInitialized();
    static bool isLocalizationAvailable();

    // Language codes for trying the tables out; nothing in the game reads them.
    static const std::vector<std::string> debugLanguages;
};

} // namespace TolvarLib

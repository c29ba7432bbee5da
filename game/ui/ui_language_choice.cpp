/*
 * Switches the text table in use, relabels what is on screen and stores the choice in the save.
 * Both arrows go through step(), which picks the neighbouring table and hands it to choose().
 */
#include "game/ui/ui_language_choice.h"
#include "framework/data/database.h"
#include "framework/localization/localization.h"
#include "framework/localization/text_localization.h"
#include "platform/assets/type_registry.h"
#include "platform/ui/ui_actions.h"
#include <algorithm>

using namespace TolvarLib;

RT_REGISTER_COMPONENT(UILanguageChoice)
RT_UI_METHOD(UILanguageChoice, onNextLanguage)
RT_UI_METHOD(UILanguageChoice, onPreviousLanguage)

bool UILanguageChoice::choose(const std::string& table) {
    if (!Localization::useTable(table)) return false;
    TextLocalization::relocalizeAll();
    if (_settingsSO) {
        _settingsSO->language = table;
        if (Database* db = Database::instance()) db->saveGame();
    }
    return true;
}

void UILanguageChoice::step(int by) {
    std::vector<std::string> tables = Localization::tableNames();
    if (tables.empty()) return;
    // English reads the keys when no table fits the device: it stands where "en" is.
    std::string current = Localization::languageInUse().empty() ? "en" : Localization::languageInUse();
    auto it = std::find(tables.begin(), tables.end(), current);
    int n = int(tables.size());
    // A language missing from the list lands on the first table going forward (-1 + 1) and on the
    // last going back. With three tables, (0 - 1) % 3 is -1 and adding 3 makes it 2.
    int at = it == tables.end() ? (by > 0 ? -1 : 0) : int(it - tables.begin());
    choose(tables[size_t(((at + by) % n + n) % n)]);
}

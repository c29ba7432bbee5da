// The language row of the settings popup: the name of the language in use, in
// its own script, between two arrows that step through the tables. A step is
// applied at once (every label reads the new table) and kept in the save
// (SettingsSO.language), so the next start reads it too.
#pragma once
#include "framework/data/settings_so.h"
#include "platform/scene/component.h"
#include <memory>
#include <string>

class UILanguageChoice : public rt::Behaviour {
public:
    void onNextLanguage() { step(1); }
    void onPreviousLanguage() { step(-1); }
    // Reads and saves the named table; false when there is none.
    bool choose(const std::string& table);

    std::shared_ptr<SettingsSO> _settingsSO;

    FIELDS(_settingsSO)

private:
    void step(int by);
};

// The player's settings that are not progress, kept in a save file of their
// own beside DataSO: a save written before they existed still loads, and the
// progress file keeps its format.
#pragma once
#include "framework/data/base_scriptable_object.h"
#include <string>

class SettingsSO : public TolvarLib::BaseScriptableObject {
public:
    void reset() override { language.clear(); }

    std::string language;  // the table the player chose; "" reads the device's language

    STORED_FIELDS(language)
};

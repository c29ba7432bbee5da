/*
 * Sets the player record's starting values and vets values just read from a save; a throw from
 * checkStored makes readStoredText put the old ones back.
 */
#include "framework/data/data_so.h"

#include "platform/assets/type_registry.h"
#include "platform/log/log.h"

RT_REGISTER_RECORD(DataSO)

void DataSO::reset() {
    level = 1;
    money = 0;
    firstLaunchTime = 0;
    initialPlayTime = 0;
    disableAds = false;
    disableHaptic = false;
    sound = true;
    rt::Log::info("[DataSO::reset]");
}

void DataSO::checkStored(const rt::Json& before) const {
    if (level < 1)
        throw rt::DocumentError("field 'level': " + std::to_string(level) + " is below the first level, 1");
    // A fresh record (version 0) has no build version to compare with.
    const auto it = before.find("version");
    // With 120 before the read, a stored 121 is refused and 120 or lower passes; a missing or
    // non-integer version counts as 0.
    const long long build = it != before.end() && it->is_number_integer() ? it->get<long long>() : 0;
    if (build > 0 && version > build)
        throw rt::DocumentError("field 'version': " + std::to_string(version) + " is newer than this build's data version " +
                                std::to_string(build));
}

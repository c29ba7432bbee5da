// The player's progress, shared by every component that names it. The field
// order is the order of the stored JSON text.
#pragma once
#include "framework/core/player_progress.h"
#include "framework/data/base_scriptable_object.h"
#include <cstdint>

class DataSO : public TolvarLib::BaseScriptableObject, public TolvarLib::IPlayerProgress {
public:
    // Reset values; the version is the build's data version and stays.
    void reset() override;
    // A level below 1, and a version newer than the one held before (the build's
    // data version, when loading at start-up), are damage: no game writes them.
    void checkStored(const rt::Json& before) const override;

    std::int32_t level = 0;
    std::int32_t money = 0;
    std::int32_t version = 0;
    std::int64_t firstLaunchTime = 0;  // seconds since 1970-01-01 UTC
    std::int64_t initialPlayTime = 0;
    bool disableAds = false;
    bool disableHaptic = false;
    bool sound = false;

    int progressLevel() const override { return level; }
    std::int64_t runStartTime() const override { return initialPlayTime; }

    STORED_FIELDS(level, money, version, firstLaunchTime, initialPlayTime, disableAds, disableHaptic, sound)
};

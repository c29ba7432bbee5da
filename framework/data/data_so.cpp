/*
 * Registers the progress record and gives it starting values that, unlike its member initialisers,
 * mean level 1 with sound on.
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

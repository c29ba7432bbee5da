/*
 * Forwards game moments to the shared analytics client as progression or design events. Level
 * names come from one helper, so the start, completion and failure of level 3 are all reported
 * under "Level_3" and can be matched up.
 */
#include "game/app/analytics.h"
#include "platform/device/analytics_client.h"

using rt::AnalyticsClient;
using rt::ProgressionStatus;

void Analytics::progressLevelStart(int level) {
    AnalyticsClient::instance().addProgressionEvent(ProgressionStatus::Start, levelName(level));
}

void Analytics::progressLevelComplete(int level) {
    AnalyticsClient::instance().addProgressionEvent(ProgressionStatus::Complete, levelName(level));
}

void Analytics::progressLevelFail(int level) {
    AnalyticsClient::instance().addProgressionEvent(ProgressionStatus::Fail, levelName(level));
}

void Analytics::buyItemAction(int itemID) {
    AnalyticsClient::instance().addDesignEvent("Shop:Buy:Item_" + std::to_string(itemID));
}

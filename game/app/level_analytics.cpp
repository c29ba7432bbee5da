/*
 * Listens to the level events only while the component is enabled, and passes each event's level
 * index on to the matching Analytics progress call.
 */
#include "game/app/level_analytics.h"
#include "framework/core/tolvar_extensions.h"
#include "game/app/analytics.h"
#include "game/shared/events.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_COMPONENT(LevelAnalytics)

using TolvarLib::Event;
using TolvarLib::EventHandler;

// Indices start at zero and reports at one, so index 0 goes out as level 1; the other two handlers
// shift the same way.
void LevelAnalytics::onLevelStarted(rt::Object*, const Event<int>& e) { Analytics::progressLevelStart(e.data() + 1); }
void LevelAnalytics::onLevelCompleted(rt::Object*, const Event<int>& e) { Analytics::progressLevelComplete(e.data() + 1); }
void LevelAnalytics::onLevelFailed(rt::Object*, const Event<int>& e) { Analytics::progressLevelFail(e.data() + 1); }

void LevelAnalytics::onEnable() {
    TolvarLib::addListener(*this, Events::LEVEL_STARTED, EventHandler<int>(this, &LevelAnalytics::onLevelStarted));
    TolvarLib::addListener(*this, Events::LEVEL_COMPLETED, EventHandler<int>(this, &LevelAnalytics::onLevelCompleted));
    TolvarLib::addListener(*this, Events::LEVEL_FAILED, EventHandler<int>(this, &LevelAnalytics::onLevelFailed));
}

void LevelAnalytics::onDisable() {
    // These handlers are built anew, not kept from onEnable, so each event and method pair must
    // match the one added there.
    TolvarLib::removeListener(*this, Events::LEVEL_STARTED, EventHandler<int>(this, &LevelAnalytics::onLevelStarted));
    TolvarLib::removeListener(*this, Events::LEVEL_COMPLETED, EventHandler<int>(this, &LevelAnalytics::onLevelCompleted));
    TolvarLib::removeListener(*this, Events::LEVEL_FAILED, EventHandler<int>(this, &LevelAnalytics::onLevelFailed));
}

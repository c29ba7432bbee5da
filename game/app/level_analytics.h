// Reports the level events to analytics: "LEVEL_STARTED", "LEVEL_COMPLETED"
// and "LEVEL_FAILED" carry the level index, reported as "Level_<index + 1>"
// (the number the player sees). Kept on the persistent object so it hears
// every level of the session.
#pragma once
#include "framework/core/event.h"
#include "platform/scene/component.h"

class LevelAnalytics : public rt::Behaviour {
public:
    void onLevelStarted(rt::Object* sender, const TolvarLib::Event<int>& e);
    void onLevelCompleted(rt::Object* sender, const TolvarLib::Event<int>& e);
    void onLevelFailed(rt::Object* sender, const TolvarLib::Event<int>& e);

    void onEnable() override;
    void onDisable() override;
};

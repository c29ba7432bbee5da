// Puts the jellies' gate silhouettes in the palette the player chose: when a
// level is loaded and whenever the choice changes in the settings.
#pragma once
#include "framework/core/event.h"
#include "platform/scene/component.h"

class ColorBlindCues : public rt::Behaviour {
public:
    // Every silhouette in the scene takes the saved choice.
    static void apply(bool safe);

    void onEnable() override;
    void onDisable() override;
    void onLevelLoaded(rt::Object* sender, const TolvarLib::Event<int>& eventData);
    void onChoiceChanged(rt::Object* sender, const TolvarLib::Event<bool>& eventData);
};

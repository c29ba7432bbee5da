// The race camera: rides on the player racer's playing mount during the race
// and, once the player reaches the finish, blends to the racer's end mount
// over _endLerpDuration seconds. Before the first "LEVEL_LOADED" no racer is
// set and the camera stays where it is.
#pragma once
#include "framework/core/event.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"

class JellyRacer;

class CameraController : public rt::Behaviour {
public:
    float endLerpDuration() const { return _endLerpDuration; }
    // Blend from the playing mount (0) to the end mount (1).
    float endLerp() const { return _endLerp; }
    JellyRacer* followingRacer() const { return _followingRacer.get(); }

    void onLevelLoaded(rt::Object* sender, const TolvarLib::Event<int>& eventData);
    void onPlayerReachedComplete(rt::Object* sender, const TolvarLib::Event<rt::Object*>& eventData);

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    // Designer data, for set-up in code.
    void setEndLerpDuration(float seconds) { _endLerpDuration = seconds; }

    FIELDS(_endLerpDuration, _endLerp, _followingRacer)

private:
    float _endLerpDuration = 1.0f;
    float _endLerp = 0;
    rt::Ref<JellyRacer> _followingRacer;
};

// Where the game hears from: the most recently enabled listener gives the
// device its position and rotation every frame (after lateUpdate). With no
// listener the device hears from the origin, looking down +z.
#pragma once
#include "platform/scene/component.h"

namespace rt {

class AudioListener : public Component {
public:
    // Overall output volume, 0 and up (1 is unchanged).
    static float volume();
    static void setVolume(float volume);
    // The listener in charge, or null.
    static AudioListener* active();

    void onEnable() override;
    void onDisable() override;
    void syncPose();
};

} // namespace rt

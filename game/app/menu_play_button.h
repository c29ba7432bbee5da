// The menu scene's way into the game: its play button asks the scene manager
// for the game scene behind the default transition.
#pragma once
#include "platform/scene/component.h"

class MenuPlayButton : public rt::Behaviour {
public:
    void onPlayPressed();
};

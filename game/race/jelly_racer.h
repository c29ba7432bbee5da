// A racing jelly. Only its type is here so far: what the level flow reads
// when a racer reaches the finish.
#pragma once
#include "game/race/racer_type.h"
#include "platform/scene/component.h"

class JellyRacer : public rt::Behaviour {
public:
    RacerType racerType() const { return _racerType; }
    void setRacerType(RacerType type) { _racerType = type; }

private:
    RacerType _racerType = RacerType::PLAYER;

    FIELDS(_racerType)
};

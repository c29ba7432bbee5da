// A hand graphic that follows the finger across the screen (the object lives
// in screen pixels) and shrinks or grows while the finger is down. Before the
// first touch it stays where it was placed.
#pragma once
#include "platform/scene/component.h"

class CPIHand : public rt::Behaviour {
public:
    // Uniform scale while pressed.
    float scaleOnPress = 0.8f;
    // Screen pixels per second.
    float maxSpeed = 6000;

    void update() override;

    FIELDS_AS("_scaleOnPress, _maxSpeed", scaleOnPress, maxSpeed)

private:
    bool following_ = false;
};

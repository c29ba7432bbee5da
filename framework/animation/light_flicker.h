// Light effects. LightFlicker wavers a light's intensity smoothly between half
// and all of its starting value; LightFlicker2 lets intensity, range and
// position drift toward random targets at random speeds.
#pragma once
#include "platform/math/random.h"
#include "platform/math/vector.h"
#include "platform/render/light.h"
#include "platform/scene/component.h"

namespace TolvarLib {

class LightFlicker : public rt::Behaviour {
public:
    void start() override;
    void update() override;

    rt::Ref<rt::Light> _light;
    float _flickerSpeed = 1.0f;
    FIELDS(_light, _flickerSpeed)

private:
    float _initialIntensity = 0;
};

class LightFlicker2 : public rt::Behaviour {
public:
    void start() override;
    void update() override;

    float amountIntensity = 3;
    float amountRange = 0.6f;
    float amountPos = 0.3f;
    float speed = 1;
    FIELDS_AS("_amountIntensity, _amountRange, _amountPos, _speed", amountIntensity, amountRange, amountPos, speed)

    rt::Vector3 currentValue;
    rt::Vector3 targetValue;

private:
    void pickTarget();
    float startIntensity = 0;
    float startRange = 0;
    rt::Vector3 startPos;
    float randomSpeed = 0;
    rt::Light* light = nullptr;
    // Its own draws, so a flickering light never changes what the game's random source gives.
    rt::RandomSource random_{0x11F7u};
};

} // namespace TolvarLib

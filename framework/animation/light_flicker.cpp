/*
 * Both components record the light's starting values in start() and compute each frame's values
 * from those, so changes don't build up over time. The first samples smooth noise over time; the
 * second eases a vector toward a random target and picks a new one when it gets close. Both leave
 * the light alone when there is none.
 */
#include "framework/animation/light_flicker.h"
#include "platform/assets/type_registry.h"
#include "platform/math/noise.h"
#include "platform/runtime/runtime.h"
#include <algorithm>

RT_REGISTER_COMPONENT_AS(TolvarLib::LightFlicker, "LightFlicker")
RT_REGISTER_COMPONENT_AS(TolvarLib::LightFlicker2, "LightFlicker2")

namespace TolvarLib {

void LightFlicker::start() {
    // A light assigned beforehand wins over the one on this object.
    if (!_light) _light = getComponent<rt::Light>();
    if (rt::Light* l = _light.get()) _initialIntensity = l->intensity();
}

void LightFlicker::update() {
    rt::Light* l = _light.get();
    if (!l) return;
    float t = rt::Time::time() * _flickerSpeed;
    float n = std::clamp(rt::perlinNoise(t, t), 0.0f, 1.0f);
    // With a starting intensity of 2, noise of 0 gives 1, 0.5 gives 1.5 and 1 gives 2. The clamp
    // above keeps the result inside that range.
    l->setIntensity(0.5f * _initialIntensity + (_initialIntensity - 0.5f * _initialIntensity) * n);
}

void LightFlicker2::start() {
    light = getComponent<rt::Light>();
    if (light) {
        startIntensity = light->intensity();
        startRange = light->range();
    }
    startPos = transform().position();
    pickTarget();
}

void LightFlicker2::pickTarget() {
    targetValue = random_.insideUnitSphere();
    randomSpeed = random_.range(10.0f, 40.0f) * speed;
}

void LightFlicker2::update() {
    if (rt::Vector3::distance(currentValue, targetValue) < 0.1f) pickTarget();
    // Limits the step to the whole remaining distance: a speed of 40 over 0.05 seconds gives 2,
    // which would overshoot the target without the clamp.
    float k = std::clamp(rt::Time::deltaTime() * randomSpeed, 0.0f, 1.0f);
    currentValue = currentValue + (targetValue - currentValue) * k;
    if (light) {
        light->setIntensity(startIntensity + amountIntensity * currentValue.x);
        light->setRange(startRange + amountRange * currentValue.y);
    }
    transform().setPosition(startPos + currentValue * amountPos);
}

} // namespace TolvarLib

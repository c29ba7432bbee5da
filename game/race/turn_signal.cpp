/*
 * Measures the turn once in start() and can disable its trigger. setup() has to come before
 * start(), since a centre set later is not measured.
 */
#include "game/race/turn_signal.h"

#include "platform/assets/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/scene/transform.h"

RT_REGISTER_COMPONENT(TurnSignal)

void TurnSignal::start() {
    rt::Transform* center = _turnCenter.get();
    turnRadius = center ? rt::Vector3::distance(center->position(), transform().position()) : 0.0f;
    // A quarter of the full circle: a radius of 4 gives about 6.28.
    turnPerimeter = turnRadius * 6.2831855f * 0.25f;
}

void TurnSignal::used() {
    if (rt::Collider* collider = _collider.get()) collider->setEnabled(false);
}

void TurnSignal::setup(rt::Transform* outTransform, rt::Transform* turnCenter, rt::Collider* collider, RacerType target) {
    _outTransform = outTransform;
    _turnCenter = turnCenter;
    _collider = collider;
    _target = target;
}

// A turn trigger (layer TURN_TRIGGER): a racer of the target type that touches
// it runs a quarter circle round the turn centre, ending at the out point.
// Each trigger fires once.
#pragma once
#include "game/race/racer_type.h"
#include "platform/physics/collider.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"


class TurnSignal : public rt::Behaviour {
public:
    rt::Transform* outTransform() const { return _outTransform.get(); }
    rt::Transform* turnCenter() const { return _turnCenter.get(); }
    RacerType target() const { return _target; }
    // Measured when the component starts.
    float turnPerimeter = 0;
    float turnRadius = 0;

    void start() override;
    // Switches the trigger off so it fires once.
    void used();

    // Designer data, for set-up in code.
    void setup(rt::Transform* outTransform, rt::Transform* turnCenter, rt::Collider* collider, RacerType target);

private:
    rt::Ref<rt::Transform> _outTransform;
    rt::Ref<rt::Transform> _turnCenter;
    rt::Ref<rt::Collider> _collider;
    RacerType _target = RacerType::PLAYER;

    FIELDS(_outTransform, _turnCenter, _collider, _target)
};

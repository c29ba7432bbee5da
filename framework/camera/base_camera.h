// A camera the camera manager registers under its kind: fixed, placed at an
// offset from its target when about to become active, or following the
// target every frame (position only; its rotation is its own).
#pragma once
#include "framework/camera/camera_type.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace TolvarLib {

class BaseCamera : public rt::Behaviour {
public:
    void awake() override;
    void update() override;

    // Called by the manager just before this camera takes over.
    virtual void prepareCameraToTransition();
    virtual void updatePositionRelatedToTargetInTransition() {}
    // Also the writer of the target property.
    virtual void setTarget(rt::Transform* target) { _target = rt::Ref<rt::Transform>(target); }
    virtual rt::Transform* target() const { return _target.get(); }
    virtual rt::Vector3 targetOffset() const { return _targetOffset; }
    virtual void setTargetOffset(rt::Vector3 offset) { _targetOffset = offset; }
    virtual float smoothVelocity() const { return _smoothVelocity; }

    CameraType type() const { return _type; }
    CameraBehaviour cameraBehaviour() const { return _cameraBehaviour; }
    rt::Camera* cam() const { return _camera.get(); }
    rt::Vector3 localPosition() const { return _localPosition; }

    // For cameras made in code (designers set these in documents).
    void setType(CameraType type) { _type = type; }
    void setCameraBehaviour(CameraBehaviour behaviour) { _cameraBehaviour = behaviour; }

    FIELDS(_type, _cameraBehaviour, _target, _targetOffset, _smoothVelocity, _localPosition, _velocity, _camera)

protected:
    // Puts the camera at the target's local point _targetOffset.
    void placeAtTargetOffset();

    CameraType _type = CameraType::Main;
    CameraBehaviour _cameraBehaviour = CameraBehaviour::Fixed;
    rt::Ref<rt::Transform> _target;
    rt::Vector3 _targetOffset;
    float _smoothVelocity = 0;
    rt::Vector3 _localPosition;
    rt::Vector3 _velocity;
    rt::Ref<rt::Camera> _camera;
};

} // namespace TolvarLib

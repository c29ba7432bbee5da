/*
 * Places the camera at an offset in its target's local space: every frame when following, or once
 * when a transition is prepared. Other behaviours leave the transform alone.
 */
#include "framework/camera/base_camera.h"

#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include <stdexcept>

namespace TolvarLib {

RT_REGISTER_COMPONENT(BaseCamera)

void BaseCamera::awake() { _camera = rt::Ref<rt::Camera>(getComponent<rt::Camera>()); }

void BaseCamera::update() {
    // A follower without a target simply stays where it is, whereas a SetPosition camera without
    // one throws in prepareCameraToTransition.
    if (_cameraBehaviour != CameraBehaviour::Follow || !_target) return;
    placeAtTargetOffset();
    _localPosition = _target->inverseTransformPoint(transform().position());
}

void BaseCamera::prepareCameraToTransition() {
    if (_cameraBehaviour != CameraBehaviour::SetPosition) return;
    if (!_target)
        throw std::logic_error("[BaseCamera::prepareCameraToTransition] '" + name() +
                               "' places itself at its target but has no target");
    placeAtTargetOffset();
}

void BaseCamera::placeAtTargetOffset() { transform().setPosition(_target->transformPoint(_targetOffset)); }

} // namespace TolvarLib

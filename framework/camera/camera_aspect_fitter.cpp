/*
 * Computes one widening from the main camera's field of view and adds that same amount to each
 * listed camera; without a main camera none is changed.
 */
#include "framework/camera/camera_aspect_fitter.h"

#include "framework/camera/fov_controller.h"
#include "platform/assets/type_registry.h"

namespace TolvarLib {

RT_REGISTER_COMPONENT(CameraAspectFitter)

float CameraAspectFitter::fovIncrease(float f, float a) const {
    if (a > NARROW_ASPECT || _uiVFXReferenceResolution.y == 0) return 0;
    const float r = _uiVFXReferenceResolution.x / _uiVFXReferenceResolution.y;
    // With f = 60, a = 0.45 and 750 x 1334 (r about 0.562), this gives 120 * 0.112, about 13.5
    // degrees.
    return 2 * f * (r - a);
}

void CameraAspectFitter::awake() {
    _mainCamera = rt::Camera::main();
    if (!_mainCamera) return;
    const float a = screenAspect();
    if (a > NARROW_ASPECT) return;
    const float f = _mainCamera->fieldOfView();
    const float twice = fovIncrease(f, a);
    _mainCamera->setFieldOfView(f + twice);
    for (auto& camera : _otherCameras)
        if (camera) camera->setFieldOfView(camera->fieldOfView() + twice);
}

} // namespace TolvarLib

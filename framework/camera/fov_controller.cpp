/*
 * Sets the main camera's field of view once, in awake(), by measuring the screen's aspect ratio
 * and mapping it to one of three configured angles.
 */
#include "framework/camera/fov_controller.h"

#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace TolvarLib {

RT_REGISTER_COMPONENT(FOVController)

float screenAspect() {
    const int h = rt::Input::screenHeight();
    // A height of zero yields 1.0, which fovFor() puts in the tablet range.
    return h > 0 ? static_cast<float>(rt::Input::screenWidth()) / static_cast<float>(h) : 1.0f;
}

float FOVController::fovFor(float a) const {
    if (a <= TALL_ASPECT) return fov_IPhoneX;
    if (a >= TABLET_ASPECT) return fov_IPad;
    return fov_1080;
}

void FOVController::awake() {
    _currentFOV = fov_1080;
    _currentFOV = fovFor(screenAspect());
    if (rt::Camera* main = rt::Camera::main()) main->setFieldOfView(_currentFOV);
}

} // namespace TolvarLib

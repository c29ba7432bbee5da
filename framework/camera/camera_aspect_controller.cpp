/*
 * Shrinks the camera's viewport once, at start, and leaves wider screens untouched.
 */
#include "framework/camera/camera_aspect_controller.h"

#include "framework/camera/fov_controller.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"

namespace TolvarLib {

RT_REGISTER_COMPONENT(CameraAspectController)

rt::ViewportRect CameraAspectController::viewportFor(float a) {
    if (a >= NARROW_ASPECT) return {};
    // At aspect 0.45 the height is 0.45 / 0.5622, about 0.80, which leaves bands of about 0.10
    // above and below.
    const float h = a / REFERENCE_ASPECT;
    return {0, (1 - h) / 2, 1, h};
}

void CameraAspectController::start() {
    const float a = screenAspect();
    if (a >= NARROW_ASPECT) return;
    if (rt::Camera* camera = getComponent<rt::Camera>()) camera->setRect(viewportFor(a));
}

} // namespace TolvarLib

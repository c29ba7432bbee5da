/*
 * Measures the camera's view and stores the results in fields that the getters return. refresh is
 * the one path to them: it finds the camera, computes the far plane, then runs the check for the
 * chosen mode. Only that mode's measurements are updated, so those of the other mode keep their
 * earlier values.
 */
#include "framework/camera/camera_frustum_controller.h"

#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include <cmath>

namespace TolvarLib {

RT_REGISTER_COMPONENT(CameraFrustumController)

namespace {
// Half the vertical field of view, turned into radians, gives the half height: 60 degrees at
// distance 10 is tan(30) * 10, about 5.77. Callers multiply by the aspect for the half width.
float halfHeightAt(const rt::Camera& c, float distance) {
    return std::tan(c.fieldOfView() * 0.5f * 3.14159265358979f / 180.0f) * distance;
}
} // namespace

void CameraFrustumController::start() { _camera = getComponent<rt::Camera>(); }

void CameraFrustumController::lateUpdate() { refresh(); }

void CameraFrustumController::refresh() {
    // Looked up again here because refresh can be called before start has run.
    if (!_camera) _camera = getComponent<rt::Camera>();
    if (!_camera) return;
    computeFarPlane();
    switch (_screenEdgeControlType) {
    case ScreenEdgeControlType::PixelPoint: isInsideOfFrustum = pixelCheck(); break;
    case ScreenEdgeControlType::UnitPoint: isInsideOfFrustum = unitCheck(); break;
    default: isInsideOfFrustum = false; break;
    }
}

void CameraFrustumController::computeFarPlane() {
    const rt::Transform& t = transform();
    const float F = _camera->farClipPlane();
    const float h = halfHeightAt(*_camera, F), w = h * _camera->aspect();
    const rt::Vector3 R = t.right(), U = t.up(), D = t.forward(), P = _camera->transform().position();
    _topRight = P + R * w + U * h + D * F;
    _topLeft = P - R * w + U * h + D * F;
    _bottomRight = P + R * w - U * h + D * F;
    _bottomLeft = P - R * w - U * h + D * F;
    _midRight = P + R * w + D * F;
    _midLeft = P - R * w + D * F;
}

bool CameraFrustumController::pixelCheck() {
    // Without a target the answer is false and the last measured point stays as it was.
    if (!_target) return false;
    const rt::Vector3 s = _camera->worldToScreenPoint(_target->position());
    screenPointOfTarget = s;
    return s.x >= 0 && s.x <= float(rt::Input::screenWidth()) && s.y >= 0 && s.y <= float(rt::Input::screenHeight()) &&
           s.z >= _camera->nearClipPlane() && s.z <= _camera->farClipPlane();
}

bool CameraFrustumController::unitCheck() {
    if (!_target) return false;
    const rt::Transform& t = transform();
    const rt::Vector3 target = _target->position();
    // Depth is a plain difference in world z. A target behind the camera gives a negative depth,
    // which turns the edges round, and the check then fails at the near plane.
    const float d = target.z - t.position().z;
    const float h = halfHeightAt(*_camera, d), w = h * _camera->aspect();
    const rt::Vector3 R = t.right(), U = t.up(), D = t.forward(), P = _camera->transform().position();
    const rt::Vector3 C = P + D * d;
    cameraRightEdgePos = C + R * w;
    cameraLeftEdgePos = C - R * w;
    cameraTopEdgePos = C + U * h;
    cameraBottomEdgePos = C - U * h;
    midX = (cameraRightEdgePos.x + cameraLeftEdgePos.x) / 2;
    midY = (cameraTopEdgePos.y + cameraBottomEdgePos.y) / 2;
    const float fromLeft = target.x - cameraLeftEdgePos.x, fromBottom = target.y - cameraBottomEdgePos.y;
    unitPointOfTarget = rt::Vector3(fromLeft, fromBottom, d);
    // Maps left edge to -1, centre to 0 and right edge to 1. With w = 4, a target 6 units from the
    // left edge lies at 6 / 8 = 0.75, which becomes 0.5.
    targetPositionInViewport = rt::Vector3(rt::mathf::lerp(-1, 1, rt::mathf::inverseLerp(0, 2 * w, fromLeft)),
                                           rt::mathf::lerp(-1, 1, rt::mathf::inverseLerp(0, 2 * h, fromBottom)), d);
    return cameraLeftEdgePos.x <= target.x && target.x <= cameraRightEdgePos.x && cameraBottomEdgePos.y <= target.y &&
           target.y <= cameraTopEdgePos.y && _camera->nearClipPlane() <= d && d <= _camera->farClipPlane();
}

// Clears the four edge points only; the inside flag and the other measurements keep their last
// values while the component is disabled.
void CameraFrustumController::onDisable() {
    cameraRightEdgePos = cameraLeftEdgePos = cameraTopEdgePos = cameraBottomEdgePos = rt::Vector3();
}

} // namespace TolvarLib

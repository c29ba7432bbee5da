/*
 * Turns a screen position into a ray from the main camera, then measures it against a plane or
 * casts it into the physics layers.
 */
#include "framework/core/physics_helper.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include <stdexcept>

namespace TolvarLib {

namespace {
// Every query here passes through this function, so each throws when there is no main camera.
rt::Ray pointerRay(rt::Vector3 screenPoint) {
    rt::Camera* camera = rt::Camera::main();
    if (!camera) throw std::logic_error("[PhysicsHelper] no main camera to cast the pointer's ray from");
    return camera->screenPointToRay(screenPoint);
}
} // namespace

rt::Vector3 PhysicsHelper::raycastPlane(const rt::Plane& plane) { return raycastPlane(plane, rt::Input::mousePosition()); }

rt::Vector3 PhysicsHelper::raycastPlane(const rt::Plane& plane, rt::Vector3 mousePosition) {
    rt::Ray ray = pointerRay(mousePosition);
    return ray.getPoint(plane.signedDistanceAlong(ray));
}

std::optional<rt::RaycastHit> PhysicsHelper::raycast(int layerMask) {
    rt::RaycastHit hit;
    // A miss returns nothing, so callers never see an unfilled hit.
    if (!rt::Physics::raycast(pointerRay(rt::Input::mousePosition()), 1000.0f, layerMask, hit)) return std::nullopt;
    return hit;
}

} // namespace TolvarLib

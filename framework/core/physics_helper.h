// Rays from the main camera through the pointer: onto a plane, or into the
// physics layers.
#pragma once
#include "platform/math/geometry.h"
#include "platform/physics/collider.h"
#include <optional>

namespace TolvarLib {

class PhysicsHelper {
public:
    // raycastPlane(plane, the pointer's position).
    static rt::Vector3 raycastPlane(const rt::Plane& plane);
    // The point of the ray through the screen point at the distance where it
    // meets the plane; whether it really meets it is not asked (parallel gives
    // the ray's origin, behind gives a point behind the camera).
    static rt::Vector3 raycastPlane(const rt::Plane& plane, rt::Vector3 mousePosition);
    // The nearest hit within 1000 units on the layers of `layerMask`, or nothing.
    static std::optional<rt::RaycastHit> raycast(int layerMask);
};

} // namespace TolvarLib

// World-space primitive shapes and their overlap and ray tests, the narrow
// phase behind colliders. Internal to the physics module.
#pragma once
#include "platform/math/geometry.h"
#include <optional>

namespace rt::shapes {

struct Box {
    Vector3 center;
    Vector3 axis[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};  // orthonormal
    Vector3 half;
};
struct Sphere {
    Vector3 center;
    float radius = 0;
};
// All points within radius of the segment a-b.
struct Capsule {
    Vector3 a, b;
    float radius = 0;
};

struct Shape {
    enum class Kind { Box, Sphere, Capsule } kind = Kind::Sphere;
    Box box;
    Sphere sphere;
    Capsule capsule;
};

struct Hit {
    float distance = 0;
    Vector3 normal;
};

Bounds boundsOf(const Shape& s);
bool overlap(const Shape& a, const Shape& b);

// Rays starting inside a solid shape do not hit it.
std::optional<Hit> raycast(const Box& box, const Ray& ray, float maxDistance);
std::optional<Hit> raycast(const Sphere& sphere, const Ray& ray, float maxDistance);
std::optional<Hit> raycast(const Capsule& capsule, const Ray& ray, float maxDistance);
std::optional<Hit> raycast(const Shape& s, const Ray& ray, float maxDistance);

// Helpers shared with tests.
Vector3 closestPointOnSegment(Vector3 p, Vector3 a, Vector3 b);
float segmentSegmentDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2);
Vector3 closestPointOnBox(const Box& box, Vector3 p);

} // namespace rt::shapes

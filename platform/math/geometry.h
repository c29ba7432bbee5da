// Rays, axis-aligned bounds and planes.
#pragma once
#include "platform/math/vector.h"
#include <optional>

namespace rt {

// Rays, boxes and planes as plain values, with the containment, overlap and ray-hit queries
// between them. A box is stored as centre and half size, so corner-based work goes through min()
// and max() and back through fromMinMax(). Ray hits come back as distances along the ray, which
// Ray::getPoint() turns into points; they are in world units because the constructor normalises
// the direction.
struct Ray {
    Vector3 origin;
    Vector3 direction;  // normalised on construction
    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

struct Bounds {
    Vector3 center;
    Vector3 extents;  // half size
    Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    static Bounds fromMinMax(Vector3 mn, Vector3 mx) { return Bounds((mn + mx) * 0.5f, mx - mn); }

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void setMinMax(Vector3 mn, Vector3 mx) { *this = fromMinMax(mn, mx); }
    // Grows from the current box, so its existing centre stays inside even when its size is zero.
    void encapsulate(Vector3 p) { setMinMax(Vector3::min(min(), p), Vector3::max(max(), p)); }
    void encapsulate(const Bounds& b) { setMinMax(Vector3::min(min(), b.min()), Vector3::max(max(), b.max())); }
    // The amount is added to the full size: 2 moves each face out by 1.
    void expand(float amount) { extents += Vector3::one() * (amount * 0.5f); }
    bool contains(Vector3 p) const {
        Vector3 a = min(), b = max();
        return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
    }
    bool intersects(const Bounds& o) const {
        Vector3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    // Distance along the ray to the entry point (0 when the origin is inside).
    std::optional<float> intersectRay(const Ray& ray) const {
        // Starting tmin at 0 rejects boxes wholly behind the origin, since their tmax ends up
        // negative.
        float tmin = 0.0f, tmax = 1e30f;
        Vector3 mn = min(), mx = max();
        for (int i = 0; i < 3; ++i) {
            float o = ray.origin[i], d = ray.direction[i];
            // Avoids dividing by a near-zero component; such a ray can hit only if its origin
            // already lies between these two faces.
            if (std::fabs(d) < 1e-12f) {
                if (o < mn[i] || o > mx[i]) return std::nullopt;
                continue;
            }
            float t1 = (mn[i] - o) / d, t2 = (mx[i] - o) / d;
            if (t1 > t2) std::swap(t1, t2);
            // Keeps the overlap of the per-axis intervals. Faces at x 2 and 4, seen from x 0 along
            // +x, give 2 to 4, so 2 is returned.
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return std::nullopt;
        }
        return tmin;
    }
};

struct Plane {
    Vector3 normal = Vector3::up();
    float distance = 0;  // plane: dot(normal, p) + distance = 0
    Plane() = default;
    // Reads the member normal, already normalised because it is declared before distance. A plane
    // facing (0, 1, 0) through (0, 3, 0) gets distance -3.
    Plane(Vector3 inNormal, Vector3 inPoint) : normal(inNormal.normalized()), distance(-Vector3::dot(normal, inPoint)) {}
    Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    float getDistanceToPoint(Vector3 p) const { return Vector3::dot(normal, p) + distance; }
    // Distance along the ray where it meets the plane; empty when parallel or behind.
    std::optional<float> raycast(const Ray& ray) const {
        // Needed because signedDistanceAlong() returns 0 for a parallel ray, which would look like
        // a hit at the origin.
        if (parallel(ray)) return std::nullopt;
        float t = signedDistanceAlong(ray);
        if (t < 0.0f) return std::nullopt;
        return t;
    }
    // The same distance without the checks: negative behind the origin, 0 when parallel.
    float signedDistanceAlong(const Ray& ray) const {
        if (parallel(ray)) return 0.0f;
        return (-Vector3::dot(ray.origin, normal) - distance) / Vector3::dot(ray.direction, normal);
    }
    bool parallel(const Ray& ray) const { return std::fabs(Vector3::dot(ray.direction, normal)) < 1e-12f; }
};

} // namespace rt

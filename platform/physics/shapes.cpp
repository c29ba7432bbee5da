/*
 * Decides whether two world-space shapes overlap and where a ray first enters one, using plain
 * geometry and no shared state. overlap() picks a test by the two kinds: boxes against each other
 * go through separating axes, and the other pairs compare a squared distance with a squared
 * radius, so touching counts as overlapping. The ray tests return the entry distance and outward
 * normal, or nothing for a miss, a hit beyond maxDistance or a start inside the shape. The sphere
 * and capsule formulas hold only for a ray direction of length 1.
 */
#include "platform/physics/shapes.h"
#include <algorithm>
#include <cmath>

namespace rt::shapes {

namespace {

// Zero, up to rounding, for a point inside the box, because closestPointOnBox returns such a point
// unchanged. The tests below rely on this to report a centre inside the box as overlapping.
float distanceSqToBox(const Box& box, Vector3 p) { return (closestPointOnBox(box, p) - p).sqrMagnitude(); }

bool sphereBox(const Sphere& s, const Box& b) { return distanceSqToBox(b, s.center) <= s.radius * s.radius; }

// Distance from a point on the segment to a convex box is convex along the
// segment, so a ternary search finds the minimum.
bool capsuleBox(const Capsule& c, const Box& b) {
    float r2 = c.radius * c.radius;
    auto at = [&](float t) { return distanceSqToBox(b, Vector3::lerpUnclamped(c.a, c.b, t)); };
    float lo = 0.0f, hi = 1.0f;
    if (at(lo) <= r2 || at(hi) <= r2) return true;
    // Each pass drops the outer third beside the larger sample, which by convexity cannot hold the
    // minimum. Two thirds remain each time, so 40 passes narrow the interval to about 1e-7 of the
    // segment.
    for (int i = 0; i < 40; ++i) {
        float m1 = lo + (hi - lo) / 3.0f, m2 = hi - (hi - lo) / 3.0f;
        if (at(m1) < at(m2)) hi = m2;
        else lo = m1;
    }
    return at((lo + hi) * 0.5f) <= r2;
}

// Separating-axis test on the 15 candidate axes.
bool boxBox(const Box& a, const Box& b) {
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vector3::dot(a.axis[i], b.axis[j]);
            // Two nearly parallel edges have a cross product near zero, so both sides of that axis
            // test are almost 0 and rounding could report a gap. The small bias widens the radii
            // and prevents it.
            AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    Vector3 d = b.center - a.center;
    float t[3] = {Vector3::dot(d, a.axis[0]), Vector3::dot(d, a.axis[1]), Vector3::dot(d, a.axis[2])};
    // On each face axis the boxes are apart when the distance between centres exceeds the sum of
    // their projected half sizes. One such axis is enough to return false.
    for (int i = 0; i < 3; ++i) {
        float ra = a.half[i], rb = b.half[0] * AbsR[i][0] + b.half[1] * AbsR[i][1] + b.half[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = a.half[0] * AbsR[0][j] + a.half[1] * AbsR[1][j] + a.half[2] * AbsR[2][j], rb = b.half[j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    // The nine cross products of an edge of a with an edge of b catch boxes that meet edge to
    // edge, which the six face axes alone would report as overlapping.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = a.half[i1] * AbsR[i2][j] + a.half[i2] * AbsR[i1][j];
            float rb = b.half[j1] * AbsR[i][j2] + b.half[j2] * AbsR[i][j1];
            float dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (dist > ra + rb) return false;
        }
    }
    return true;
}

// Solves t^2 + 2bt + c = 0 for the nearer root. With radius 1 at the origin and a ray from (0, 0,
// -5) along +z, b = -5, c = 24, disc = 1 and t = 5 - 1 = 4.
std::optional<float> raySphereT(Vector3 center, float radius, const Ray& ray) {
    Vector3 m = ray.origin - center;
    float b = Vector3::dot(m, ray.direction);
    float c = m.sqrMagnitude() - radius * radius;
    // Origin outside and heading away: both roots lie behind the ray.
    if (c > 0.0f && b > 0.0f) return std::nullopt;
    float disc = b * b - c;
    if (disc < 0.0f) return std::nullopt;
    float t = -b - std::sqrt(disc);
    // From an origin inside the sphere the nearer root is negative and becomes 0, so callers
    // reject inside starts themselves.
    return std::max(t, 0.0f);
}

} // namespace

Vector3 closestPointOnSegment(Vector3 p, Vector3 a, Vector3 b) {
    Vector3 ab = b - a;
    float len2 = ab.sqrMagnitude();
    // A segment of almost no length would divide by nearly zero; either end serves as the answer.
    if (len2 < 1e-20f) return a;
    float t = mathf::clamp01(Vector3::dot(p - a, ab) / len2);
    return a + ab * t;
}

// Finds the closest parameters s and t on the two segments, each within 0..1. For (0,0,0)-(2,0,0)
// and (3,1,0)-(3,3,0), s clamps from 1.5 to 1, t comes out as -0.5 and is set to 0, s is solved
// again as 1, and the result is 1 + 1 = 2.
float segmentSegmentDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Vector3::dot(d2, r);
    float s, t;
    const float eps = 1e-12f;
    if (a <= eps && e <= eps) return r.sqrMagnitude();
    if (a <= eps) {
        s = 0.0f;
        t = mathf::clamp01(f / e);
    } else {
        float c = Vector3::dot(d1, r);
        if (e <= eps) {
            t = 0.0f;
            s = mathf::clamp01(-c / a);
        } else {
            float b = Vector3::dot(d1, d2), denom = a * e - b * b;
            // Parallel segments make denom vanish. Any s is then a valid start, so 0 is taken and
            // t follows from it.
            s = denom > eps ? mathf::clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // Clamping t moves the point on the second segment, so s must be solved again for that
            // end or the distance could come out too large.
            if (t < 0.0f) {
                t = 0.0f;
                s = mathf::clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = mathf::clamp01((b - c) / a);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

Vector3 closestPointOnBox(const Box& box, Vector3 p) {
    Vector3 d = p - box.center, q = box.center;
    for (int i = 0; i < 3; ++i) {
        float dist = mathf::clamp(Vector3::dot(d, box.axis[i]), -box.half[i], box.half[i]);
        q += box.axis[i] * dist;
    }
    return q;
}

Bounds boundsOf(const Shape& s) {
    switch (s.kind) {
    case Shape::Kind::Box: {
        // The world half extent on each axis sums the box's half sizes weighted by how far each
        // box axis leans that way. A cube of half size 1 turned 45 degrees about y gets 0.707 +
        // 0.707 = 1.414 on x and z.
        Vector3 e;
        for (int j = 0; j < 3; ++j)
            e[j] = std::fabs(s.box.axis[0][j]) * s.box.half.x + std::fabs(s.box.axis[1][j]) * s.box.half.y +
                   std::fabs(s.box.axis[2][j]) * s.box.half.z;
        return Bounds(s.box.center, e * 2.0f);
    }
    case Shape::Kind::Sphere:
        return Bounds(s.sphere.center, Vector3::one() * (2.0f * s.sphere.radius));
    case Shape::Kind::Capsule: {
        Vector3 r = Vector3::one() * s.capsule.radius;
        return Bounds::fromMinMax(Vector3::min(s.capsule.a, s.capsule.b) - r, Vector3::max(s.capsule.a, s.capsule.b) + r);
    }
    }
    return {};
}

bool overlap(const Shape& a, const Shape& b) {
    using K = Shape::Kind;
    if (a.kind == K::Sphere && b.kind == K::Sphere) {
        float r = a.sphere.radius + b.sphere.radius;
        return (a.sphere.center - b.sphere.center).sqrMagnitude() <= r * r;
    }
    if (a.kind == K::Sphere && b.kind == K::Capsule) {
        float r = a.sphere.radius + b.capsule.radius;
        return (closestPointOnSegment(a.sphere.center, b.capsule.a, b.capsule.b) - a.sphere.center).sqrMagnitude() <= r * r;
    }
    if (a.kind == K::Capsule && b.kind == K::Capsule) {
        float r = a.capsule.radius + b.capsule.radius;
        return segmentSegmentDistanceSq(a.capsule.a, a.capsule.b, b.capsule.a, b.capsule.b) <= r * r;
    }
    if (a.kind == K::Box && b.kind == K::Box) return boxBox(a.box, b.box);
    if (a.kind == K::Sphere && b.kind == K::Box) return sphereBox(a.sphere, b.box);
    if (a.kind == K::Capsule && b.kind == K::Box) return capsuleBox(a.capsule, b.box);
    // Only sphere or capsule second, or box first, in a mixed pair gets here. The swapped order is
    // handled above, so the recursion goes one level deep.
    return overlap(b, a);
}

std::optional<Hit> raycast(const Box& box, const Ray& ray, float maxDistance) {
    Vector3 d = ray.origin - box.center;
    float tmin = 0.0f, tmax = maxDistance;
    int enterAxis = -1;
    float enterSign = 0.0f;
    // Clips the ray against the three slabs in the box's own axes. For half size 1 at the origin
    // and a ray from (0, 0, -5) along +z, the z slab gives t1 = 4 and t2 = 6, so the hit is at 4
    // with normal -z.
    for (int i = 0; i < 3; ++i) {
        float o = Vector3::dot(d, box.axis[i]), dir = Vector3::dot(ray.direction, box.axis[i]);
        float h = box.half[i];
        // Parallel to this slab: the ray either misses it altogether or is between its faces the
        // whole way, and dividing by dir must be avoided.
        if (std::fabs(dir) < 1e-12f) {
            if (o < -h || o > h) return std::nullopt;
            continue;
        }
        float t1 = (-h - o) / dir, t2 = (h - o) / dir;
        float sign = -1.0f;  // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tmin) {
            tmin = t1;
            enterAxis = i;
            enterSign = sign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    if (enterAxis < 0) return std::nullopt;  // origin inside
    return Hit{tmin, box.axis[enterAxis] * enterSign};
}

std::optional<Hit> raycast(const Sphere& s, const Ray& ray, float maxDistance) {
    if ((ray.origin - s.center).sqrMagnitude() <= s.radius * s.radius) return std::nullopt;
    auto t = raySphereT(s.center, s.radius, ray);
    if (!t || *t > maxDistance) return std::nullopt;
    return Hit{*t, (ray.getPoint(*t) - s.center).normalized()};
}

std::optional<Hit> raycast(const Capsule& c, const Ray& ray, float maxDistance) {
    float r2 = c.radius * c.radius;
    // Also keeps raySphereT from turning a start inside an end cap into a hit at distance 0.
    if ((closestPointOnSegment(ray.origin, c.a, c.b) - ray.origin).sqrMagnitude() <= r2) return std::nullopt;
    std::optional<float> best;
    auto consider = [&](std::optional<float> t) {
        if (t && *t <= maxDistance && (!best || *t < *best)) best = t;
    };
    consider(raySphereT(c.a, c.radius, ray));
    consider(raySphereT(c.b, c.radius, ray));
    // Cylinder body: solve |(m + t d) x axis|^2 = r^2 with the hit between the caps.
    Vector3 ab = c.b - c.a;
    float len2 = ab.sqrMagnitude();
    if (len2 > 1e-12f) {
        Vector3 m = ray.origin - c.a;
        float md = Vector3::dot(m, ab), nd = Vector3::dot(ray.direction, ab);
        float a = len2 - nd * nd;
        float k = m.sqrMagnitude() - r2;
        float b = len2 * Vector3::dot(m, ray.direction) - md * nd;
        float cc = len2 * k - md * md;
        // A ray parallel to the axis can enter only through an end cap, which the two sphere tests
        // above cover.
        if (std::fabs(a) > 1e-12f) {
            float disc = b * b - a * cc;
            if (disc >= 0.0f) {
                float t = (-b - std::sqrt(disc)) / a;
                // Position along the axis scaled by len2, so 0..len2 is the stretch between the
                // cap centres. Beyond it the infinite cylinder is not part of the capsule.
                float along = md + t * nd;
                if (t >= 0.0f && along >= 0.0f && along <= len2) consider(t);
            }
        }
    }
    if (!best) return std::nullopt;
    Vector3 p = ray.getPoint(*best);
    return Hit{*best, (p - closestPointOnSegment(p, c.a, c.b)).normalized()};
}

std::optional<Hit> raycast(const Shape& s, const Ray& ray, float maxDistance) {
    switch (s.kind) {
    case Shape::Kind::Box: return raycast(s.box, ray, maxDistance);
    case Shape::Kind::Sphere: return raycast(s.sphere, ray, maxDistance);
    case Shape::Kind::Capsule: return raycast(s.capsule, ray, maxDistance);
    }
    return std::nullopt;
}

} // namespace rt::shapes

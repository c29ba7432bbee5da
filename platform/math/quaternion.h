// Unit quaternions for rotations. Euler angles are degrees applied z, then x,
// then y (roll, pitch, yaw) about the world axes, the runtime's convention.
#pragma once
#include "platform/math/vector.h"

namespace rt {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(Vector3 v) const {
        Vector3 u{x, y, z};
        Vector3 t = Vector3::cross(u, v) * 2.0f;
        return v + t * w + Vector3::cross(u, t);
    }
    constexpr bool operator==(const Quaternion&) const = default;

    static constexpr float dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    Quaternion normalized() const {
        float m = std::sqrt(dot(*this, *this));
        return m < kNormalizeEpsilon ? identity() : Quaternion{x / m, y / m, z / m, w / m};
    }
    static Quaternion inverse(const Quaternion& q) {
        float n = dot(q, q);
        return n < kEpsilon ? identity() : Quaternion{-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }

    static Quaternion angleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    static Quaternion euler(float xDeg, float yDeg, float zDeg) {
        return angleAxis(yDeg, Vector3::up()) * angleAxis(xDeg, Vector3::right()) *
               angleAxis(zDeg, Vector3::forward());
    }
    static Quaternion euler(Vector3 e) { return euler(e.x, e.y, e.z); }
    // Degrees in [0, 360) for each axis, the inverse of euler().
    Vector3 eulerAngles() const {
        // Rotation matrix entries needed for the z-x-y decomposition.
        float m12 = 2.0f * (y * z - w * x);
        float m02 = 2.0f * (x * z + w * y), m22 = 1.0f - 2.0f * (x * x + y * y);
        // |cos(pitch)|; atan2 stays accurate right up to the poles, where asin does not.
        float cx = std::sqrt(m02 * m02 + m22 * m22);
        float ex = std::atan2(-m12, cx), ey, ez;
        if (cx > 5e-4f) {
            ey = std::atan2(m02, m22);
            ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
        } else {
            // Pitch at +-90 degrees: yaw and roll turn about the same axis, so put it all in yaw.
            ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
            ez = 0.0f;
        }
        auto wrap = [](float r) {
            float d = r * kRad2Deg;
            d = std::fmod(d, 360.0f);
            if (d < 0) d += 360.0f;
            if (d >= 360.0f) d -= 360.0f;
            return d;
        };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }

    // Rotation whose +z points along forward and whose +y is as close to up as it can be.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up()) {
        Vector3 f = forward.normalized();
        if (f == Vector3::zero()) return identity();
        Vector3 r = Vector3::cross(up, f).normalized();
        // forward is parallel to up, so up says nothing about roll: take the shortest turn from +z.
        if (r == Vector3::zero()) return fromToRotation(Vector3::forward(), f);
        Vector3 u = Vector3::cross(f, r);
        float m00 = r.x, m01 = u.x, m02 = f.x;
        float m10 = r.y, m11 = u.y, m12 = f.y;
        float m20 = r.z, m21 = u.z, m22 = f.z;
        float trace = m00 + m11 + m22;
        Quaternion q;
        if (trace > 0) {
            float s = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.normalized();
    }
    static Quaternion fromToRotation(Vector3 from, Vector3 to) {
        Vector3 a = from.normalized(), b = to.normalized();
        float d = Vector3::dot(a, b);
        if (d > 0.999999f) return identity();
        if (d < -0.999999f) {
            Vector3 axis = Vector3::cross(Vector3::right(), a);
            if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
            return angleAxis(180.0f, axis);
        }
        Vector3 c = Vector3::cross(a, b);
        return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
    }

    // Angle in degrees between two rotations.
    static float angle(const Quaternion& a, const Quaternion& b) {
        float d = std::fabs(dot(a, b));
        return d > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
    }
    // Normalised lerp along the short way; t clamped.
    static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t) {
        t = mathf::clamp01(t);
        float s = dot(a, b) < 0 ? -1.0f : 1.0f;
        return Quaternion{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                          a.w + (s * b.w - a.w) * t}
            .normalized();
    }
    // Spherical interpolation along the short way; t clamped.
    static Quaternion slerp(const Quaternion& a, Quaternion b, float t) {
        t = mathf::clamp01(t);
        float d = dot(a, b);
        if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
        if (d > 0.9995f) return lerp(a, b, t);
        float th = std::acos(d), s = std::sin(th);
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
            .normalized();
    }
};

inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

} // namespace rt

// 4x4 float matrix, column-major (m[column][row]) as OpenGL expects it.
#pragma once
#include "platform/math/quaternion.h"

namespace rt {

// Builds, combines, inverts and applies 4x4 transforms for column vectors. Elements are stored
// column by column, and at() takes row then column so that formulas read as on paper, while data()
// exposes the 16 floats in storage order. Translation sits in the fourth column, and in A * B it
// is B that acts first. A new matrix is the identity, so some builders set only the elements that
// differ, while others start from zeroMatrix().
struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 identity() { return {}; }
    // Clears explicitly, because a default-constructed matrix is the identity.
    static Matrix4x4 zeroMatrix() {
        Matrix4x4 r;
        for (auto& c : r.m) for (float& v : c) v = 0;
        return r;
    }
    float& at(int row, int col) { return m[col][row]; }
    float at(int row, int col) const { return m[col][row]; }
    const float* data() const { return &m[0][0]; }

    Matrix4x4 operator*(const Matrix4x4& o) const {
        Matrix4x4 r = zeroMatrix();
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }
    Vector4 operator*(Vector4 v) const {
        Vector4 r;
        for (int row = 0; row < 4; ++row)
            r[row] = at(row, 0) * v.x + at(row, 1) * v.y + at(row, 2) * v.z + at(row, 3) * v.w;
        return r;
    }
    // Divides by w, as a projection needs. When w is 0 there is no finite point, and xyz comes
    // back undivided.
    Vector3 multiplyPoint(Vector3 p) const {
        Vector4 r = *this * Vector4(p, 1.0f);
        return r.w != 0.0f && r.w != 1.0f ? r.xyz() / r.w : r.xyz();
    }
    // Leaves out the divide by w, so it matches multiplyPoint() only while the bottom row is 0, 0,
    // 0, 1, as in products of translate, rotate and scale.
    Vector3 multiplyPoint3x4(Vector3 p) const { return (*this * Vector4(p, 1.0f)).xyz(); }
    // With w = 0 the fourth column drops out, so translation does not affect directions.
    Vector3 multiplyVector(Vector3 v) const { return (*this * Vector4(v, 0.0f)).xyz(); }
    Vector3 getPosition() const { return {m[3][0], m[3][1], m[3][2]}; }

    static Matrix4x4 translate(Vector3 t) {
        Matrix4x4 r;
        r.m[3][0] = t.x; r.m[3][1] = t.y; r.m[3][2] = t.z;
        return r;
    }
    static Matrix4x4 scale(Vector3 s) {
        Matrix4x4 r;
        r.m[0][0] = s.x; r.m[1][1] = s.y; r.m[2][2] = s.z;
        return r;
    }
    // Needs a unit quaternion; another length would distort the result. A quarter turn about z has
    // z = w = 0.7071, so zz and wz are 0.5 and the first column is (0, 1, 0): the x axis turns
    // onto y. The fourth row and column stay those of the identity.
    static Matrix4x4 rotate(const Quaternion& q) {
        Matrix4x4 r;
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        r.at(0, 0) = 1 - 2 * (yy + zz); r.at(0, 1) = 2 * (xy - wz);     r.at(0, 2) = 2 * (xz + wy);
        r.at(1, 0) = 2 * (xy + wz);     r.at(1, 1) = 1 - 2 * (xx + zz); r.at(1, 2) = 2 * (yz - wx);
        r.at(2, 0) = 2 * (xz - wy);     r.at(2, 1) = 2 * (yz + wx);     r.at(2, 2) = 1 - 2 * (xx + yy);
        return r;
    }
    // Read from right to left: scale, then rotate, then move. Point (1, 0, 0) with scale 2, a
    // quarter turn about z and translation (5, 0, 0) goes to (2, 0, 0), (0, 2, 0) and finally (5,
    // 2, 0).
    static Matrix4x4 TRS(Vector3 t, const Quaternion& q, Vector3 s) { return translate(t) * rotate(q) * scale(s); }

    // Right-handed GL clip space: the view looks down -z.
    static Matrix4x4 perspective(float fovYDeg, float aspect, float zNear, float zFar) {
        // Starts from zero because element (3, 3) must be 0 here, where the identity has 1. The
        // aspect must not be 0, zNear must be above 0, and zNear and zFar must differ.
        Matrix4x4 r = zeroMatrix();
        float f = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        // Maps the near plane to depth -1 and the far plane to 1. With planes at 1 and 3 the two
        // terms are -2 and -3: z = -1 gives -1 over w = 1, and z = -3 gives 3 over w = 3.
        r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
        r.at(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
        // Copies -z into w, so the later divide shrinks things with distance.
        r.at(3, 2) = -1.0f;
        return r;
    }
    // Scales and shifts each axis into -1..1 and leaves w at 1. With left 0 and right 800 the x
    // scale is 0.0025 and the offset -1, so 0 maps to -1 and 800 to 1. The two limits of each axis
    // must differ, or the division is by zero.
    static Matrix4x4 ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
        Matrix4x4 r;
        r.at(0, 0) = 2.0f / (right - left);
        r.at(1, 1) = 2.0f / (top - bottom);
        r.at(2, 2) = -2.0f / (zFar - zNear);
        r.at(0, 3) = -(right + left) / (right - left);
        r.at(1, 3) = -(top + bottom) / (top - bottom);
        r.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
        return r;
    }

    // For a pure rotation this equals the inverse, at far less cost.
    Matrix4x4 transpose() const {
        Matrix4x4 r;
        for (int i = 0; i < 4; ++i) for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
        return r;
    }
    // Computes the adjugate, the transposed matrix of cofactors, and divides it by the
    // determinant. It works on the flat storage for both input and output: transposing a matrix
    // transposes its inverse too, so the same formulas hold for row or column order as long as
    // both sides use the same one.
    Matrix4x4 inverse() const {
        const float* a = data();
        float inv[16];
        inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
        inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
        inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
        inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
        inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
        inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
        inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
        inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
        inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
        inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
        inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
        inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
        inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
        inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
        inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
        inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
        // Reuses the cofactors just computed: the first stored column times the matching adjugate
        // entries gives the determinant.
        float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
        Matrix4x4 r = zeroMatrix();
        // A matrix with no inverse, such as a scale with a zero component, gives the zero matrix
        // instead of infinities. Only an exact 0 is caught; a tiny determinant is still divided
        // by.
        if (det == 0.0f) return r;
        float id = 1.0f / det;
        float* o = &r.m[0][0];
        // Example: scale (2, 4, 5) has determinant 40 and inv[0] = 20, so the first element
        // becomes 0.5.
        for (int i = 0; i < 16; ++i) o[i] = inv[i] * id;
        return r;
    }
};

} // namespace rt

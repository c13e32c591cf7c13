/*
 * Builds perspective and viewing matrices in plain arrays, which needs no GL context; the glu
 * functions then multiply the result onto the current matrix, so that matrix must be chosen and
 * loaded first.
 */
#include "engine/platform/CCGLU.h"

#include <GLES/gl.h>

#include <cmath>

namespace {
struct Vec3 {
    float x, y, z;
};

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A vector of length 0 has no direction and stays as it is.
Vec3 normalised(const Vec3& v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.f)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

void ccMatrixPerspective(float m[16], float fovyDegrees, float aspect, float zNear, float zFar) {
    const double pi = 3.14159265358979323846;
    // Half the angle in radians is degrees * pi / 360. At 90 degrees the tangent is 1, so ymax
    // equals zNear and, with aspect 1, m[0] and m[5] both become 1.
    float ymax = zNear * static_cast<float>(std::tan(fovyDegrees * pi / 360.0));
    float left = -ymax * aspect, right = ymax * aspect, bottom = -ymax, top = ymax;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.f;
    m[0] = 2.f * zNear / (right - left);
    m[5] = 2.f * zNear / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    m[10] = -(zFar + zNear) / (zFar - zNear);
    // Puts the negated eye-space z into w, so the divide by w shrinks what is farther away.
    m[11] = -1.f;
    m[14] = -2.f * zFar * zNear / (zFar - zNear);
}

void ccMatrixLookAt(float m[16], float eyeX, float eyeY, float eyeZ, float centerX, float centerY,
                    float centerZ, float upX, float upY, float upZ) {
    Vec3 eye{eyeX, eyeY, eyeZ};
    // Points from the centre back to the eye, because a GL camera looks down its negative z axis.
    Vec3 z = normalised({eyeX - centerX, eyeY - centerY, eyeZ - centerZ});
    // The cross product discards the part of up that lies along z, so up need not be perpendicular
    // or of unit length. It must not be parallel to z, or x and y both come out zero.
    Vec3 x = normalised(cross({upX, upY, upZ}, z));
    Vec3 y = normalised(cross(z, x));
    // Rows x, y, z of the rotation, then the translation by -eye folded in.
    m[0] = x.x, m[4] = x.y, m[8] = x.z, m[12] = -dot(x, eye);
    m[1] = y.x, m[5] = y.y, m[9] = y.z, m[13] = -dot(y, eye);
    m[2] = z.x, m[6] = z.y, m[10] = z.z, m[14] = -dot(z, eye);
    m[3] = 0.f, m[7] = 0.f, m[11] = 0.f, m[15] = 1.f;
}

void gluPerspective(float fovyDegrees, float aspect, float zNear, float zFar) {
    float m[16];
    ccMatrixPerspective(m, fovyDegrees, aspect, zNear, zFar);
    glMultMatrixf(m);
}

void gluLookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
               float upY, float upZ) {
    float m[16];
    ccMatrixLookAt(m, eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
    glMultMatrixf(m);
}

#pragma once
// The two matrix helpers the engine needs from the desktop GL utility library,
// which OpenGL ES does not have: a perspective frustum and a look-at. The
// matrix forms are column-major 4x4 as GL takes them.

// Frustum of a vertical field of view (degrees) and aspect, into m.
void ccMatrixPerspective(float m[16], float fovyDegrees, float aspect, float zNear, float zFar);
// Look from eye to centre with up, into m (includes the translation by -eye).
void ccMatrixLookAt(float m[16], float eyeX, float eyeY, float eyeZ, float centerX, float centerY,
                    float centerZ, float upX, float upY, float upZ);

// The same, multiplied onto the current GL matrix.
void gluPerspective(float fovyDegrees, float aspect, float zNear, float zFar);
void gluLookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ, float upX,
               float upY, float upZ);

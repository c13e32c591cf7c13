#pragma once
// 2D affine transforms: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty).
#include "engine/support/CCGeometry.h"

struct CCAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

extern const CCAffineTransform CCAffineTransformIdentity;

CCAffineTransform ccAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
CCPoint ccPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t);
CCSize ccSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t);
CCRect ccRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t);
// The translation is applied before t.
CCAffineTransform ccAffineTransformTranslate(const CCAffineTransform& t, float x, float y);
CCAffineTransform ccAffineTransformScale(const CCAffineTransform& t, float sx, float sy);
// angle in radians, positive anticlockwise.
CCAffineTransform ccAffineTransformRotate(const CCAffineTransform& t, float angle);
// t1 followed by t2.
CCAffineTransform ccAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2);
bool ccAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2);
CCAffineTransform ccAffineTransformInvert(const CCAffineTransform& t);
// The column-major 4x4 GL matrix of t (z passes through unchanged), as nodes load it.
void ccAffineTransformToGLMatrix(const CCAffineTransform& t, float m[16]);

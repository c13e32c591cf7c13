/*
 * Checks the geometry helpers: parsing points, sizes and rectangles from text, rectangle hits,
 * affine transforms and point math, plus reading a file into memory. The parsers and the file
 * reader are fed malformed input as well, and must answer with a fixed result, zero geometry or a
 * size of -1, rather than a partial one. Transforms are compared within a tolerance because
 * rotation and inversion round in float.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/support/CCAffineTransform.h"
#include "engine/support/CCFileData.h"
#include "engine/support/CCGeometryText.h"
#include "engine/support/CCPointExtension.h"

namespace {
// The translation gets ten times the tolerance of the other parts, as float error grows with the
// size of the numbers summed.
void expectTransformNear(const CCAffineTransform& a, const CCAffineTransform& b) {
    EXPECT_NEAR(a.a, b.a, 1e-5);
    EXPECT_NEAR(a.b, b.b, 1e-5);
    EXPECT_NEAR(a.c, b.c, 1e-5);
    EXPECT_NEAR(a.d, b.d, 1e-5);
    EXPECT_NEAR(a.tx, b.tx, 1e-4);
    EXPECT_NEAR(a.ty, b.ty, 1e-4);
}
} // namespace

TEST(GeometryTextTest, PointAndSizeTexts) {
    // One expected pair serves both the point and the size parser. A malformed text gives zero as
    // a whole: "{1,}" reads as 0,0 and not 1,0.
    struct Case {
        const char* text;
        CCPoint expected;
    } cases[] = {
        {"{1,2}", {1, 2}},   {"{1.5, -2}", {1.5f, -2}}, {"{3}", {0, 0}},  {"1,2", {0, 0}},
        {"{1,2,3}", {0, 0}}, {"{1,}", {0, 0}},          {"{,2}", {0, 0}}, {"{{1,2}}", {0, 0}},
        {"", {0, 0}},        {"}1,2{", {0, 0}},         {"{}", {0, 0}},   {"{a,b}", {0, 0}},
    };
    for (const Case& c : cases) {
        CCPoint p = ccPointFromString(c.text);
        EXPECT_TRUE(p.equalToPoint(c.expected)) << c.text << " -> " << p.x << "," << p.y;
        CCSize s = ccSizeFromString(c.text);
        EXPECT_TRUE(s.equalToSize(CCSize(c.expected.x, c.expected.y))) << c.text;
    }
    EXPECT_TRUE(ccPointFromString(nullptr).equalToPoint(CCPointZero));
    // The stale entry shows that a failed split empties the output instead of leaving old parts to
    // be taken for its result.
    std::vector<std::string> parts{"stale"};
    EXPECT_FALSE(ccSplitWithForm("{1}", parts));
    EXPECT_TRUE(parts.empty());
}

TEST(GeometryTextTest, RectTexts) {
    struct Case {
        const char* text;
        CCRect expected;
    } cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"{{1.5, 2}, {30, 40}}", {1.5f, 2, 30, 40}},
        {"{{1,2},{3,4}", {0, 0, 0, 0}},
        {"{{1,2}{3,4}}", {0, 0, 0, 0}},
        {"{{1,2},{3}}", {0, 0, 0, 0}},
        {"{1,2,3,4}", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CCRect r = ccRectFromString(c.text);
        EXPECT_TRUE(r.equalToRect(c.expected)) << c.text;
    }
    EXPECT_TRUE(ccRectFromString(nullptr).equalToRect(CCRectZero));
}

TEST(GeometryTest, RectContainsPointOnAllEdges) {
    CCRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint(CCPoint(10, 10)));
    EXPECT_TRUE(r.containsPoint(CCPoint(0, 0)));
    EXPECT_FALSE(r.containsPoint(CCPoint(10.001f, 5)));
    // With a width of -1 the right edge lies left of the origin, so no x can satisfy both edges.
    EXPECT_FALSE(CCRect(0, 0, -1, 10).containsPoint(CCPoint(0, 0)));
}

TEST(AffineTransformTest, IdentityAndInverse) {
    CCAffineTransform t = ccAffineTransformMake(1, 0, 0, 1, 0, 0);
    t = ccAffineTransformTranslate(t, 5, -3);
    t = ccAffineTransformRotate(t, 0.7f);
    t = ccAffineTransformScale(t, 2, 0.5f);
    expectTransformNear(ccAffineTransformConcat(t, CCAffineTransformIdentity), t);
    expectTransformNear(ccAffineTransformConcat(CCAffineTransformIdentity, t), t);
    expectTransformNear(ccAffineTransformConcat(t, ccAffineTransformInvert(t)), CCAffineTransformIdentity);

    // x = 2*1 + 10 = 12 and y = 3*1 + 20 = 23: scaling comes before the offset.
    CCPoint p = ccPointApplyAffineTransform(CCPoint(1, 1), ccAffineTransformMake(2, 0, 0, 3, 10, 20));
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);
    // Translate applies before the transform: a scaled frame moves by scaled amounts.
    CCAffineTransform moved = ccAffineTransformTranslate(ccAffineTransformMake(2, 0, 0, 2, 0, 0), 1, 1);
    EXPECT_FLOAT_EQ(moved.tx, 2);
}

TEST(AffineTransformTest, GLMatrixIsColumnMajorWithZPassingThrough) {
    float m[16];
    ccAffineTransformToGLMatrix(ccAffineTransformMake(1, 2, 3, 4, 5, 6), m);
    // Each group of four is a column: (a, b), (c, d), the untouched z axis, then the translation
    // in elements 12 and 13.
    const float expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << "element " << i;
}

TEST(PointMathTest, ClampLerpRotateAndIntersect) {
    // The limits are passed high first; ccClamp has to put them in order itself.
    EXPECT_EQ(ccClamp(5, 10, 0), 5);
    EXPECT_EQ(ccClamp(15, 10, 0), 10);
    EXPECT_EQ(ccClamp(-1, 10, 0), 0);
    CCPoint mid = ccPointLerp(CCPoint(0, 0), CCPoint(10, 20), 0.25f);
    EXPECT_FLOAT_EQ(mid.x, 2.5f);
    EXPECT_FLOAT_EQ(mid.y, 5);
    // Relative to the pivot (1,1) the point is (1,0); a counterclockwise quarter turn makes that
    // (0,1), hence (1,2).
    CCPoint turned = ccPointRotateByAngle(CCPoint(2, 1), CCPoint(1, 1), 3.14159265f / 2);
    EXPECT_NEAR(turned.x, 1, 1e-5);
    EXPECT_NEAR(turned.y, 2, 1e-5);
    EXPECT_FLOAT_EQ(ccPointDistance(CCPoint(0, 0), CCPoint(3, 4)), 5);

    float s = -1, t = -1;
    EXPECT_TRUE(ccPointLineIntersect(CCPoint(0, 0), CCPoint(1, 1), CCPoint(0, 1), CCPoint(1, 0), &s, &t));
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    // The marker value shows whether a failed call writes its outputs. The first line here has two
    // equal ends and so no direction: the call returns false and s keeps -1.
    s = t = -1;
    EXPECT_FALSE(ccPointLineIntersect(CCPoint(0, 0), CCPoint(0, 0), CCPoint(0, 1), CCPoint(1, 0), &s, &t));
    EXPECT_EQ(s, -1);
    EXPECT_FALSE(ccPointLineIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(0, 1), CCPoint(1, 1), &s, &t));
    // Both lines run along the x axis. That counts as intersecting even though the stretches 0 to
    // 1 and 2 to 3 do not touch, unlike the parallel pair above.
    EXPECT_TRUE(ccPointLineIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(2, 0), CCPoint(3, 0), &s, &t));
    // The zero vector has no direction; it must not turn into NaNs.
    CCPoint zero = ccPointNormalize(CCPointZero);
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
}

TEST(CCFileDataTest, MapsAWholeFileAndFailsCleanly) {
    std::string path = testing::TempDir() + "ccfiledata.bin";
    {
        // The inner scope closes the stream, so the bytes have reached the file before it is
        // opened for reading.
        std::ofstream out(path, std::ios::binary);
        out << "hello";
    }
    {
        CCFileData data(path.c_str());
        ASSERT_EQ(data.getSize(), 5);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.getBuffer()), 5), "hello");
    }
    // A missing file, a directory and an empty path all give the same answer, so callers can test
    // for size -1 alone.
    for (const char* bad : {"/nonexistent/file", "/", ""}) {
        CCFileData missing(bad);
        EXPECT_EQ(missing.getSize(), -1) << bad;
        EXPECT_EQ(missing.getBuffer(), nullptr) << bad;
    }
    CCFileData none(nullptr);
    EXPECT_EQ(none.getSize(), -1);
    std::remove(path.c_str());
}

// The vector helpers in 32-bit floats.
#include <gtest/gtest.h>

#include <cmath>

#include "common/vectorhelpers.h"

using mudbox::Vector;

namespace {

const float kPi = 3.14159265358979f;

::testing::AssertionResult near(const Vector& a, const Vector& b, float fTolerance = 1e-5f) {
    if (std::fabs(a.x - b.x) <= fTolerance && std::fabs(a.y - b.y) <= fTolerance && std::fabs(a.z - b.z) <= fTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

}  // namespace

TEST(VectorHelpers, DotAndCrossProducts) {
    EXPECT_EQ(getCrossProduct(Vector(1, 0, 0), Vector(0, 1, 0)), Vector(0, 0, 1));
    EXPECT_EQ(getCrossProduct(Vector(0, 1, 0), Vector(1, 0, 0)), Vector(0, 0, -1));
    EXPECT_EQ(getCrossProduct(Vector(1, 2, 3), Vector(4, 5, 6)), Vector(-3, 6, -3));
    EXPECT_EQ(getDotProduct(Vector(1, 2, 0), Vector(-2, 1, 7)), 0.0f);
    EXPECT_EQ(getDotProduct(Vector(1, 2, 3), Vector(4, 5, 6)), 32.0f);
    // x and y are summed before z: (1 + 1e8) - 1e8 is 0 in 32-bit floats.
    EXPECT_EQ(getDotProduct(Vector(1, 1e8f, -1e8f), Vector(1, 1, 1)), 0.0f);
}

TEST(VectorHelpers, Distances) {
    EXPECT_EQ(getDistance2D(Vector(0, 0, 5), Vector(3, 4, -7)), 5.0f);
    EXPECT_EQ(getDistance3D(Vector(0, 0, 0), Vector(1, 2, 2)), 3.0f);
    EXPECT_EQ(getDistance3D(Vector(1, 1, 1), Vector(1, 1, 1)), 0.0f);
    EXPECT_EQ(getDistance3D(Vector(-1, 5, 2), Vector(2, 1, 2)), 5.0f);
}

TEST(VectorHelpers, FiniteVectors) {
    const float fInf = INFINITY, fNaN = NAN;
    EXPECT_TRUE(isFiniteVector(Vector(3.4e38f, -3.4e38f, 1e-45f)));
    for (const Vector& v : {Vector(fNaN, 0, 0), Vector(0, fInf, 0), Vector(0, 0, -fInf)}) EXPECT_FALSE(isFiniteVector(v));
}

TEST(VectorHelpers, RodriguesRotation) {
    EXPECT_TRUE(near(getRodriguezRotation(Vector(1, 0, 0), Vector(0, 0, 1), kPi / 2), Vector(0, 1, 0)));
    // Counter-clockwise seen from the tip of the axis.
    EXPECT_TRUE(near(getRodriguezRotation(Vector(0, 1, 0), Vector(1, 0, 0), kPi / 2), Vector(0, 0, 1)));
    EXPECT_TRUE(near(getRodriguezRotation(Vector(1, 0, 0), Vector(0, 0, 1), -kPi / 2), Vector(0, -1, 0)));
    // A third of a turn about the diagonal cycles the axes.
    const float s = 1.0f / std::sqrt(3.0f);
    EXPECT_TRUE(near(getRodriguezRotation(Vector(1, 0, 0), Vector(s, s, s), 2 * kPi / 3), Vector(0, 1, 0)));
    // The part along the axis stays.
    EXPECT_TRUE(near(getRodriguezRotation(Vector(1, 0, 2), Vector(0, 0, 1), kPi), Vector(-1, 0, 2)));
    EXPECT_EQ(getRodriguezRotation(Vector(0.3f, -1.7f, 2.5f), Vector(0.6f, 0.8f, 0), 0.0f), Vector(0.3f, -1.7f, 2.5f));
    // A longer axis is not normalized: the result is stretched, not a rotation.
    const Vector v = getRodriguezRotation(Vector(1, 0, 0), Vector(0, 0, 2), kPi / 2);
    EXPECT_TRUE(near(v, Vector(0, 2, 0)));
}

TEST(VectorHelpers, CatmullRomMeetsItsEndPoints) {
    const Vector p0(0, 0, 0), p1(1, 0.5f, 0), p2(3, -1, 2), p3(4, 0, 1);
    for (float fAlpha : {0.0f, 0.5f, 1.0f}) {
        EXPECT_EQ(getCatmullRomPoint(p0, p1, p2, p3, fAlpha, 0.0f), p1) << fAlpha;
        EXPECT_TRUE(near(getCatmullRomPoint(p0, p1, p2, p3, fAlpha, 1.0f), p2)) << fAlpha;
    }
}

TEST(VectorHelpers, CatmullRomPoints) {
    struct Case {
        Vector p0, p1, p2, p3;
        float fAlpha, t;
        Vector vExpected;
    };
    const Case aCases[] = {
        // Even spans: the uniform curve through points on a line.
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.5f, 0.5f, {1.5f, 0, 0}},
        // Uneven spans: m1 = (4, 0, 0) and m2 = (1, 0, 0), so not the midpoint 2.
        {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, 1.0f, 0.5f, {2.375f, 0, 0}},
        // t is not clamped: the same cubic continues (a = 1, b = -3, m1 = 4 at t = 2).
        {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, 1.0f, 2.0f, {5, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, 1.0f, -1.0f, {-7, 0, 0}},
        // Alpha 0 weighs every span 1: the uniform tangents (p2 - p0) / 2, (p3 - p1) / 2.
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, 0.0f, 0.5f, {0.5f, 1.125f, 0}},
    };
    for (const Case& c : aCases) {
        EXPECT_TRUE(near(getCatmullRomPoint(c.p0, c.p1, c.p2, c.p3, c.fAlpha, c.t), c.vExpected))
            << "alpha " << c.fAlpha << " t " << c.t;
    }
    EXPECT_EQ(getCatmullRomPoint({0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, 1.0f, 0.5f), Vector(2.375f, 0, 0));
}

TEST(VectorHelpers, CatmullRomWithCoincidentPointsStaysFinite) {
    struct Case {
        const char* sName;
        Vector p0, p1, p2, p3;
    };
    const Case aCases[] = {
        {"p0 = p1", {1, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}},
        {"p2 = p3", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 1, 0}},
        {"p1 = p2", {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {3, 0, 0}},
        {"all equal", {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
        {"taper stops at length 0", {0, 1, 0}, {0, 1, 0}, {0, 2, 0}, {0, 2, 0}},
    };
    for (const Case& c : aCases) {
        for (float fAlpha : {0.5f, 1.0f, -0.5f}) {
            for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f}) {
                const Vector v = getCatmullRomPoint(c.p0, c.p1, c.p2, c.p3, fAlpha, t);
                EXPECT_TRUE(isFiniteVector(v)) << c.sName << " alpha " << fAlpha << " t " << t;
            }
            EXPECT_EQ(getCatmullRomPoint(c.p0, c.p1, c.p2, c.p3, fAlpha, 0.0f), c.p1) << c.sName;
            EXPECT_TRUE(near(getCatmullRomPoint(c.p0, c.p1, c.p2, c.p3, fAlpha, 1.0f), c.p2)) << c.sName;
        }
    }
    // A segment of no length is that one point all along.
    EXPECT_EQ(getCatmullRomPoint({0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {3, 0, 0}, 0.5f, 0.4f), Vector(1, 1, 0));
    // A missing neighbour adds nothing: with p0 = p1 on a line the tangent at p1 is half
    // the span, and the curve stays on the line between p1 and p2.
    const Vector v = getCatmullRomPoint({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0.5f, 0.5f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_GT(v.x, 0.0f);
    EXPECT_LT(v.x, 1.0f);
}

TEST(VectorHelpers, ZeroVectorsHaveNoDirection) {
    EXPECT_TRUE(isZeroVector(Vector(0, 0, 0)));
    EXPECT_TRUE(isZeroVector(Vector(-0.0f, 0, -0.0f)));
    EXPECT_FALSE(isZeroVector(Vector(0, 1e-38f, 0)));
    EXPECT_FALSE(isZeroVector(Vector(0, 0, std::nanf(""))));
    EXPECT_EQ(getDirectionOrZero(Vector(0, 0, 0)), Vector(0, 0, 0));
    EXPECT_TRUE(near(getDirectionOrZero(Vector(0, 3, 4)), Vector(0, 0.6f, 0.8f)));
}

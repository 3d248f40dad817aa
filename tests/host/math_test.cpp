// Value types, placement matrices and the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "support/hosttest.h"

using mudbox::AxisAlignedBoundingBox;
using mudbox::Camera;
using mudbox::Matrix;
using mudbox::Vector;

namespace {

// Compares each component against the same absolute tolerance.
void expectNear(const Vector& a, const Vector& b, float fTol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, fTol);
    EXPECT_NEAR(a.y, b.y, fTol);
    EXPECT_NEAR(a.z, b.z, fTol);
}

float dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

TEST(HostMath, VectorLengthAndNormalized) {
    // 3² + 4² + 12² = 169, whose root is 13; a zero vector normalizes to zero.
    EXPECT_FLOAT_EQ(Vector(3, 4, 12).Length(), 13.0f);
    expectNear(Vector(0, 3, 4).Normalized(), Vector(0, 0.6f, 0.8f));
    EXPECT_EQ(Vector().Normalized(), Vector());
    // Summing the squares of 3e30 and 4e30 in float would overflow, yet the result must still be
    // (0.6, 0, 0.8).
    expectNear(Vector(3e30f, 0, 4e30f).Normalized(), Vector(0.6f, 0, 0.8f));
}

// Each case turns a unit axis through 90° about one or two axes; the two-axis cases fix the order
// as x, then y, then z.
TEST(HostMath, RotationTurnsAboutXThenYThenZ) {
    struct Case {
        Vector vDegrees, vIn, vOut;
    } aCases[] = {
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},   // x first: y -> z, then y: z -> x
        {{0, 90, 90}, {0, 0, 1}, {0, 1, 0}},   // y first: z -> x, then z: x -> y
    };
    for (const Case& c : aCases) expectNear(Matrix::Rotation(c.vDegrees).Transform(c.vIn), c.vOut);
}

TEST(HostMath, ProductAppliesLeftFirstAndInverseUndoesIt) {
    // The left factor applies first: (1,1,1) is moved to (2,3,4), then doubled to (4,6,8);
    // TransformDirection skips the move, giving (2,2,2).
    Matrix m = Matrix::Translation(Vector(1, 2, 3)) * Matrix::Scaling(Vector(2, 2, 2));
    expectNear(m.Transform(Vector(1, 1, 1)), Vector(4, 6, 8));
    expectNear(m.TransformDirection(Vector(1, 1, 1)), Vector(2, 2, 2));

    Matrix a = Matrix::Scaling(Vector(2, 3, 0.5f)) * Matrix::Rotation(Vector(30, -45, 60)) *
               Matrix::Translation(Vector(5, -7, 9));
    // A product with its own inverse must come out as the identity to within 1e-5 in every entry.
    Matrix p = a * a.Inverse();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(p.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    Vector q(1.5f, -2, 3);
    expectNear(a.Inverse().Transform(a.Transform(q)), q);

    // A matrix that cannot be inverted gives exactly the identity as its inverse.
    Matrix singular = Matrix::Scaling(Vector(1, 0, 1)).Inverse();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(singular.m[i][j], i == j ? 1.0f : 0.0f);
}

TEST(HostMath, BoxExtendAndTransform) {
    AxisAlignedBoundingBox b;
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(b.Transform(Matrix::Translation(Vector(1, 1, 1))).IsEmpty());
    b.Extend(Vector(1, 2, 3));
    EXPECT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.Size(), Vector());
    b.Extend(Vector(0, 0, 0));
    // The box (0,0,0)–(1,2,3) turned 90° about z maps (x, y) to (−y, x), giving x in [−2, 0] and y
    // in [0, 1]; the move of +10 in x then gives [8, 10].
    AxisAlignedBoundingBox r = b.Transform(Matrix::Rotation(Vector(0, 0, 90)) * Matrix::Translation(Vector(10, 0, 0)));
    expectNear(r.m_vStart, Vector(8, 0, 0));
    expectNear(r.m_vEnd, Vector(10, 1, 3));
}

TEST_F(HostTest, TransformationIsScaleThenRotationThenPosition) {
    mudbox::Transformation t;
    t.SetScale(Vector(2, 1, 1));
    t.SetRotation(Vector(0, 0, 90));
    t.SetPosition(Vector(10, 0, 0));
    t.SetPivot(Vector(100, 100, 100));  // not part of the matrix
    // (1,0,0) is scaled to (2,0,0), turned to (0,2,0), then moved to (10,2,0); the pivot has no
    // effect.
    expectNear(t.ForwardMatrix().Transform(Vector(1, 0, 0)), Vector(10, 2, 0));
    expectNear(t.LocalToWorld(Vector(1, 0, 0)), Vector(10, 2, 0));
    // The second argument scales only the position part: 0 keeps (0,2,0), and 0.5 moves the origin
    // by half of (10,0,0).
    expectNear(t.LocalToWorld(Vector(1, 0, 0), 0.0f), Vector(0, 2, 0));
    expectNear(t.LocalToWorld(Vector(0, 0, 0), 0.5f), Vector(5, 0, 0));
}

TEST_F(HostTest, DefaultCameraLooksDownMinusZ) {
    Camera* c = scene()->ActiveCamera();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsOrthographic());
    expectNear(c->Position(), Vector(0, 0, 100));
    expectNear(c->Forward(), Vector(0, 0, -1));
    expectNear(c->XAxis(), Vector(1, 0, 0));
    expectNear(c->YAxis(), Vector(0, 1, 0));
    EXPECT_FLOAT_EQ(c->ViewWidthFactor(), 1.0f);
    // Height 100: the top edge of the view is 50 above the axis.
    expectNear(c->Project(Vector(25, 50, 0)), Vector(0.5f, 1, 100));
}

TEST_F(HostTest, CameraProjectAndUnProjectAreInverse) {
    // Each mode is checked with the same placement: orthonormal axes, a width factor equal to the
    // aspect, a depth equal to the distance along Forward, and Project and UnProject undoing each
    // other both ways.
    for (bool bOrtho : {true, false}) {
        Camera c;
        c.SetOrthographic(bOrtho);
        c.LookAt(Vector(30, -20, 50), Vector(1, 2, 3), Vector(0.2f, 1, 0.1f));
        c.SetAspect(1.6f);
        c.SetFieldOfView(50.0f);
        c.SetOrthoHeight(40.0f);
        EXPECT_NEAR(c.XAxis().Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(c.YAxis().Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(c.XAxis(), c.YAxis()), 0.0f, 1e-5f);
        EXPECT_NEAR(dot(c.XAxis(), c.Forward()), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(c.ViewWidthFactor(), 1.6f);
        for (const Vector& p : {Vector(0, 0, 0), Vector(5, -3, 8), Vector(-10, 12, 1)}) {
            Vector v = c.Project(p);
            expectNear(c.UnProject(v), p, 1e-3f);
            Vector d = p - c.Position();
            EXPECT_NEAR(v.z, dot(d, c.Forward()), 1e-3f);
        }
        Vector w = c.UnProject(Vector(-0.3f, 0.7f, 25));
        expectNear(c.Project(w), Vector(-0.3f, 0.7f, 25), 1e-4f);
    }
}

TEST_F(HostTest, PerspectiveEdgeOfViewIsOne) {
    Camera c;
    c.SetOrthographic(false);
    // At a depth of 10, the half height is 10 × tan 45° = 10, so y = 10 maps to 1; the half width
    // is 10 × 2 = 20, so x = 20 maps to 1.
    c.SetFieldOfView(90.0f);  // half height equals depth
    c.SetAspect(2.0f);
    expectNear(c.Project(Vector(0, 10, 90)), Vector(0, 1, 10));
    expectNear(c.Project(Vector(20, 0, 90)), Vector(1, 0, 10));
}

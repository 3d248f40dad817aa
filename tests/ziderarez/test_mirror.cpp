// Mirror images through a centre along the camera's x axis, y axis, or both.
#include <cmath>
#include <memory>

#include <mudbox/builders.h>

#include "support/hosttest.h"
#include "ziderarez/ziderarezwindow.h"

using mudbox::Mesh;
using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

class MirrorTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // A tilted camera, so that its axes are not the world's.
        scene()->ActiveCamera()->LookAt(Vector(30, 20, 50), Vector(1, 2, 3), Vector(0.2f, 1, 0));
    }
    static Vector xAxis() { return mudbox::TheKernel()->Scene()->ActiveCamera()->XAxis(); }
    static Vector yAxis() { return mudbox::TheKernel()->Scene()->ActiveCamera()->YAxis(); }
    static void expectNear(const Vector& a, const Vector& b, float fTolerance = 1e-4f) {
        EXPECT_NEAR(a.x, b.x, fTolerance);
        EXPECT_NEAR(a.y, b.y, fTolerance);
        EXPECT_NEAR(a.z, b.z, fTolerance);
    }
    static float dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
};

const MirrorDirection kDirections[] = {MirrorX, MirrorY, MirrorXY};

TEST_F(MirrorTest, PointsOnTheMirrorPlaneStay) {
    const Vector c(1, 2, 3), a = xAxis(), b = yAxis();
    for (MirrorDirection e : kDirections) expectNear(ZideRarez::mirrorPoint(c, c, a, b, e), c);
    // In the plane through c across x (moved along y and the view direction only).
    const Vector p = c + b * 4.0f + scene()->ActiveCamera()->Forward() * -2.5f;
    expectNear(ZideRarez::mirrorPoint(p, c, a, b, MirrorX), p);
    const Vector q = c + a * 3.0f;
    expectNear(ZideRarez::mirrorPoint(q, c, a, b, MirrorY), q);
}

TEST_F(MirrorTest, ReflectionsAcrossThePlanesThroughTheCentre) {
    const Vector c(1, 2, 3), a = xAxis(), b = yAxis(), p(7, -4, 11);
    const Vector x = ZideRarez::mirrorPoint(p, c, a, b, MirrorX);
    const Vector y = ZideRarez::mirrorPoint(p, c, a, b, MirrorY);
    // The x offset from the centre flips, the other offsets stay.
    EXPECT_NEAR(dot(x - c, a), -dot(p - c, a), 1e-4f);
    EXPECT_NEAR(dot(x - c, b), dot(p - c, b), 1e-4f);
    EXPECT_NEAR(dot(y - c, b), -dot(p - c, b), 1e-4f);
    EXPECT_NEAR(dot(y - c, a), dot(p - c, a), 1e-4f);
    // X twice gives back p; XY equals X then Y.
    expectNear(ZideRarez::mirrorPoint(x, c, a, b, MirrorX), p);
    expectNear(ZideRarez::mirrorPoint(p, c, a, b, MirrorXY), ZideRarez::mirrorPoint(x, c, a, b, MirrorY));
    // Axes are used as given, without normalising.
    expectNear(ZideRarez::mirrorPoint(Vector(3, 0, 0), Vector(), Vector(2, 0, 0), b, MirrorX), Vector(-21, 0, 0));
}

// The image has the source's counts and faces, vertex i is the image of source vertex
// i; one reflection turns it inside out, two do not.
TEST_F(MirrorTest, MeshImageKeepsCountsAndFaces) {
    std::unique_ptr<mudbox::SubdivisionLevel> pSource(
        builders::SphereMesh(2.0f, 3, builders::Faces::Triangles));
    for (unsigned int i = 0; i < pSource->VertexCount(); ++i)
        pSource->SetVertexPosition(i, pSource->VertexPosition(i) + Vector(4, 1, -2));
    const double fVolume = builders::SignedVolume(*pSource);
    const Vector c(1, 2, 3);
    const mudbox::Camera& cCamera = *scene()->ActiveCamera();
    for (MirrorDirection e : kDirections) {
        SCOPED_TRACE(static_cast<int>(e));
        std::unique_ptr<Mesh> m(ZideRarez::mirrorMesh(*pSource, cCamera, c, e));
        ASSERT_EQ(m->Type(), mudbox::Topology::typeTriangular);
        ASSERT_EQ(m->VertexCount(), pSource->VertexCount());
        ASSERT_EQ(m->FaceCount(), pSource->FaceCount());
        for (unsigned int i = 0; i < m->VertexCount(); ++i)
            EXPECT_EQ(m->VertexPosition(i), ZideRarez::mirrorPoint(pSource->VertexPosition(i), c, xAxis(), yAxis(), e));
        for (unsigned int f = 0; f < m->FaceCount(); ++f)
            for (unsigned int k = 0; k < 3; ++k) EXPECT_EQ(m->FaceVertexIndex(f, k), pSource->FaceVertexIndex(f, k));
        EXPECT_NEAR(builders::SignedVolume(*m), e == MirrorXY ? fVolume : -fVolume, 1e-3 * std::fabs(fVolume));
    }
    std::unique_ptr<Mesh> x(ZideRarez::mirrorMesh(*pSource, cCamera, c, MirrorX));
    std::unique_ptr<Mesh> xx(ZideRarez::mirrorMesh(*x, cCamera, c, MirrorX));
    for (unsigned int i = 0; i < xx->VertexCount(); ++i) expectNear(xx->VertexPosition(i), pSource->VertexPosition(i));
}

// A quad source is read as three indices per face.
TEST_F(MirrorTest, QuadSourceGivesTrianglesOfTheFirstThreeCorners) {
    std::unique_ptr<mudbox::SubdivisionLevel> pSource(builders::BoxMesh(Vector(1, 1, 1), 1, builders::Faces::Quads));
    std::unique_ptr<Mesh> m(ZideRarez::mirrorMesh(*pSource, *scene()->ActiveCamera(), Vector(), MirrorY));
    ASSERT_EQ(m->FaceCount(), pSource->FaceCount());
    for (unsigned int f = 0; f < m->FaceCount(); ++f)
        for (unsigned int k = 0; k < 3; ++k) EXPECT_EQ(m->FaceVertexIndex(f, k), pSource->FaceVertexIndex(f, k));
}

}  // namespace

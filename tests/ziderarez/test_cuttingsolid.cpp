// The cutting solid of a view curve: its triangulation, vertex and face layout, and
// the depths taken from the target's world box (in front of a perspective eye).
#include <cmath>
#include <memory>

#include <mudbox/builders.h>

#include "support/hosttest.h"
#include "geometry/triangulate.h"
#include "ziderarez/ziderarezwindow.h"

using mudbox::Geometry;
using mudbox::Mesh;
using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

class CuttingSolidTest : public HostTest {
protected:
    static Geometry* box(const Vector& vSize) {
        return builders::AddGeometry(builders::BoxMesh(vSize, 1, builders::Faces::Quads), "Target");
    }
    // A hexagon as a view curve holds it: view x times the width factor, y, and a z
    // that the solid ignores.
    static QList<Vector> hexagon(float fZ = 0.0f) {
        QList<Vector> a;
        for (int i = 0; i < 6; ++i) {
            float t = static_cast<float>(i) * 3.14159265f / 3.0f;
            a << Vector(0.5f * std::cos(t), 0.4f * std::sin(t), fZ + static_cast<float>(i));
        }
        return a;
    }
    static std::unique_ptr<Mesh> solid(const QList<Vector>& aPoints, const Geometry& cTarget) {
        return std::unique_ptr<Mesh>(ZideRarez::curveToMesh(aPoints, cTarget));
    }
    static void expectFace(const Mesh& m, unsigned int f, int a, int b, int c) {
        EXPECT_EQ(static_cast<int>(m.FaceVertexIndex(f, 0)), a) << "face " << f;
        EXPECT_EQ(static_cast<int>(m.FaceVertexIndex(f, 1)), b) << "face " << f;
        EXPECT_EQ(static_cast<int>(m.FaceVertexIndex(f, 2)), c) << "face " << f;
    }
    static void expectNear(const Vector& a, const Vector& b, float fTolerance) {
        EXPECT_NEAR(a.x, b.x, fTolerance);
        EXPECT_NEAR(a.y, b.y, fTolerance);
        EXPECT_NEAR(a.z, b.z, fTolerance);
    }
};

TEST_F(CuttingSolidTest, TriangulationKeepsThePointsAndIndexesThem) {
    const QList<Vector> aPoints = hexagon(7.0f);
    const MeshInput cInput = ZideRarez::triangulateViewCurve(aPoints);
    EXPECT_EQ(cInput.reserved, 0);
    ASSERT_EQ(cInput.vertices.ItemCount(), 6u);
    for (unsigned int i = 0; i < 6; ++i) EXPECT_EQ(cInput.vertices[i], aPoints[static_cast<int>(i)]);
    std::vector<std::array<double, 2>> aRing;
    for (const Vector& p : aPoints) aRing.push_back({{p.x, p.y}});
    const std::vector<std::uint32_t> aExpected = triangulateRing(aRing);
    ASSERT_EQ(cInput.triangles.ItemCount(), 4u);
    for (unsigned int t = 0; t < 4; ++t)
        for (unsigned int k = 0; k < 3; ++k)
            EXPECT_EQ(cInput.triangles[t].corners[k], static_cast<std::int32_t>(aExpected[3 * t + k]));
}

// N points, T triangles: 2N vertices and 2T + 2N faces in the order caps, reversed
// caps, side pairs with the closing pair last; only view depth tells i from N + i.
TEST_F(CuttingSolidTest, LayoutOfVerticesAndFaces) {
    Geometry* pTarget = box(Vector(4, 4, 4));
    const QList<Vector> aPoints = hexagon();
    const MeshInput cInput = ZideRarez::triangulateViewCurve(aPoints);
    std::unique_ptr<Mesh> m = solid(aPoints, *pTarget);
    const int n = 6, t = 4;
    ASSERT_EQ(m->Type(), mudbox::Topology::typeTriangular);
    ASSERT_EQ(m->VertexCount(), 2u * n);
    ASSERT_EQ(m->FaceCount(), 2u * t + 2u * n);
    EXPECT_EQ(pTarget->LevelCount(), 1u);  // the solid belongs to no geometry

    for (unsigned int k = 0; k < static_cast<unsigned int>(t); ++k) {
        const auto& c = cInput.triangles[k].corners;
        expectFace(*m, k, c[0], c[1], c[2]);
        expectFace(*m, t + k, c[0] + n, c[2] + n, c[1] + n);
    }
    for (int i = 0; i + 1 < n; ++i) {
        expectFace(*m, 2 * t + 2 * i, i, i + 1, n + i);
        expectFace(*m, 2 * t + 2 * i + 1, i + 1, n + i + 1, n + i);
    }
    expectFace(*m, 2 * t + 2 * n - 2, n - 1, 0, 2 * n - 1);
    expectFace(*m, 2 * t + 2 * n - 1, 0, n, 2 * n - 1);

    const mudbox::Camera* pCamera = scene()->ActiveCamera();
    for (int i = 0; i < n; ++i) {
        Vector a = pCamera->Project(m->VertexPosition(static_cast<unsigned int>(i)));
        Vector b = pCamera->Project(m->VertexPosition(static_cast<unsigned int>(n + i)));
        EXPECT_NEAR(a.x, aPoints[i].x, 1e-5f);
        EXPECT_NEAR(a.y, aPoints[i].y, 1e-5f);
        EXPECT_NEAR(b.x, a.x, 1e-5f);
        EXPECT_NEAR(b.y, a.y, 1e-5f);
        EXPECT_GT(std::fabs(a.z - b.z), 1.0f);
    }
    // Caps and side wall close the prism: every side has a neighbour.
    for (unsigned int f = 0; f < m->FaceCount(); ++f)
        for (unsigned int k = 0; k < 3; ++k) EXPECT_GE(m->TriangleAdjacency(f, k), 0) << "face " << f;
}

TEST_F(CuttingSolidTest, ZOfThePointsChangesNothing) {
    Geometry* pTarget = box(Vector(4, 4, 4));
    std::unique_ptr<Mesh> a = solid(hexagon(0.0f), *pTarget);
    std::unique_ptr<Mesh> b = solid(hexagon(-55.0f), *pTarget);
    ASSERT_EQ(a->VertexCount(), b->VertexCount());
    ASSERT_EQ(a->FaceCount(), b->FaceCount());
    for (unsigned int i = 0; i < a->VertexCount(); ++i) EXPECT_EQ(a->VertexPosition(i), b->VertexPosition(i));
    for (unsigned int f = 0; f < a->FaceCount(); ++f)
        for (unsigned int k = 0; k < 3; ++k) EXPECT_EQ(a->FaceVertexIndex(f, k), b->FaceVertexIndex(f, k));
}

// Depths come from the world box of a moved, rotated and scaled target, seen by a
// tilted perspective camera with a wide view; only x is divided by the width factor.
TEST_F(CuttingSolidTest, DepthsFromTheTargetsWorldBox) {
    Geometry* pTarget = box(Vector(2, 2, 2));
    pTarget->Transformation()->SetPosition(Vector(10, -3, 5));
    pTarget->Transformation()->SetRotation(Vector(30, 45, 10));
    pTarget->Transformation()->SetScale(Vector(1, 2, 3));
    mudbox::Camera* pCamera = scene()->ActiveCamera();
    pCamera->SetOrthographic(false);
    pCamera->LookAt(Vector(40, 30, 60), Vector(10, -3, 5), Vector(0, 1, 0));
    pCamera->SetAspect(1.6f);

    const mudbox::AxisAlignedBoundingBox cWorld =
        pTarget->CurrentLevel()->BoundingBox().Transform(pTarget->Transformation()->ForwardMatrix());
    const Vector c = cWorld.Center(), s = cWorld.Size();
    const float e = std::max(s.x, std::max(s.y, s.z));
    const Vector d = pCamera->Forward();
    const float fDepth1 = pCamera->Project(c + d * e).z, fDepth2 = pCamera->Project(c - d * e).z;
    // The local box (2 x 2 x 2 about the origin) would give other depths.
    ASSERT_GT(std::fabs(fDepth1 - pCamera->Project(d * 2.0f).z), 1.0f);

    const QList<Vector> aPoints = hexagon();
    std::unique_ptr<Mesh> m = solid(aPoints, *pTarget);
    ASSERT_EQ(m->VertexCount(), 12u);
    for (int i = 0; i < 6; ++i) {
        const Vector& p = aPoints[i];
        expectNear(m->VertexPosition(static_cast<unsigned int>(i)),
                   pCamera->UnProject(Vector(p.x / 1.6f, p.y, fDepth1)), 1e-4f);
        expectNear(m->VertexPosition(static_cast<unsigned int>(6 + i)),
                   pCamera->UnProject(Vector(p.x / 1.6f, p.y, fDepth2)), 1e-4f);
    }
}

// A target flat in two directions still gets two depths: E is its largest side.
TEST_F(CuttingSolidTest, FlatTargetStillGivesTwoDepths) {
    Geometry* pTarget = builders::AddGeometry(
        builders::MeshFromLists({Vector(-3, 0, 0), Vector(3, 0, 0), Vector(0, 0, 0)}, {{0, 1, 2}},
                                builders::Faces::Triangles),
        "Line");
    std::unique_ptr<Mesh> m = solid(hexagon(), *pTarget);
    const mudbox::Camera* pCamera = scene()->ActiveCamera();
    EXPECT_NEAR(pCamera->Project(m->VertexPosition(0)).z - pCamera->Project(m->VertexPosition(6)).z, 12.0f, 1e-4f);
}

// Seen in perspective, the solid never reaches behind the eye (there the view is
// mirrored through it): its near depth is kept at a thousandth of its far depth, and a
// target wholly behind the eye gives no solid. A target ahead keeps both depths.
TEST_F(CuttingSolidTest, PerspectiveSolidLiesInFrontOfTheEye) {
    Geometry* pTarget = box(Vector(4, 4, 4));
    mudbox::Camera* pCamera = scene()->ActiveCamera();
    pCamera->SetOrthographic(false);
    const struct {
        float fEyeZ;
        float fNear, fFar;  // 0, 0: no solid
    } aCases[] = {{20, 16, 24}, {0, 0.004f, 4}, {-3, 0.001f, 1}, {-20, 0, 0}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.fEyeZ);
        pCamera->LookAt(Vector(0, 0, c.fEyeZ), Vector(0, 0, c.fEyeZ - 1), Vector(0, 1, 0));
        std::unique_ptr<Mesh> m = solid(hexagon(), *pTarget);
        if (c.fFar == 0) {
            EXPECT_FALSE(m);
            continue;
        }
        ASSERT_TRUE(m);
        for (unsigned int i = 0; i < 6; ++i) {
            EXPECT_NEAR(pCamera->Project(m->VertexPosition(i)).z, c.fFar, 1e-4f);
            EXPECT_NEAR(pCamera->Project(m->VertexPosition(6 + i)).z, c.fNear, 1e-5f);
        }
    }
}

TEST_F(CuttingSolidTest, FewerThanThreePointsGiveSideFacesOnly) {
    Geometry* pTarget = box(Vector(4, 4, 4));
    std::unique_ptr<Mesh> m0 = solid({}, *pTarget);
    EXPECT_EQ(m0->VertexCount(), 0u);
    EXPECT_EQ(m0->FaceCount(), 0u);
    std::unique_ptr<Mesh> m1 = solid({Vector(0.1f, 0.1f, 0)}, *pTarget);
    ASSERT_EQ(m1->VertexCount(), 2u);
    ASSERT_EQ(m1->FaceCount(), 2u);
    expectFace(*m1, 0, 0, 0, 1);
    expectFace(*m1, 1, 0, 1, 1);
    std::unique_ptr<Mesh> m2 = solid({Vector(0, 0, 0), Vector(0.2f, 0, 0)}, *pTarget);
    EXPECT_EQ(m2->VertexCount(), 4u);
    EXPECT_EQ(m2->FaceCount(), 4u);
    // A target without vertices gives finite depths.
    Geometry* pEmpty = builders::AddGeometry(builders::MeshFromLists({}, {}, builders::Faces::Triangles), "Empty");
    std::unique_ptr<Mesh> m3 = solid(hexagon(), *pEmpty);
    for (unsigned int i = 0; i < m3->VertexCount(); ++i) EXPECT_TRUE(std::isfinite(m3->VertexPosition(i).x));
}

}  // namespace

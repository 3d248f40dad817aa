// Closedness test, edge table and world-space centre against the stand-in host.
#include <gtest/gtest.h>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include <memory>
#include <vector>

#include "common/meshhelpers.h"
#include "support/hosttest.h"

using mudbox::Vector;
using mudbox::builders::Faces;
namespace builders = mudbox::builders;

namespace {

// Owns a geometry that never enters the scene.
std::unique_ptr<mudbox::Geometry> geometryOf(mudbox::SubdivisionLevel* pLevel, const Vector& vPosition = Vector()) {
    return std::unique_ptr<mudbox::Geometry>(builders::MakeGeometry(pLevel, QStringLiteral("probe"), vPosition));
}

// Bottom corners (z = 0) come first, then the top corners in the same order, so corner i + 4 sits
// directly above corner i.
std::vector<Vector> cubeCorners() {
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}

// A cube without its top; each wall is wound so that its open side is its fourth
// (corner 3 back to corner 0), so only a test of all four sides finds the hole.
mudbox::SubdivisionLevel* boxOpenOnFourthSides() {
    // The missing top would be (4, 5, 6, 7). The last side of each wall lies on that rim, for
    // example 5->4 of (4, 0, 1, 5), while its other three sides meet the bottom or the
    // neighbouring walls.
    return builders::MeshFromLists(cubeCorners(), {{0, 3, 2, 1}, {4, 0, 1, 5}, {5, 1, 2, 6}, {6, 2, 3, 7}, {7, 3, 0, 4}},
                                   Faces::Quads);
}

// A tetrahedron without one face; each remaining face's open side is its third.
mudbox::SubdivisionLevel* tetraOpenOnThirdSides() {
    // The missing face is (1, 2, 3). Each face's first two sides touch vertex 0 and are shared
    // with another face; the closing sides 1->2, 2->3 and 3->1 each have no neighbour.
    return builders::MeshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{2, 0, 1}, {3, 0, 2}, {1, 0, 3}},
                                   Faces::Triangles);
}

}  // namespace

class MeshHelpers : public HostTest {};

TEST_F(MeshHelpers, ClosednessOfClosedOpenAndEmptyLevels) {
    struct Case {
        const char* sName;
        mudbox::SubdivisionLevel* pLevel;
        bool bClosed;
    };
    // A level with vertices but no faces has no open side, so "no faces" counts as closed. The
    // single quad is open on all four sides, and the grid on its rim.
    const Case aCases[] = {
        {"quad box", builders::BoxMesh(Vector(2, 2, 2), 1, Faces::Quads), true},
        {"triangle box", builders::BoxMesh(Vector(2, 2, 2), 2, Faces::Triangles), true},
        {"torus", builders::TorusMesh(2.0f, 0.5f, 12, 8, Faces::Quads), true},
        {"single quad", builders::MeshFromLists({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, Faces::Quads),
         false},
        {"grid", builders::GridMesh(2, 2, 3, 3, Faces::Triangles), false},
        {"quads open only on the fourth side", boxOpenOnFourthSides(), false},
        {"triangles open only on the third side", tetraOpenOnThirdSides(), false},
        {"no faces", builders::MeshFromLists(cubeCorners(), {}, Faces::Quads), true},
    };
    for (const Case& c : aCases) {
        auto pGeometry = geometryOf(c.pLevel);
        EXPECT_EQ(isGeoClosed(*pGeometry), c.bClosed) << c.sName;
    }
}

// CreateInstances(1) gives a geometry without a level. The position (5, 6, 7) is then ignored:
// such a geometry counts as closed and centred at the origin.
TEST_F(MeshHelpers, GeometryWithoutLevelCountsAsClosedAndCentred) {
    std::unique_ptr<mudbox::Geometry> pGeometry(
        dynamic_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1)));
    ASSERT_TRUE(pGeometry);
    ASSERT_EQ(pGeometry->CurrentLevel(), nullptr);
    pGeometry->Transformation()->SetPosition(Vector(5, 6, 7));
    EXPECT_TRUE(isGeoClosed(*pGeometry));
    EXPECT_EQ(getWorldSpaceCenter(*pGeometry), Vector(0, 0, 0));
}

TEST_F(MeshHelpers, EdgeTableOfTrianglesRunsThreeSidesPerFace) {
    std::unique_ptr<mudbox::Mesh> pMesh(
        builders::MeshFromLists({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}, Faces::Triangles));
    mudbox::Store<EdgeMapInfo> aEdges = getEdgeTable(pMesh.get());
    // Each row is {face, side, start, end}, and side k runs from corner k to the next corner,
    // wrapping at the end: face 1 (0, 2, 3) side 2 is 3->0. The shared diagonal appears twice, as
    // 2->0 in face 0 and 0->2 in face 1, so the table has one entry per face side, not one per
    // undirected edge.
    const std::int32_t aExpected[][4] = {{0, 0, 0, 1}, {0, 1, 1, 2}, {0, 2, 2, 0},
                                         {1, 0, 0, 2}, {1, 1, 2, 3}, {1, 2, 3, 0}};
    ASSERT_EQ(aEdges.ItemCount(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(aEdges[i].faceIndex, aExpected[i][0]) << i;
        EXPECT_EQ(aEdges[i].edgeIndex, aExpected[i][1]) << i;
        EXPECT_EQ(aEdges[i].startVertex, aExpected[i][2]) << i;
        EXPECT_EQ(aEdges[i].endVertex, aExpected[i][3]) << i;
    }
}

TEST_F(MeshHelpers, EdgeTableOfQuadsClosesFromFourthCornerToFirst) {
    std::unique_ptr<mudbox::Mesh> pMesh(builders::MeshFromLists(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}, {{0, 1, 2, 3}, {1, 4, 5, 2}}, Faces::Quads));
    mudbox::Store<EdgeMapInfo> aEdges = getEdgeTable(pMesh.get());
    const std::int32_t aExpected[][4] = {{0, 0, 0, 1}, {0, 1, 1, 2}, {0, 2, 2, 3}, {0, 3, 3, 0},
                                         {1, 0, 1, 4}, {1, 1, 4, 5}, {1, 2, 5, 2}, {1, 3, 2, 1}};
    ASSERT_EQ(aEdges.ItemCount(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(aEdges[i].faceIndex, aExpected[i][0]) << i;
        EXPECT_EQ(aEdges[i].edgeIndex, aExpected[i][1]) << i;
        EXPECT_EQ(aEdges[i].startVertex, aExpected[i][2]) << i;
        EXPECT_EQ(aEdges[i].endVertex, aExpected[i][3]) << i;
    }
}

TEST_F(MeshHelpers, EdgeTableOfEmptyOrMissingMeshIsEmpty) {
    std::unique_ptr<mudbox::Mesh> pMesh(scene()->CreateMesh(mudbox::Topology::typeTriangular));
    // An empty triangular mesh and a null mesh both give an empty table.
    EXPECT_EQ(getEdgeTable(pMesh.get()).ItemCount(), 0u);
    EXPECT_EQ(getEdgeTable(nullptr).ItemCount(), 0u);
}

TEST_F(MeshHelpers, EdgeTableRefusedMemoryRaisesHostErrorAndReleasesPartialList) {
    std::unique_ptr<mudbox::Mesh> pMesh(builders::BoxMesh(Vector(1, 1, 1), 16, Faces::Triangles));
    const std::size_t iBefore = mudbox::MemoryAccount::InUse();
    // The cap leaves room for only 100 entries beyond what is already in use, and the box's table
    // must not fit in it.
    mudbox::MemoryAccount::SetLimit(iBefore + 100 * sizeof(EdgeMapInfo));
    bool bThrown = false;
    try {
        getEdgeTable(pMesh.get());
    } catch (mudbox::Error* pError) {
        // The host throws a pointer to its shared allocation error, so the catch compares
        // addresses.
        bThrown = pError == &mudbox::Error::s_cBadAlloc;
    }
    // The cap is lifted right after the call, so nothing later in the test runs under it. InUse
    // back at iBefore shows that the partial list was released.
    mudbox::MemoryAccount::SetLimit(0);
    EXPECT_TRUE(bThrown);
    EXPECT_EQ(mudbox::MemoryAccount::InUse(), iBefore);
}

TEST_F(MeshHelpers, WorldCentreIsVertexMeanInWorldSpace) {
    struct Case {
        const char* sName;
        std::vector<Vector> aPoints;
        Vector vPosition, vScale, vRotation;
        Vector vExpected;
    };
    // Each expectation is the vertex mean, scaled, rotated in degrees, then moved. "scaled and
    // moved": the mean (0.5, 0.5, 0) times 2 is (1, 1, 0), plus (1, 2, 3) gives (2, 3, 3). "half
    // turn": the mean (2, 0, 0) turned 180 degrees about z is (-2, 0, 0).
    const Case aCases[] = {
        // The mean, not the box centre (1.5, 0, 0).
        {"mean", {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}},
        {"translated", {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}}, {10, -2, 4}, {1, 1, 1}, {0, 0, 0}, {11, -2, 4}},
        {"scaled and moved", {{1, 0, 0}, {0, 1, 0}}, {1, 2, 3}, {2, 2, 2}, {0, 0, 0}, {2, 3, 3}},
        {"half turn about z", {{1, 0, 0}, {3, 0, 0}}, {0, 0, 0}, {1, 1, 1}, {0, 0, 180}, {-2, 0, 0}},
        // Summed in vertex order in 32-bit floats: 1e8 + 1 is 1e8, so the 1 is lost.
        {"float sum in order", {{1e8f, 0, 0}, {1, 0, 0}, {-1e8f, 0, 0}}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : aCases) {
        // No faces: the centre comes from the vertex list alone.
        std::vector<std::vector<unsigned int>> aFaces;
        auto pGeometry = geometryOf(builders::MeshFromLists(c.aPoints, aFaces, Faces::Triangles), c.vPosition);
        pGeometry->Transformation()->SetScale(c.vScale);
        pGeometry->Transformation()->SetRotation(c.vRotation);
        const Vector v = getWorldSpaceCenter(*pGeometry);
        // The tolerance absorbs the float rounding of the half-turn rotation.
        EXPECT_NEAR(v.x, c.vExpected.x, 1e-5f) << c.sName;
        EXPECT_NEAR(v.y, c.vExpected.y, 1e-5f) << c.sName;
        EXPECT_NEAR(v.z, c.vExpected.z, 1e-5f) << c.sName;
    }
}

TEST_F(MeshHelpers, WorldCentreOfLevelWithoutVerticesIsOrigin) {
    auto pGeometry = geometryOf(builders::MeshFromLists({}, {}, Faces::Quads), Vector(4, 5, 6));
    // With no vertices the result is the origin, not the position (4, 5, 6).
    EXPECT_EQ(getWorldSpaceCenter(*pGeometry), Vector(0, 0, 0));
}

TEST_F(MeshHelpers, CornerCountOfEachFaceType) {
    EXPECT_EQ(getCornerCount(mudbox::Topology::typeQuadric), 4u);
    EXPECT_EQ(getCornerCount(mudbox::Topology::typeTriangular), 3u);
}

// Scene membership comes from the scene's own geometry list: a geometry taken out of
// the scene, or deleted, is not found by pointer or by id.
TEST_F(MeshHelpers, SceneGeometriesAreFoundByPointerAndIdWhileInTheScene) {
    // pIn stays in the scene, pOut is added and then removed, and pNever is never added.
    mudbox::Geometry* pIn = builders::AddGeometry(builders::BoxMesh(Vector(1, 1, 1), 1, Faces::Quads), "In");
    mudbox::Geometry* pOut = builders::AddGeometry(builders::BoxMesh(Vector(1, 1, 1), 1, Faces::Quads), "Out");
    scene()->RemoveGeometry(pOut);
    std::unique_ptr<mudbox::Geometry> pNever = geometryOf(boxOpenOnFourthSides());
    // The id is read before deletion, so the last lookup uses the id of a node that no longer
    // exists.
    const unsigned int iGone = pNever->ID();
    EXPECT_TRUE(isInScene(pIn));
    EXPECT_FALSE(isInScene(pOut));
    EXPECT_FALSE(isInScene(pNever.get()));
    EXPECT_FALSE(isInScene(nullptr));
    EXPECT_EQ(getSceneGeometry(pIn->ID()), pIn);
    EXPECT_EQ(getSceneGeometry(pOut->ID()), nullptr);
    // Id 0 is the null reference, and no geometry is found for it.
    EXPECT_EQ(getSceneGeometry(0), nullptr);
    pNever.reset();
    EXPECT_EQ(getSceneGeometry(iGone), nullptr);
}

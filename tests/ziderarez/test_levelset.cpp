// Density table, host mesh to level set, level set to quad geometry, result names.
#include <openvdb/tools/VolumeToMesh.h>

#include <QCheckBox>
#include <climits>
#include <cmath>
#include <memory>

#include "windowfixture.h"

using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

class LevelSetTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        openvdb::initialize();
    }
    // World box of the surface the grid holds.
    static mudbox::AxisAlignedBoundingBox surfaceBox(const openvdb::FloatGrid& g) {
        std::vector<openvdb::Vec3s> aPoints;
        std::vector<openvdb::Vec4I> aQuads;
        openvdb::tools::volumeToMesh(g, aPoints, aQuads, 0.0);
        mudbox::AxisAlignedBoundingBox box;
        for (const auto& p : aPoints) box.Extend(Vector(p.x(), p.y(), p.z()));
        return box;
    }
};

TEST(LevelSetVoxelSize, FollowsTheDensityTable) {
    const struct {
        int iLevel;
        double dSize;
    } aCases[] = {{INT_MIN, 4.0}, {-1, 4.0}, {0, 4.0}, {1, 4.0},  {2, 3.0},  {3, 2.0},  {4, 1.0},      {5, 0.5},
                  {6, 0.3},       {7, 0.15}, {8, 0.12}, {9, 0.1}, {10, 0.09}, {11, 4.0}, {INT_MAX, 4.0}};
    for (const auto& c : aCases) EXPECT_EQ(ZideRarez::getVoxelSize(c.iLevel), c.dSize) << "level " << c.iLevel;
}

// A placed, scaled box lands in the grid where the world has it, whatever its faces.
TEST_F(LevelSetTest, GeoToGridWorksInWorldSpaceForQuadsAndTriangles) {
    openvdb::math::Transform::Ptr pXform = openvdb::math::Transform::createLinearTransform(0.5);
    openvdb::FloatGrid::Ptr aGrids[2];
    const builders::Faces aFaces[2] = {builders::Faces::Quads, builders::Faces::Triangles};
    for (int k = 0; k < 2; ++k) {
        mudbox::Geometry* g = builders::AddGeometry(builders::BoxMesh(Vector(10, 10, 10), 2, aFaces[k]), "Box",
                                                    Vector(40, -5, 3));
        g->Transformation()->SetScale(Vector(2, 1, 1));
        aGrids[k] = ZideRarez::geoToGrid(*g, *pXform);
        ASSERT_TRUE(aGrids[k]);
        const openvdb::FloatGrid& grid = *aGrids[k];
        EXPECT_EQ(grid.getGridClass(), openvdb::GRID_LEVEL_SET);
        EXPECT_DOUBLE_EQ(grid.voxelSize()[0], 0.5);
        // World box: x 30..50, y -10..0, z -2..8; the band reaches 1.5 beyond it.
        const openvdb::CoordBBox box = grid.evalActiveVoxelBoundingBox();
        const openvdb::Vec3d lo = grid.indexToWorld(box.min()), hi = grid.indexToWorld(box.max());
        EXPECT_NEAR(lo.x(), 28.5, 0.5);
        EXPECT_NEAR(hi.x(), 51.5, 0.5);
        EXPECT_NEAR(lo.y(), -11.5, 0.5);
        EXPECT_NEAR(hi.y(), 1.5, 0.5);
        EXPECT_NEAR(lo.z(), -3.5, 0.5);
        EXPECT_NEAR(hi.z(), 9.5, 0.5);
        const mudbox::AxisAlignedBoundingBox surface = surfaceBox(grid);
        const Vector vMin(30, -10, -2), vMax(50, 0, 8);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(surface.m_vStart[i], vMin[i], 0.05) << i;
            EXPECT_NEAR(surface.m_vEnd[i], vMax[i], 0.05) << i;
        }
    }
    EXPECT_EQ(aGrids[0]->activeVoxelCount(), aGrids[1]->activeVoxelCount());
}

// The result is a named quad geometry outside the scene, its vertices the meshed points
// minus their mean, its corners the meshing's order reversed, wound outward.
TEST_F(LevelSetTest, GridToGeoCentresReversesAndWindsOutward) {
    const float fRadius = 6.0f;
    const Vector vCentre(10.0f, -4.0f, 2.0f);
    mudbox::Geometry* pBall =
        builders::AddGeometry(builders::SphereMesh(fRadius, 24, builders::Faces::Quads), "Ball", vCentre);
    openvdb::FloatGrid::Ptr pGrid =
        ZideRarez::geoToGrid(*pBall, *openvdb::math::Transform::createLinearTransform(0.5));
    std::vector<openvdb::Vec3s> aPoints;
    std::vector<openvdb::Vec4I> aQuads;
    openvdb::tools::volumeToMesh(*pGrid, aPoints, aQuads, 0.0);

    Vector vCentroid;
    std::unique_ptr<mudbox::Geometry> g(ZideRarez::gridToGeo(*pGrid, "Blob", vCentroid));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Name(nullptr), "Blob");
    EXPECT_FALSE(scene()->Contains(g.get()));
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    ASSERT_EQ(g->LevelCount(), 1u);
    const mudbox::Mesh& m = *g->CurrentLevel();
    EXPECT_EQ(g->CurrentLevel(), g->Level(0));
    EXPECT_EQ(m.Type(), mudbox::Topology::typeQuadric);
    ASSERT_EQ(m.VertexCount(), aPoints.size());
    ASSERT_EQ(m.FaceCount(), aQuads.size());

    double s[3] = {0, 0, 0};
    for (const auto& p : aPoints)
        for (int k = 0; k < 3; ++k) s[k] += p[k];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(vCentroid[k], s[k] / aPoints.size(), 1e-3) << k;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(vCentroid[k], vCentre[k], 0.05) << k;

    std::vector<Vector> aLocal;
    for (unsigned int i = 0; i < m.VertexCount(); ++i) {
        aLocal.push_back(m.VertexPosition(i));
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(m.VertexPosition(i)[k] + vCentroid[k], aPoints[i][k], 1e-4);
    }
    const Vector vMean = meanOf(aLocal);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(vMean[k], 0.0f, 1e-3) << k;

    for (unsigned int f = 0; f < m.FaceCount(); ++f)
        for (unsigned int c = 0; c < 4; ++c) ASSERT_EQ(m.FaceVertexIndex(f, c), aQuads[f][3 - c]) << f;
    EXPECT_TRUE(builders::IsClosedAndConsistent(m));
    const double dVolume = 4.0 / 3.0 * M_PI * fRadius * fRadius * fRadius;
    EXPECT_NEAR(builders::SignedVolume(m), dVolume, 0.03 * dVolume);
}

// No surface: null, the centroid untouched, nothing in the scene (and nothing leaked).
TEST_F(LevelSetTest, GridToGeoGivesNullWithoutSurface) {
    openvdb::math::Transform::Ptr pXform = openvdb::math::Transform::createLinearTransform(4.0);
    // A sphere far smaller than a voxel, away from every lattice point; and no faces.
    mudbox::Geometry* pTiny = builders::AddGeometry(builders::SphereMesh(0.5f, 3, builders::Faces::Quads), "Tiny",
                                                    Vector(2, 2, 2));
    mudbox::Geometry* pEmpty = builders::AddGeometry(builders::MeshFromLists({}, {}, builders::Faces::Quads), "Empty");
    for (mudbox::Geometry* pSource : {pTiny, pEmpty}) {
        openvdb::FloatGrid::Ptr pGrid = ZideRarez::geoToGrid(*pSource, *pXform);
        Vector vCentroid(7, 7, 7);
        EXPECT_EQ(ZideRarez::gridToGeo(*pGrid, "None", vCentroid), nullptr) << pSource->Name().toStdString();
        EXPECT_EQ(vCentroid, Vector(7, 7, 7));
    }
    EXPECT_EQ(scene()->GeometryCount(), 2u);
}

// Naming: the suffix once, case-sensitively, only without "Replace Source Objects".
TEST_F(ZideWindowTest, ResultNameAppendsTheSuffixOnce) {
    const struct {
        const char* sName;
        const char* sSuffix;
        bool bReplace;
        const char* sExpected;
    } aCases[] = {
        {"Ball", "-zorazore", false, "Ball-zorazore"},
        {"Ball-zorazore", "-zorazore", false, "Ball-zorazore"},
        {"Ball-zorazore.2", "-zorazore", false, "Ball-zorazore.2"},
        {"Ball-ZoraZore", "-zorazore", false, "Ball-ZoraZore-zorazore"},
        {"", "-zorazore", false, "-zorazore"},
        {"Ring-zorazore", "-zaroduv", false, "Ring-zorazore-zaroduv"},
        {"Ring-zaroduv_splitA", "-zaroduv", false, "Ring-zaroduv_splitA"},
        {"A-boolean", "-boolean", false, "A-boolean"},
        {"A", "-boolean", false, "A-boolean"},
        {"Ball", "-zorazore", true, "Ball"},
        {"Ball-ZoraZore", "-zorazore", true, "Ball-ZoraZore"},
        {"A", "-boolean", true, "A"},
    };
    mudbox::Geometry* g = builders::AddGeometry(builders::BoxMesh(Vector(1, 1, 1), 1, builders::Faces::Quads), "x");
    for (const auto& c : aCases) {
        g->SetName(QString::fromUtf8(c.sName));
        child<QCheckBox>("chk_replace")->setChecked(c.bReplace);
        EXPECT_EQ(w->resultName(*g, QString::fromUtf8(c.sSuffix)).toStdString(), c.sExpected)
            << c.sName << " " << c.sSuffix << " replace " << c.bReplace;
    }
}

}  // namespace

// Density table, host mesh to level set, level set to quad geometry, result names, and
// the survey, index range and memory estimate that guard every conversion.
#include <openvdb/tools/VolumeToMesh.h>

#include <QCheckBox>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "windowfixture.h"
#include "ziderarez/levelsetcheck.h"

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

// The survey measures the world box and world area of either face kind.
TEST_F(LevelSetTest, SurveyMeasuresTheWorldBoxAndArea) {
    for (builders::Faces eFaces : {builders::Faces::Quads, builders::Faces::Triangles}) {
        mudbox::Geometry* g = builders::AddGeometry(builders::BoxMesh(Vector(4, 4, 4), 3, eFaces), "Box", Vector(10, 0, -5));
        g->Transformation()->SetScale(Vector(2, 1, 1));
        const LevelSetSurvey s = getLevelSetSurvey(*g);
        EXPECT_TRUE(s.sFault.isEmpty()) << s.sFault.toStdString();
        // 8 x 4 x 4 in world space: two faces of 16, four of 32.
        EXPECT_NEAR(s.dArea, 2 * 16 + 4 * 32, 1e-3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(s.vMin[k], Vector(6, -2, -7)[k], 1e-5) << k;
            EXPECT_NEAR(s.vMax[k], Vector(14, 2, -3)[k], 1e-5) << k;
        }
        EXPECT_EQ(s.iFaces, g->CurrentLevel()->FaceCount());
    }
}

TEST(LevelSetIndexRange, HalfOfTheIndexRangeWithRoomForTheBand) {
    const double dInf = std::numeric_limits<double>::infinity(), dNaN = std::numeric_limits<double>::quiet_NaN();
    const double dLimit = 1073741824.0 - 3.0 - 8192.0;  // in voxels
    const struct {
        const char* sCase;
        double dLow, dHigh, dVoxel;
        bool bIn;
    } aCases[] = {
        {"around the origin", -10, 10, 0.09, true},
        {"at the limit", -dLimit * 4.0, dLimit * 4.0, 4.0, true},
        {"past the upper limit", 0, (dLimit + 1.0) * 4.0, 4.0, false},
        {"past the lower limit", -(dLimit + 1.0) * 0.09, 0, 0.09, false},
        {"x = 1e10 at voxel size 4", 1e10, 1e10 + 4, 4.0, false},
        {"x = 1e8 at voxel size 4", 1e8, 1e8 + 4, 4.0, true},
        {"infinite box", -dInf, 0, 4.0, false},
        {"NaN box", dNaN, 0, 4.0, false},
        {"zero voxel", 0, 1, 0.0, false},
        {"negative voxel", 0, 1, -1.0, false},
        {"NaN voxel", 0, 1, dNaN, false},
        {"infinite voxel", 0, 1, dInf, false},
    };
    for (const auto& c : aCases)
        for (int k = 0; k < 3; ++k) {
            openvdb::Vec3d vLow(0.0), vHigh(1.0);
            vLow[k] = c.dLow;
            vHigh[k] = c.dHigh;
            EXPECT_EQ(isInIndexRange(vLow, vHigh, c.dVoxel), c.bIn) << c.sCase << ", axis " << k;
        }
}

// The estimate grows with the surface over the voxel area, adds each input and the
// copies of a split, and stops growing once the band would fill the box.
TEST_F(LevelSetTest, MemoryEstimateFollowsSurfaceInputsAndSplit) {
    auto survey = [](float fRadius, const Vector& vAt) {
        return getLevelSetSurvey(*builders::AddGeometry(builders::SphereMesh(fRadius, 16, builders::Faces::Quads),
                                                         "Ball", vAt));
    };
    const LevelSetSurvey cSmall = survey(20, Vector()), cLarge = survey(40, Vector(100, 0, 0));
    const double dSmall = static_cast<double>(getLevelSetWorkBytes({&cSmall}, 0.1));
    const double dLarge = static_cast<double>(getLevelSetWorkBytes({&cLarge}, 0.1));
    const double dFine = static_cast<double>(getLevelSetWorkBytes({&cSmall}, 0.05));
    const double dFixed = static_cast<double>(getLevelSetWorkBytes({&cSmall}, 1e6));  // no surface voxel
    // The faces' part grows with the area over the voxel area; the edges' and vertices'
    // parts (small on a smooth ball) more slowly.
    EXPECT_NEAR((dLarge - dFixed) / (dSmall - dFixed), 4.0, 0.4);
    EXPECT_NEAR((dFine - dFixed) / (dSmall - dFixed), 4.0, 0.4);
    const double dBoth = static_cast<double>(getLevelSetWorkBytes({&cSmall, &cLarge}, 0.1));
    EXPECT_GT(dBoth, dLarge);
    EXPECT_LT(dBoth, dSmall + dLarge);
    EXPECT_GT(static_cast<double>(getLevelSetWorkBytes({&cSmall, &cLarge}, 0.1, 2)), 1.5 * (dBoth - dFixed));

    // Known cases: a radius-200 ball at density 10 needs far more than 8 GB (it ended the
    // process under an 8 GB cap); the benchmark's radius-22 ball at density 10 well
    // under 1 GB.
    const LevelSetSurvey cHuge = survey(200, Vector());
    EXPECT_GT(getLevelSetWorkBytes({&cHuge}, 0.09), std::uint64_t(8) << 30);
    const LevelSetSurvey cBench = survey(22, Vector());
    EXPECT_LT(getLevelSetWorkBytes({&cBench}, 0.09), std::uint64_t(1) << 30);

    // A thousand coincident boxes: a thousand times the area in the same box.
    std::vector<Vector> aPoints;
    std::vector<std::vector<unsigned int>> aFaces;
    for (unsigned int n = 0; n < 1000; ++n) {
        for (int i = 0; i < 8; ++i) aPoints.emplace_back(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
        for (const auto& f : std::vector<std::vector<unsigned int>>{
                 {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}})
            aFaces.push_back({f[0] + 8 * n, f[1] + 8 * n, f[2] + 8 * n, f[3] + 8 * n});
    }
    const LevelSetSurvey cStack =
        getLevelSetSurvey(*builders::AddGeometry(builders::MeshFromLists(aPoints, aFaces, builders::Faces::Quads), "Stack"));
    EXPECT_NEAR(cStack.dArea, 1000 * 24.0, 1e-3);
    // The box grown by the band's reach holds (2 / 0.01 + 2 (3 + sqrt 3) + 1)^3 voxels
    // (at most 340 bytes each); the faces alone would claim a thousand times more.
    const double dStack = static_cast<double>(getLevelSetWorkBytes({&cStack}, 0.01)) - dFixed;
    EXPECT_LT(dStack, 1.01 * 340.0 * std::pow(200.0 + 2.0 * (3.0 + std::sqrt(3.0)) + 1.0, 3.0));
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

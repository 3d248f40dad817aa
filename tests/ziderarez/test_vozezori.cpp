// VozeZori through the window: refusals, the three combinations, names, empty results.
#include <openvdb/tools/Composite.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

#include "common/messages.h"
#include "common/hostmesh.h"
#include "ziderarez/meshshells.h"
#include "support/scenestate.h"
#include "windowfixture.h"

using mudbox::Geometry;
using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

class VozeZoriTest : public ZideWindowTest {
protected:
    void SetUp() override {
        ZideWindowTest::SetUp();
        child<QSpinBox>("spin_density")->setValue(5);  // voxel size 0.5
    }
    static Geometry* sphere(const QString& sName, float fRadius, const Vector& vAt) {
        return builders::AddGeometry(builders::SphereMesh(fRadius, 8, builders::Faces::Quads), sName, vAt);
    }
    static Geometry* box(const QString& sName, float fSize, const Vector& vAt) {
        return builders::AddGeometry(builders::BoxMesh(Vector(fSize, fSize, fSize), 4, builders::Faces::Triangles),
                                     sName, vAt);
    }
    void choose(Geometry* pA, Geometry* pB) {
        ZideWindowTest::choose(pA, pB);
        ASSERT_TRUE(messages().isEmpty());
    }
    QString labelA() const { return child<QLabel>("lbl_obj_A_name")->text(); }
    QString labelB() const { return child<QLabel>("lbl_obj_B_name")->text(); }
    // Presses a button that must refuse with exactly this message and change nothing.
    void expectRefusal(const char* sButton, const QString& sMessage) {
        kernel()->Interface()->ClearMessages();
        const SceneState before = SceneState::now();
        const QString sA = labelA(), sB = labelB();
        click(sButton);
        EXPECT_EQ(messages(), QStringList() << sMessage) << sButton;
        EXPECT_TRUE(SceneState::now() == before) << sButton;
        EXPECT_EQ(labelA(), sA);
        EXPECT_EQ(labelB(), sB);
        kernel()->Interface()->ClearMessages();
    }
};

TEST_F(VozeZoriTest, RefusalsComeInOrderAndChangeNothing) {
    Geometry* pA = sphere("A", 2, Vector(-1, 0, 0));
    Geometry* pB = sphere("B", 2, Vector(1, 0, 0));
    Geometry* pC = sphere("C", 2, Vector(0, 3, 0));
    scene()->SetActiveGeometry(pA);

    expectRefusal("btn_bool_union", msg::kAddTwoObjects);
    choose(pA, nullptr);
    expectRefusal("btn_bool_difference", msg::kAddTwoObjects);
    click("btn_clear_obj_A");
    choose(nullptr, pB);
    expectRefusal("btn_bool_intersection", msg::kAddTwoObjects);
    choose(pB, nullptr);
    expectRefusal("btn_bool_union", msg::kAddTwoDifferentObjects);

    // Closedness: A first, then B; both open gives one message.
    choose(pA, pB);
    openUp(*pA);
    expectRefusal("btn_bool_union", msg::kGeometryNotClosed);
    openUp(*pB);
    expectRefusal("btn_bool_difference", msg::kGeometryNotClosed);
    choose(pC, nullptr);
    expectRefusal("btn_bool_intersection", msg::kGeometryNotClosed);

    // An object that left the scene since it was chosen counts as unset.
    pA->SetCurrentLevel(pA->Level(0));
    choose(pC, pA);
    scene()->RemoveGeometry(pA);
    kernel()->Interface()->ClearMessages();
    click("btn_bool_union");
    EXPECT_EQ(messages(), QStringList() << QString(msg::kAddTwoObjects));
    EXPECT_EQ(labelB(), msg::kNoObjectLabel);
    EXPECT_EQ(labelA(), "C");
    EXPECT_EQ(kernel()->UndoCount(), 0);
}

// A union of two spheres apart is one new object holding both shells; A and B are
// then forgotten and the interface refreshed.
TEST_F(VozeZoriTest, UnionOfSeparateSpheresHoldsBothShells) {
    Geometry* pA = sphere("Left", 3, Vector(-6, 0, 0));
    Geometry* pB = sphere("Right", 3, Vector(6, 0, 0));
    const double fVolume = worldVolume(*pA) + worldVolume(*pB);
    choose(pA, pB);
    const int iRefreshes = kernel()->Interface()->RefreshCount();
    click("btn_bool_union");
    ASSERT_TRUE(messages().isEmpty()) << messages().join("; ").toStdString();

    ASSERT_EQ(scene()->GeometryCount(), 1u);  // replace is on: both sources left
    Geometry* pResult = scene()->Geometry(0);
    EXPECT_EQ(pResult->Name(nullptr), "Left");
    EXPECT_EQ(scene()->ActiveGeometry(), pResult);
    EXPECT_EQ(pResult->CurrentLevel()->Type(), mudbox::Topology::typeQuadric);
    EXPECT_EQ(shellCount(*pResult->CurrentLevel()), 2);
    EXPECT_TRUE(builders::IsClosedAndConsistent(*pResult->CurrentLevel()));
    EXPECT_NEAR(worldVolume(*pResult), fVolume, 0.05 * fVolume);
    EXPECT_EQ(labelA(), msg::kNoObjectLabel);
    EXPECT_EQ(labelB(), msg::kNoObjectLabel);
    EXPECT_FALSE(child<QLabel>("lbl_obj_A_name")->isEnabled());
    EXPECT_FALSE(child<QLabel>("lbl_obj_B_name")->isEnabled());
    EXPECT_GT(kernel()->Interface()->RefreshCount(), iRefreshes);

    click("btn_bool_intersection");
    EXPECT_EQ(messages(), QStringList() << QString(msg::kAddTwoObjects));

    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(scene()->GeometryCount(), 2u);
    EXPECT_TRUE(scene()->Contains(pA) && scene()->Contains(pB));
}

// Two overlapping cubes of side 4, B shifted by 2 along x: union 96, A minus B and
// the intersection 32 each, on the expected side. Without "Replace Source Objects" the
// sources stay, set aside, and the name takes "-boolean" once.
TEST_F(VozeZoriTest, CombinationsOfOverlappingCubes) {
    child<QCheckBox>("chk_replace")->setChecked(false);
    struct Case {
        const char* sButton;
        QString sNameA, sResultName;
        double fVolume, fMinX, fMaxX;
    };
    const Case aCases[] = {
        {"btn_bool_union", "Cube", "Cube-boolean", 96.0, -2.0, 4.0},
        {"btn_bool_difference", "Cube", "Cube-boolean", 32.0, -2.0, 0.0},
        {"btn_bool_intersection", "old-boolean-1", "old-boolean-1", 32.0, 0.0, 2.0},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sButton);
        kernel()->Reset();
        Geometry* pA = box(c.sNameA, 4, Vector(0, 0, 0));
        Geometry* pB = box("Other", 4, Vector(2, 0, 0));
        choose(pA, pB);
        click(c.sButton);
        ASSERT_TRUE(messages().isEmpty()) << messages().join("; ").toStdString();
        ASSERT_EQ(scene()->GeometryCount(), 3u);
        Geometry* pResult = scene()->Geometry(2);
        EXPECT_EQ(pResult->Name(nullptr), c.sResultName);
        EXPECT_NEAR(worldVolume(*pResult), c.fVolume, 0.06 * c.fVolume);
        const mudbox::AxisAlignedBoundingBox cBox =
            pResult->CurrentLevel()->BoundingBox().Transform(pResult->Transformation()->ForwardMatrix());
        EXPECT_NEAR(cBox.m_vStart.x, c.fMinX, 0.3);
        EXPECT_NEAR(cBox.m_vEnd.x, c.fMaxX, 0.3);
        for (Geometry* g : {pA, pB}) {
            EXPECT_FALSE(g->IsVisible());
            EXPECT_TRUE(g->IsLocked());
        }
        ASSERT_TRUE(kernel()->Undo());
        EXPECT_EQ(scene()->GeometryCount(), 2u);
        EXPECT_TRUE(pA->IsVisible() && pB->IsVisible());
    }
}

// A torus and a moved, turned copy of itself cross at shallow angles. OpenVDB's CSG
// alone leaves the samples of the thin wedges along those crossings as loose slivers,
// closed shells under one voxel; each combination must be the one shell of the true
// boolean, with OpenVDB's volume less no more than those slivers'.
TEST_F(VozeZoriTest, CrossingToriGiveNoSlivers) {
    const int iDensity = 7;
    child<QSpinBox>("spin_density")->setValue(iDensity);
    const double fVoxel = ZideRarez::getVoxelSize(iDensity);
    const std::pair<const char*, BoolType> aCases[] = {{"btn_bool_union", BoolUnion},
                                                       {"btn_bool_difference", BoolDifference},
                                                       {"btn_bool_intersection", BoolIntersection}};
    for (auto [sButton, eType] : aCases) {
        SCOPED_TRACE(sButton);
        kernel()->Reset();
        Geometry* pA = builders::AddGeometry(builders::TorusMesh(7.0f, 3.0f, 48, 24, builders::Faces::Quads), "A");
        Geometry* pB = builders::AddGeometry(builders::TorusMesh(7.0f, 3.0f, 48, 24, builders::Faces::Quads), "B",
                                             Vector(0.5f, 0.25f, 0.15f));
        pB->Transformation()->SetRotation(Vector(60.0f, 40.0f, 20.0f));

        // OpenVDB's own combination of the same level sets, for the volume.
        openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(fVoxel);
        openvdb::FloatGrid::Ptr pGridA = ZideRarez::geoToGrid(*pA, *pTransform);
        openvdb::FloatGrid::Ptr pGridB = ZideRarez::geoToGrid(*pB, *pTransform);
        if (eType == BoolUnion) openvdb::tools::csgUnion(*pGridA, *pGridB, true, false);
        if (eType == BoolDifference) openvdb::tools::csgDifference(*pGridA, *pGridB, true, false);
        if (eType == BoolIntersection) openvdb::tools::csgIntersection(*pGridA, *pGridB, true, false);
        std::vector<openvdb::Vec3s> aPoints;
        std::vector<openvdb::Vec4I> aQuads;
        openvdb::tools::volumeToMesh(*pGridA, aPoints, aQuads, 0.0);
        const MeshShells cPlain = getMeshShells(aPoints, aQuads, -1.0);
        ASSERT_GT(cPlain.aShells.size(), 1u);  // the slivers this case is about
        double dPlainVolume = 0.0;
        for (const ShellExtent& c : cPlain.aShells) dPlainVolume += c.dVolume;

        choose(pA, pB);
        click(sButton);
        ASSERT_TRUE(messages().isEmpty()) << messages().join("; ").toStdString();
        ASSERT_EQ(scene()->GeometryCount(), 1u);
        const Geometry* pResult = scene()->Geometry(0);
        EXPECT_EQ(shellCount(*pResult->CurrentLevel()), 1);
        EXPECT_TRUE(builders::IsClosedAndConsistent(*pResult->CurrentLevel()));
        EXPECT_NEAR(worldVolume(*pResult), dPlainVolume, (cPlain.aShells.size() - 1) * fVoxel * fVoxel * fVoxel);
    }
}

// A shell under one voxel that an input has of its own is no sliver, even a voxel and
// a half from the other input's surface: every combination that keeps it keeps it.
TEST_F(VozeZoriTest, AnInputsOwnSpeckStays) {
    child<QSpinBox>("spin_density")->setValue(7);  // voxel size 0.15
    // The speck sits on the lattice point (0, 3, 0); B's top face passes 0.225 below it
    // for the union and the difference, 0.225 above it for the intersection.
    const std::pair<const char*, float> aCases[] = {
        {"btn_bool_union", 0.775f}, {"btn_bool_difference", 0.775f}, {"btn_bool_intersection", 1.225f}};
    for (auto [sButton, fHeightB] : aCases) {
        SCOPED_TRACE(sButton);
        kernel()->Reset();
        Geometry* pA = cubeWithSpeck("A", 4.0f, 0.1f, Vector(0.0f, 3.0f, 0.0f));
        Geometry* pB = box("B", 4.0f, Vector(1.0f, fHeightB, 0.0f));
        choose(pA, pB);
        click(sButton);
        ASSERT_TRUE(messages().isEmpty()) << messages().join("; ").toStdString();
        ASSERT_EQ(scene()->GeometryCount(), 1u);
        EXPECT_EQ(shellCount(*scene()->Geometry(0)->CurrentLevel()), 2);
    }
}

// An empty result changes nothing and keeps A and B chosen.
TEST_F(VozeZoriTest, EmptyResultsKeepTheObjectsChosen) {
    Geometry* pInner = sphere("Inner", 2, Vector());
    Geometry* pOuter = sphere("Outer", 5, Vector());
    Geometry* pFar = sphere("Far", 2, Vector(30, 0, 0));
    choose(pInner, pOuter);
    expectRefusal("btn_bool_difference", msg::kNoMeshProduced);
    EXPECT_EQ(labelA(), "Inner");
    EXPECT_EQ(labelB(), "Outer");
    choose(pInner, pFar);
    expectRefusal("btn_bool_intersection", msg::kNoMeshProduced);
    EXPECT_EQ(labelA(), "Inner");
    EXPECT_EQ(labelB(), "Far");
    EXPECT_EQ(scene()->GeometryCount(), 3u);
}

}  // namespace

// ZoraZore end to end through its button: result shape, modes, refusals, undo and redo.
#include <QCheckBox>
#include <QSpinBox>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <vector>

#include "common/messages.h"
#include "support/memorycap.h"
#include "windowfixture.h"

using mudbox::Geometry;
using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

class ZoraZoreTest : public ZideWindowTest {
protected:
    // What ZoraZore may change, to compare before and after a refused press.
    struct Snapshot {
        QList<Geometry*> aGeometries;
        QList<Vector> aPositions;
        QList<bool> aSwitches;
        Geometry* pActive;
        bool operator==(const Snapshot& o) const {
            return aGeometries == o.aGeometries && aPositions == o.aPositions && aSwitches == o.aSwitches &&
                   pActive == o.pActive;
        }
    };
    static Snapshot snapshot() {
        Snapshot s;
        for (unsigned int i = 0; i < scene()->GeometryCount(); ++i) {
            Geometry* g = scene()->Geometry(i);
            s.aGeometries << g;
            s.aPositions << g->Transformation()->Position();
            s.aSwitches << g->IsVisible() << g->IsLocked();
        }
        s.pActive = scene()->ActiveGeometry();
        return s;
    }
    void zoraZore(int iDensity, bool bReplace) {
        child<QSpinBox>("spin_density")->setValue(iDensity);
        child<QCheckBox>("chk_replace")->setChecked(bReplace);
        click("btn_zorazore");
    }
    static Geometry* ball(float fRadius, const Vector& vPosition, builders::Faces eFaces, const QString& sName) {
        Geometry* g = builders::AddGeometry(builders::SphereMesh(fRadius, 16, eFaces), sName, vPosition);
        scene()->SetActiveGeometry(g);
        return g;
    }
};

// A closed sphere becomes one closed, outward quad surface on the sphere, centred on its
// own vertex mean and placed at that mean.
TEST_F(ZoraZoreTest, SphereBecomesAClosedQuadSurfaceOnTheSource) {
    const Vector vCentre(30, -10, 5);
    const float fRadius = 10.0f, fVoxel = 0.5f;
    Geometry* pSource = ball(fRadius, vCentre, builders::Faces::Quads, "Ball");
    zoraZore(5, true);

    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    ASSERT_EQ(scene()->GeometryCount(), 1u);
    Geometry* pResult = scene()->Geometry(0);
    EXPECT_NE(pResult, pSource);
    EXPECT_EQ(scene()->ActiveGeometry(), pResult);
    EXPECT_EQ(pResult->Name(), "Ball");
    EXPECT_EQ(kernel()->UndoCount(), 1);

    const mudbox::Mesh& m = *pResult->CurrentLevel();
    EXPECT_EQ(m.Type(), mudbox::Topology::typeQuadric);
    EXPECT_GT(m.FaceCount(), 1000u);
    EXPECT_TRUE(builders::IsClosedAndConsistent(m));
    EXPECT_GT(builders::SignedVolume(m, pResult->Transformation()->ForwardMatrix()), 0.0);

    std::vector<Vector> aLocal;
    for (unsigned int i = 0; i < m.VertexCount(); ++i) aLocal.push_back(m.VertexPosition(i));
    const Vector vLocalMean = meanOf(aLocal);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(vLocalMean[k], 0.0f, 1e-3) << k;
    const Vector vPosition = pResult->Transformation()->Position();
    const std::vector<Vector> aWorld = worldPoints(*pResult);
    const Vector vWorldMean = meanOf(aWorld);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(vPosition[k], vWorldMean[k], 1e-3) << k;
        EXPECT_NEAR(vPosition[k], vCentre[k], 0.1) << k;
    }
    float fWorst = 0.0f;
    for (const Vector& p : aWorld) fWorst = std::max(fWorst, std::fabs((p - vCentre).Length() - fRadius));
    EXPECT_LT(fWorst, fVoxel);
}

TEST_F(ZoraZoreTest, TriangleObjectBecomesQuads) {
    ball(8.0f, Vector(), builders::Faces::Triangles, "Tri");
    zoraZore(4, true);
    ASSERT_EQ(scene()->GeometryCount(), 1u);
    const mudbox::Mesh& m = *scene()->Geometry(0)->CurrentLevel();
    EXPECT_EQ(m.Type(), mudbox::Topology::typeQuadric);
    EXPECT_TRUE(builders::IsClosedAndConsistent(m));
}

// Replace mode: the source leaves; undo brings it back where it stood (not at its
// world-space vertex centre, which lies elsewhere), redo takes it out again.
TEST_F(ZoraZoreTest, ReplaceModeUndoesAndRedoes) {
    const Vector vPlace(30, -10, 5), vOffset(4, 0, 0);
    Geometry* pSource = ball(6.0f, vPlace, builders::Faces::Quads, "Ball");
    mudbox::Mesh* pLevel = pSource->CurrentLevel();
    for (unsigned int i = 0; i < pLevel->VertexCount(); ++i)
        pLevel->SetVertexPosition(i, pLevel->VertexPosition(i) + vOffset);
    pLevel->RecalculateAdjacency();
    pLevel->RecalculateNormals();
    zoraZore(4, true);
    ASSERT_EQ(scene()->GeometryCount(), 1u);
    Geometry* pResult = scene()->Geometry(0);
    const Vector vResultPosition = pResult->Transformation()->Position();
    EXPECT_FALSE(scene()->Contains(pSource));

    ASSERT_TRUE(kernel()->Undo());
    EXPECT_FALSE(scene()->Contains(pResult));
    ASSERT_TRUE(scene()->Contains(pSource));
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_EQ(scene()->ActiveGeometry(), pSource);
    EXPECT_EQ(pSource->Transformation()->Position(), vPlace);

    ASSERT_TRUE(kernel()->Redo());
    EXPECT_FALSE(scene()->Contains(pSource));
    ASSERT_TRUE(scene()->Contains(pResult));
    EXPECT_EQ(scene()->ActiveGeometry(), pResult);
    EXPECT_EQ(pResult->Transformation()->Position(), vResultPosition);
}

// Keep mode: the result takes the suffix, the source stays, set aside, and comes back.
TEST_F(ZoraZoreTest, KeepModeSetsTheSourceAside) {
    const Vector vPlace(-3, 2, 1);
    Geometry* pSource = ball(6.0f, vPlace, builders::Faces::Triangles, "Ball");
    zoraZore(4, false);
    ASSERT_EQ(scene()->GeometryCount(), 2u);
    Geometry* pResult = scene()->Geometry(1);
    EXPECT_EQ(pResult->Name(), "Ball-zorazore");
    EXPECT_EQ(scene()->ActiveGeometry(), pResult);
    EXPECT_FALSE(pSource->IsVisible());
    EXPECT_TRUE(pSource->IsLocked());

    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_TRUE(pSource->IsVisible());
    EXPECT_FALSE(pSource->IsLocked());
    EXPECT_EQ(scene()->ActiveGeometry(), pSource);
    EXPECT_EQ(pSource->Transformation()->Position(), vPlace);

    ASSERT_TRUE(kernel()->Redo());
    EXPECT_FALSE(pSource->IsVisible());
    EXPECT_TRUE(pSource->IsLocked());
    EXPECT_EQ(scene()->ActiveGeometry(), pResult);
}

// Each refusal shows its one message and leaves the scene and the history as they were.
TEST_F(ZoraZoreTest, RefusalsLeaveTheSceneUnchanged) {
    const struct {
        const char* sCase;
        std::function<void()> fSetUp;
        int iDensity;
        const char* sMessage;
    } aCases[] = {
        {"no active object",
         [] {
             builders::AddGeometry(builders::SphereMesh(5, 4, builders::Faces::Quads), "Ball");
             scene()->SetActiveGeometry(nullptr);
         },
         4, msg::kSelectObjectToZoraZore},
        {"open object",
         [] {
             scene()->SetActiveGeometry(
                 builders::AddGeometry(builders::GridMesh(10, 10, 4, 4, builders::Faces::Quads), "Sheet"));
         },
         4, msg::kGeometryNotClosed},
        // Far smaller than a voxel of 4.0 and away from every lattice point: no surface.
        {"too small",
         [] {
             scene()->SetActiveGeometry(
                 builders::AddGeometry(builders::SphereMesh(0.5f, 4, builders::Faces::Quads), "Dot", Vector(2, 2, 2)));
         },
         1, msg::kNoTargetGeometry},
    };
    for (const auto& c : aCases) {
        kernel()->Reset();
        c.fSetUp();
        const Snapshot before = snapshot();
        zoraZore(c.iDensity, false);
        EXPECT_EQ(messages(), QStringList() << QString::fromLatin1(c.sMessage)) << c.sCase;
        EXPECT_TRUE(snapshot() == before) << c.sCase;
        EXPECT_EQ(kernel()->UndoCount(), 0) << c.sCase;
    }
}

// A conversion that runs out of memory ends in one error box, with nothing added to the
// scene or the history. The press runs in a child process with its address space capped,
// so the cap cannot touch the other tests.
TEST_F(ZoraZoreTest, OutOfMemoryLeavesTheSceneUnchanged) {
    if (kSanitizedBuild) GTEST_SKIP() << "sanitizers reserve address space of their own";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto press = [this] {
        Geometry* pSource = ball(40.0f, Vector(), builders::Faces::Quads, "Big");
        const Snapshot before = snapshot();
        child<QSpinBox>("spin_density")->setValue(10);  // needs gigabytes
        capAddressSpace(std::size_t(256) << 20);
        click("btn_zorazore");
        const QStringList aExpected{QString(msg::kNotEnoughMemory)};
        const bool bSound = messages() == aExpected && snapshot() == before && scene()->ActiveGeometry() == pSource &&
                            kernel()->UndoCount() == 0;
        std::fprintf(stderr, "%s\n", bSound ? "scene-unchanged" : "scene-changed");
        std::_Exit(0);
    };
    EXPECT_EXIT(press(), ::testing::ExitedWithCode(0), "scene-unchanged");
}

}  // namespace

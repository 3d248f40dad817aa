// "Sweep Curve" end to end through the window, and the SweepGeo operation.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include <mudbox/builders.h>

#include "common/operationframe.h"
#include "curvesweep/curvesweep.h"
#include "curvesweep/sweepgeo.h"
#include "support/recorddamage.h"
#include "support/windowtest.h"

using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

// A curve class of its own: selectable, but not a mesh curve.
class OtherCurve : public mudbox::CurveBase {};

QList<Vector> line(const Vector& a, const Vector& b, int n) {
    QList<Vector> l;
    for (int i = 0; i < n; ++i) l << a + (b - a) * (static_cast<float>(i) / static_cast<float>(n - 1));
    return l;
}

QList<Vector> repeat(const Vector& v, int n) {
    QList<Vector> l;
    for (int i = 0; i < n; ++i) l << v;
    return l;
}

const Vector kUp(0, 1, 0);

}  // namespace

class SweepCurve : public ToolWindowTest<CurveSweep, CurveSweep::sCurveSweep, showCurveSweep> {
protected:
    void press() { QTest::mouseClick(child<QPushButton>("btn_sweep"), Qt::LeftButton); }
    // The one geometry the press added, or null (with a failure) when it is not so.
    mudbox::Geometry* result() const {
        EXPECT_EQ(scene()->GeometryCount(), 1u);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QStringLiteral("; ")).toStdString();
        return scene()->GeometryCount() == 1 ? scene()->Geometry(0) : nullptr;
    }
};

TEST_F(SweepCurve, UnfitSelectionsShowOneBoxAndChangeNothing) {
    const QString kSelect = QStringLiteral("Please select 1 mesh curve.");
    const QString kOffMesh = QStringLiteral("Some curve points are not on the mesh.");
    const QString kShort = QStringLiteral("The curve is too short to sweep.");
    struct Case {
        const char* sWhat;
        std::function<void()> fSetUp;
        int iDistribution;
        QString sMessage;
    };
    const Case aCases[] = {
        {"no curve", [] {}, 0, kSelect},
        {"two curves",
         [] {
             auto* a = builders::AddMeshCurve(line(Vector(), Vector(10, 0, 0), 3), repeat(kUp, 3), false);
             builders::AddMeshCurve(line(Vector(), Vector(0, 0, 10), 3), repeat(kUp, 3), false);
             mudbox::TheKernel()->Scene()->SelectCurve(a);
         },
         0, kSelect},
        {"view curve", [] { builders::AddViewCurve(line(Vector(), Vector(10, 0, 0), 3), false); }, 0, kSelect},
        {"other curve class",
         [] {
             auto* c = new OtherCurve;
             mudbox::TheKernel()->Scene()->AddCurve(c);
             mudbox::TheKernel()->Scene()->SelectCurve(c);
         },
         0, kSelect},
        {"no control points", [] { builders::AddMeshCurve({}, {}, false); }, 0, kSelect},
        {"point off the mesh",
         [] { builders::AddMeshCurve(line(Vector(), Vector(10, 0, 0), 3), {kUp, Vector(), kUp}, false); }, 0,
         kOffMesh},
        {"one point, even", [] { builders::AddMeshCurve({Vector(1, 2, 3)}, {kUp}, false); }, 0, kShort},
        {"one point, curve points", [] { builders::AddMeshCurve({Vector(1, 2, 3)}, {kUp}, false); }, 1, kShort},
        {"one spot, even", [] { builders::AddMeshCurve(repeat(Vector(1, 2, 3), 4), repeat(kUp, 4), false); }, 0,
         kShort},
        {"one spot, curve points",
         [] { builders::AddMeshCurve(repeat(Vector(1, 2, 3), 4), repeat(kUp, 4), false); }, 1, kShort},
        {"closed one point", [] { builders::AddMeshCurve({Vector(1, 2, 3)}, {kUp}, true); }, 0, kShort},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sWhat);
        kernel()->Reset();
        c.fSetUp();
        child<QComboBox>("cbo_div_dist_type")->setCurrentIndex(c.iDistribution);
        const unsigned int iCurvesBefore = scene()->CurveCount();
        press();
        EXPECT_EQ(messages(), QStringList{c.sMessage});
        EXPECT_EQ(scene()->GeometryCount(), 0u);
        EXPECT_EQ(kernel()->UndoCount(), 0);
        EXPECT_EQ(scene()->CurveCount(), iCurvesBefore);
    }
}

TEST_F(SweepCurve, DefaultsSweepAnOpenCurveIntoAClosedUndoableSweepMesh) {
    builders::AddMeshCurve({Vector(0, 0, 0), Vector(50, 0, 0)}, repeat(kUp, 2), false);
    press();
    mudbox::Geometry* g = result();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Name(), QStringLiteral("SweepMesh"));
    EXPECT_EQ(scene()->ActiveGeometry(), g);
    EXPECT_EQ(kernel()->UndoCount(), 1);
    const mudbox::Mesh* m = g->CurrentLevel();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Type(), mudbox::Topology::typeQuadric);
    EXPECT_EQ(m->VertexCount(), 226u);
    EXPECT_EQ(m->FaceCount(), 224u);
    EXPECT_TRUE(builders::IsClosedAndConsistent(*m));
    EXPECT_GT(builders::SignedVolume(*m), 0.0);
    // Ring 0 starts a radius above the first point.
    EXPECT_EQ(m->VertexPosition(0), Vector(0, 10, 0));

    Vector vCentre;
    for (unsigned int i = 0; i < m->VertexCount(); ++i) vCentre += m->VertexPosition(i);
    vCentre = vCentre * (1.0f / static_cast<float>(m->VertexCount()));
    const Vector vPivot = g->Transformation()->Pivot();
    EXPECT_NEAR(vPivot.x, vCentre.x, 1e-3f);
    EXPECT_NEAR(vPivot.y, vCentre.y, 1e-3f);
    EXPECT_NEAR(vPivot.z, vCentre.z, 1e-3f);

    // Revert takes it out (alive), apply brings the same object back, active.
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_FALSE(scene()->Contains(g));
    EXPECT_EQ(g->CurrentLevel()->VertexCount(), 226u);
    ASSERT_TRUE(kernel()->Redo());
    EXPECT_TRUE(scene()->Contains(g));
    EXPECT_EQ(scene()->ActiveGeometry(), g);
    EXPECT_EQ(scene()->GeometryCount(), 1u);
}

TEST_F(SweepCurve, ClosedCurveGetsASeamAndNoCaps) {
    QList<Vector> aPoints, aNormals;
    for (int i = 0; i < 25; ++i) {
        const float u = 6.2831853f * static_cast<float>(i) / 25.0f;
        aPoints << Vector(30.0f * std::cos(u), 0, 30.0f * std::sin(u));
        aNormals << kUp;
    }
    builders::AddMeshCurve(aPoints, aNormals, true);
    child<QComboBox>("cbo_div_dist_type")->setCurrentIndex(1);
    press();
    mudbox::Geometry* g = result();
    ASSERT_NE(g, nullptr);
    const mudbox::Mesh* m = g->CurrentLevel();
    EXPECT_EQ(m->VertexCount(), 208u);
    EXPECT_EQ(m->FaceCount(), 208u);
    EXPECT_TRUE(builders::IsClosedAndConsistent(*m));
    EXPECT_GT(builders::SignedVolume(*m), 0.0);
}

TEST_F(SweepCurve, FoldedTaperingStillShapesTheTube) {
    builders::AddMeshCurve({Vector(0, 0, 0), Vector(0, 0, 40)}, repeat(kUp, 2), false);
    child<QCheckBox>("chk_taper_stops_stop_5_on")->setChecked(true);
    child<QDoubleSpinBox>("dspin_taper_stops_stop_5_factor")->setValue(2.0);
    child<QCheckBox>("chk_taper_smooth_on")->setChecked(false);
    ASSERT_FALSE(child<QGroupBox>("grp_taper")->isVisibleTo(w));
    press();
    mudbox::Geometry* g = result();
    ASSERT_NE(g, nullptr);
    const mudbox::Mesh* m = g->CurrentLevel();
    // 21 rings 2 apart; ring 10 sits at half the length with twice the radius.
    ASSERT_EQ(m->VertexCount(), 21u * 8u + 2u * 9u);
    EXPECT_EQ(m->VertexPosition(0), Vector(0, 10, 0));
    EXPECT_EQ(m->VertexPosition(10 * 8), Vector(0, 20, 20));
    EXPECT_EQ(m->VertexPosition(20 * 8), Vector(0, 10, 40));
}

TEST_F(SweepCurve, AnUnfinishedOddSidesEditStillGivesAClosedTube) {
    builders::AddMeshCurve({Vector(0, 0, 0), Vector(50, 0, 0)}, repeat(kUp, 2), false);
    child<QSpinBox>("spin_sides")->setValue(7);
    press();
    mudbox::Geometry* g = result();
    ASSERT_NE(g, nullptr);
    const mudbox::Mesh* m = g->CurrentLevel();
    EXPECT_EQ(m->VertexCount(), 26u * 6u + 2u * 7u);
    EXPECT_TRUE(builders::IsClosedAndConsistent(*m));
    EXPECT_GT(builders::SignedVolume(*m), 0.0);
}

TEST_F(SweepCurve, RefusedMemoryEndsInOneBoxAndNoChange) {
    builders::AddMeshCurve(line(Vector(), Vector(50, 0, 0), 5), repeat(kUp, 5), false);
    mudbox::MemoryAccount::SetLimit(mudbox::MemoryAccount::InUse() + 64);
    press();
    mudbox::MemoryAccount::SetLimit(0);
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(scene()->GeometryCount(), 0u);
    EXPECT_EQ(kernel()->UndoCount(), 0);
}

// ---- SweepGeo

TEST_F(SweepCurve, SweepGeoAppliesRevertsAndAppliesAgain) {
    mudbox::Geometry* g = builders::MakeGeometry(builders::BoxMesh(Vector(2, 2, 2), 1, builders::Faces::Quads),
                                                 QStringLiteral("Box"), Vector(5, 0, 0));
    SweepGeo* pOp = nullptr;
    ASSERT_TRUE(runOperation<SweepGeo>([&](SweepGeo& op) {
        pOp = &op;
        return op.addToScene(g);
    }));
    EXPECT_EQ(pOp->state, 1);
    EXPECT_TRUE(scene()->Contains(g));
    EXPECT_EQ(scene()->ActiveGeometry(), g);
    const Vector vPivot = g->Transformation()->Pivot();
    EXPECT_NEAR(vPivot.x, 5.0f, 1e-5f);
    EXPECT_NEAR(vPivot.y, 0.0f, 1e-5f);

    const int iRedraws = kernel()->ViewPort()->RedrawCount();
    const int iRefreshes = kernel()->Interface()->RefreshCount();
    EXPECT_TRUE(pOp->ExecuteAndInvert());
    EXPECT_EQ(pOp->state, 2);
    EXPECT_FALSE(scene()->Contains(g));
    EXPECT_TRUE(pOp->ExecuteAndInvert());
    EXPECT_EQ(pOp->state, 1);
    EXPECT_TRUE(scene()->Contains(g));
    EXPECT_EQ(scene()->ActiveGeometry(), g);
    EXPECT_EQ(kernel()->ViewPort()->RedrawCount(), iRedraws + 2);
    EXPECT_EQ(kernel()->Interface()->RefreshCount(), iRefreshes + 2);
}

TEST_F(SweepCurve, SweepGeoRecordIsTheTargetReferenceThenTheState) {
    const mudbox::ClassDesc* pClass = mudbox::ClassDesc::Find(QStringLiteral("SweepGeo"));
    ASSERT_NE(pClass, nullptr);
    EXPECT_EQ(pClass->DisplayName(), QStringLiteral("SweepGeo"));
    EXPECT_EQ(pClass->Parent(), mudbox::Operation::StaticClass());

    mudbox::Geometry* g =
        builders::AddGeometry(builders::BoxMesh(Vector(1, 1, 1), 1, builders::Faces::Quads), QStringLiteral("Box"));
    SweepGeo op;
    op.target = g;
    op.state = 2;
    QByteArray aBytes;
    {
        mudbox::Stream s(&aBytes, true);
        op.Serialize(s);
    }
    ASSERT_EQ(aBytes.size(), 8);
    quint32 iID = 0;
    qint32 iState = 0;
    memcpy(&iID, aBytes.constData(), 4);
    memcpy(&iState, aBytes.constData() + 4, 4);
    EXPECT_EQ(iID, g->ID());
    EXPECT_EQ(iState, 2);

    std::unique_ptr<mudbox::Node> pNode(mudbox::ClassDesc::CreateInstance(QStringLiteral("SweepGeo")));
    auto* pRead = dynamic_cast<SweepGeo*>(pNode.get());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->state, 0);
    EXPECT_EQ(pRead->target, nullptr);
    {
        mudbox::Stream s(&aBytes, false);
        pRead->Serialize(s);
    }
    EXPECT_EQ(pRead->target, g);
    EXPECT_EQ(pRead->state, 2);

    // A reference to a node that is not a geometry reads as no target.
    QByteArray aCamera;
    {
        mudbox::Stream s(&aCamera, true);
        s.WriteNodeReference(scene()->ActiveCamera());
        const qint32 iOne = 1;
        s.Write(&iOne, 4);
    }
    mudbox::Stream s(&aCamera, false);
    pRead->Serialize(s);
    EXPECT_EQ(pRead->target, nullptr);
    EXPECT_EQ(pRead->state, 1);
}

// A damaged SweepGeo record (cut, bad state, a target that is gone, no geometry or
// missing) neither adds nor takes away the geometry.
TEST_F(SweepCurve, DamagedSweepGeoRecordsLeaveTheSceneAlone) {
    mudbox::Geometry* g = builders::MakeGeometry(builders::BoxMesh(Vector(1, 1, 1), 1, builders::Faces::Quads),
                                                 QStringLiteral("SweepMesh"), Vector(2, 0, 0));
    expectTargetRecordDamageInert<SweepGeo>("SweepGeo", g);
}

TEST_F(SweepCurve, SweepGeoWithoutTargetShowsItsBoxAndRunsNothing) {
    EXPECT_FALSE(runOperation<SweepGeo>([](SweepGeo& op) { return op.addToScene(nullptr); }));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("A target geometry must be provided.")});
    EXPECT_EQ(scene()->GeometryCount(), 0u);
    EXPECT_EQ(kernel()->UndoCount(), 0);
}

// "Sweep Curve" end to end through the window (the SweepGeo operation is tested with the
// template it is built on, in tests/common).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <memory>
#include <random>


#include <mudbox/builders.h>

#include "common/messages.h"
#include "common/vectorhelpers.h"
#include "curvesweep/curvesweep.h"
#include "support/memorycap.h"
#include "support/windowtest.h"
#include "support/scenestate.h"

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

// A size in bytes from /proc/self/status ("VmSize:", "VmPeak:").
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
    const QString kSelect = QString(msg::kSelectMeshCurve);
    const QString kOffMesh = QString(msg::kCurveOffMesh);
    const QString kShort = QString(msg::kCurveTooShort);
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
    EXPECT_EQ(g->Name(), QString(msg::kSweepResultName));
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

// ---- Sound results on every input

namespace {

// Distance of ring k's vertices from their centre, the smallest and the largest.
struct RingSpread {
    float fLeast, fMost;
};

RingSpread ringSpread(const mudbox::Mesh& m, int S, int k) {
    Vector c;
    for (int s = 0; s < S; ++s) c += m.VertexPosition(k * S + s);
    c = c * (1.0f / static_cast<float>(S));
    RingSpread r{INFINITY, 0.0f};
    for (int s = 0; s < S; ++s) {
        const float f = (m.VertexPosition(k * S + s) - c).Length();
        r.fLeast = std::min(r.fLeast, f);
        r.fMost = std::max(r.fMost, f);
    }
    return r;
}

// Rings of a tube: its vertices less the two caps' (D - 1) inner rings and centres.
int ringCount(const mudbox::Mesh& m, int S, int D, bool bClosed) {
    const int iCaps = bClosed ? 0 : 2 * ((D - 1) * S + (S == 4 ? 0 : 1));
    return (static_cast<int>(m.VertexCount()) - iCaps) / S;
}

bool allFinite(const mudbox::Mesh& m) {
    for (unsigned int i = 0; i < m.VertexCount(); ++i)
        if (!isFiniteVector(m.VertexPosition(i))) return false;
    return true;
}

// Where the points turn back by more than a right angle from one ring to the next
// while the radius more than doubles, the band between the rings twists through the curve, and
// the tube's volume can come out negative though each ring is sound.
bool turnsBackWhileGrowing(const mudbox::Store<SweepPoint>& a) {
    for (std::size_t k = 1; k + 1 < a.ItemCount(); ++k) {
        const Vector vIn = a[k].position - a[k - 1].position, vOut = a[k + 1].position - a[k].position;
        if (getDotProduct(vIn, vOut) < 0.0f && a[k + 1].radius > 2.0f * a[k - 1].radius) return true;
    }
    return false;
}

QList<Vector> circle(float fRadius, int n) {
    QList<Vector> l;
    for (int i = 0; i < n; ++i) {
        const float u = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        l << Vector(fRadius * std::cos(u), 0, fRadius * std::sin(u));
    }
    return l;
}

}  // namespace

TEST_F(SweepCurve, RingsStandAcrossTheCurveAtTheirFullRadiusWhereverTheNormalsLean) {
    // Normals that lean against the curve: round a sphere (every chord leans 30 degrees
    // off its normals), from the floor up a wall (the corner's normal runs along the
    // next chord), and a curve that runs along its own normals.
    QList<Vector> aRound, aRoundNormals;
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.0471976f;
        const Vector u(std::cos(a), 0, std::sin(a));
        aRound << u * 10.0f;
        aRoundNormals << u;
    }
    struct Case {
        const char* sWhat;
        QList<Vector> aPoints, aNormals;
    };
    const Case aCases[] = {
        {"round a sphere", aRound, aRoundNormals},
        {"floor up a wall",
         {Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 10, 0), Vector(10, 20, 0)},
         {kUp, kUp, Vector(-1, 0, 0), Vector(-1, 0, 0)}},
        {"along its normals", line(Vector(), Vector(0, 30, 0), 4), repeat(kUp, 4)},
    };
    for (const Case& c : aCases) {
        for (int iDistribution : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.sWhat << (iDistribution ? ", curve points" : ", even"));
            kernel()->Reset();
            mudbox::MudboxCurve* pCurve = builders::AddMeshCurve(c.aPoints, c.aNormals, false);
            child<QComboBox>("cbo_div_dist_type")->setCurrentIndex(iDistribution);
            child<QDoubleSpinBox>("dspin_radius")->setValue(2.0);
            press();
            mudbox::Geometry* g = result();
            ASSERT_NE(g, nullptr);
            const mudbox::Mesh& m = *g->CurrentLevel();
            const mudbox::Store<SweepPoint> aPoints = w->getSweepPoints(pCurve);
            const int n = static_cast<int>(aPoints.ItemCount());
            ASSERT_EQ(ringCount(m, 8, 2, false), n);
            // The worst ring: off the radius, and along the chord to the next point (the
            // last ring: from the one before).
            float fOffRadius = 0.0f, fAlong = 0.0f;
            for (int k = 0; k < n; ++k) {
                const RingSpread r = ringSpread(m, 8, k);
                fOffRadius = std::max({fOffRadius, std::fabs(r.fLeast - 2.0f), std::fabs(r.fMost - 2.0f)});
                const int a = k + 1 < n ? k : k - 1;
                const Vector t = (aPoints[a + 1].position - aPoints[a].position).Normalized();
                for (int s = 0; s < 8; ++s)
                    fAlong = std::max(
                        fAlong, std::fabs(getDotProduct(m.VertexPosition(k * 8 + s) - aPoints[k].position, t)));
            }
            EXPECT_LT(fOffRadius, 1e-3f);
            EXPECT_LT(fAlong, 1e-3f);
            EXPECT_TRUE(builders::IsClosedAndConsistent(m));
            EXPECT_GT(builders::SignedVolume(m), 0.0);
        }
    }
}

TEST_F(SweepCurve, EveryRingGetsItsRadiusUpToTheCurvesEnd) {
    // The last control point repeats, or a closed curve ends where it starts: the walk's
    // last sample already lies on the end when the chord of no length comes. It is the
    // last ring, with the radius.
    struct Case {
        const char* sWhat;
        QList<Vector> aPoints;
        bool bClosed;
        int iRings;
    };
    const Case aCases[] = {
        {"open, last point twice", {Vector(0, 0, 0), Vector(10, 0, 0), Vector(11, 0, 8), Vector(11, 0, 8)}, false, 10},
        {"closed, last point on the first", {Vector(0, 0, 0), Vector(10, 0, 0), Vector(11, 0, 2), Vector(0, 0, 0)}, true,
         12},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sWhat);
        kernel()->Reset();
        builders::AddMeshCurve(c.aPoints, repeat(kUp, c.aPoints.size()), c.bClosed);
        press();
        mudbox::Geometry* g = result();
        ASSERT_NE(g, nullptr);
        const mudbox::Mesh& m = *g->CurrentLevel();
        ASSERT_EQ(ringCount(m, 8, 2, c.bClosed), c.iRings);
        for (int k = 0; k < c.iRings; ++k) {
            const RingSpread r = ringSpread(m, 8, k);
            EXPECT_NEAR(r.fLeast, 10.0f, 1e-3f) << "ring " << k;
            EXPECT_NEAR(r.fMost, 10.0f, 1e-3f) << "ring " << k;
        }
        EXPECT_TRUE(builders::IsClosedAndConsistent(m));
        EXPECT_GT(builders::SignedVolume(m), 0.0);
    }
}

TEST_F(SweepCurve, AShortClosedCurveIsSweptRoundItsLoop) {
    struct Case {
        const char* sWhat;
        float fRadius;
        int iPoints, iDensity;
        double dTube;
    };
    const Case aCases[] = {
        {"8 points, radius 0.25, defaults", 0.25f, 8, 50, 10.0},
        {"16 points, radius 20, density 1", 20.0f, 16, 1, 10.0},
        {"8 points, radius 0.25, thin tube", 0.25f, 8, 50, 0.05},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sWhat);
        kernel()->Reset();
        builders::AddMeshCurve(circle(c.fRadius, c.iPoints), repeat(kUp, c.iPoints), true);
        child<QSlider>("sldr_div_density")->setValue(c.iDensity);
        child<QDoubleSpinBox>("dspin_radius")->setValue(c.dTube);
        press();
        mudbox::Geometry* g = result();
        ASSERT_NE(g, nullptr);
        const mudbox::Mesh& m = *g->CurrentLevel();
        EXPECT_TRUE(builders::IsClosedAndConsistent(m));
        // At least three rings in different places, each on the loop, round the loop's centre.
        const int n = ringCount(m, 8, 2, true);
        ASSERT_GE(n, 4);
        Vector vTurn;
        for (int k = 0; k + 1 < n; ++k) {
            Vector a, b;
            for (int s = 0; s < 8; ++s) {
                a += m.VertexPosition(k * 8 + s) * 0.125f;
                b += m.VertexPosition((k + 1) * 8 + s) * 0.125f;
            }
            EXPECT_NEAR(Vector(a.x, 0, a.z).Length(), c.fRadius, 0.3f * c.fRadius) << k;
            vTurn += getCrossProduct(a, b);
        }
        // The rings turn one way round the centre, a whole loop's worth.
        EXPECT_GT(std::fabs(vTurn.y), 1.0f * c.fRadius * c.fRadius);
        if (c.dTube < c.fRadius) {
            EXPECT_GT(builders::SignedVolume(m), 0.0);
        }
    }
}

TEST_F(SweepCurve, CurvesThatCannotMakeASoundTubeShowOneBoxAndChangeNothing) {
    const float kInf = INFINITY, kNaN = NAN;
    const QString kInvalid = QString(msg::kCurveNotFinite);
    const QString kShort = QString(msg::kCurveTooShort);
    const QString kLarge = QString(msg::kCurveTooLarge);
    struct Case {
        const char* sWhat;
        QList<Vector> aPoints, aNormals;
        bool bClosed;
        int iDistribution;
        QString sMessage;
        double dOffset = 0.0;
    };
    const QList<Vector> aLine = line(Vector(), Vector(40, 0, 0), 3);
    const Case aCases[] = {
        {"infinite point, curve points", {Vector(), Vector(kInf, 0, 0), Vector(40, 0, 0)}, repeat(kUp, 3), false, 1,
         kInvalid},
        {"infinite point, even", {Vector(), Vector(0, -kInf, 0), Vector(40, 0, 0)}, repeat(kUp, 3), false, 0, kInvalid},
        {"not-a-number point", {Vector(), Vector(0, 0, kNaN), Vector(40, 0, 0)}, repeat(kUp, 3), true, 0, kInvalid},
        {"not-a-number normal, even", aLine, {kUp, Vector(kNaN, 1, 0), kUp}, false, 0, kInvalid},
        {"not-a-number normal, curve points", aLine, {kUp, Vector(kNaN, 1, 0), kUp}, false, 1, kInvalid},
        {"infinite normal, even", aLine, {kUp, kUp, Vector(0, kInf, 0)}, false, 0, kInvalid},
        {"infinite normal, curve points", aLine, {Vector(0, 0, -kInf), kUp, kUp}, true, 1, kInvalid},
        // Finite, but past what floats can add up.
        {"length beyond floats, even", {Vector(-3e38f, 0, 0), Vector(3e38f, 0, 0)}, repeat(kUp, 2), false, 0, kLarge},
        {"length beyond floats, curve points", {Vector(-3e38f, 0, 0), Vector(3e38f, 0, 0)}, repeat(kUp, 2), false, 1,
         kLarge},
        // A normal's length scales the surface offset (the rings' radius only takes its direction).
        {"rings beyond floats", aLine, repeat(Vector(0, 1e38f, 0), 3), false, 1, kLarge, 10.0},
        {"centre beyond floats", {Vector(3e38f, 0, 0), Vector(3e38f, 0, 50)}, repeat(kUp, 2), false, 0, kLarge},
        // A closed curve on one line runs out and back: no loop to go round.
        {"closed, two points", {Vector(), Vector(30, 0, 0)}, repeat(kUp, 2), true, 0, kShort},
        {"closed, two points, curve points", {Vector(), Vector(30, 0, 0)}, repeat(kUp, 2), true, 1, kShort},
        {"closed, on one line", {Vector(), Vector(30, 0, 0), Vector(10, 0, 0), Vector(30, 0, 0)}, repeat(kUp, 4), true,
         0, kShort},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sWhat);
        kernel()->Reset();
        builders::AddGeometry(builders::BoxMesh(Vector(1, 1, 1), 1, builders::Faces::Quads), QStringLiteral("Box"));
        builders::AddMeshCurve(c.aPoints, c.aNormals, c.bClosed);
        child<QComboBox>("cbo_div_dist_type")->setCurrentIndex(c.iDistribution);
        child<QDoubleSpinBox>("dspin_surface_offset")->setValue(c.dOffset);
        const SceneState before = SceneState::now();
        const unsigned int iCurves = scene()->CurveCount();
        press();
        EXPECT_EQ(messages(), QStringList{c.sMessage});
        EXPECT_TRUE(SceneState::now() == before);
        EXPECT_EQ(scene()->CurveCount(), iCurves);
        EXPECT_EQ(scene()->SelectedCurveCount(), 1u);
    }
}

TEST_F(SweepCurve, WorkBeyondTheMemoryIsRefusedBeforeItStarts) {
    if (kSanitizedBuild) GTEST_SKIP() << "sanitizers reserve address space of their own";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A curve 2e7 long at density 100: twenty million rings, gigabytes of mesh.
    auto press = [this](float fLength, int iSides) {
        builders::AddGeometry(builders::BoxMesh(Vector(1, 1, 1), 1, builders::Faces::Quads), QStringLiteral("Box"));
        builders::AddMeshCurve({Vector(0, 0, 0), Vector(fLength, 0, 0), Vector(fLength, 0, fLength)}, repeat(kUp, 3),
                               false);
        child<QSlider>("sldr_div_density")->setValue(100);
        child<QSpinBox>("spin_sides")->setValue(iSides);
        const SceneState before = SceneState::now();
        capAddressSpace(std::size_t(256) << 20);
        const std::size_t iPeakBefore = statusBytes("VmPeak");
        click("btn_sweep");
        // Refused from the counts: the process never grew towards the cap.
        const bool bEarly = statusBytes("VmPeak") < iPeakBefore + (std::size_t(32) << 20);
        const bool bSound = messages() == QStringList{QString(msg::kNotEnoughMemory)} &&
                            SceneState::now() == before;
        std::fprintf(stderr, "%s %s\n", bSound ? "scene-unchanged" : "scene-changed", bEarly ? "early" : "late");
        std::_Exit(0);
    };
    EXPECT_EXIT(press(1e7f, 8), ::testing::ExitedWithCode(0), "scene-unchanged early");
    // More vertices than 32-bit corners can number; more spacings than 32 bits count.
    EXPECT_EXIT(press(1e9f, 100), ::testing::ExitedWithCode(0), "scene-unchanged early");
    EXPECT_EXIT(press(1e12f, 8), ::testing::ExitedWithCode(0), "scene-unchanged early");
}

TEST_F(SweepCurve, RandomCurvesGiveClosedOutwardTubesWithEveryRingAtItsRadius) {
    // Hand-drawn-like curves on a plane (normal up), on a sphere (normal outward) and
    // over a crease from a floor up a wall: open ones as random polygons and random
    // walks, many crossing themselves, closed ones round wobbly loops; some with
    // repeated points, some closed where they started; random form values. Coarse
    // steps over the sphere and every chord over the crease lean against the normals.
    std::mt19937 rng(20261214);
    auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&rng](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    enum Surface { Plane, Sphere, Crease };
    // The floor y = 0 for s < 0 (normal up) folded at x = 0 into the wall (normal -x),
    // s the distance from the crease; a point on the crease takes either normal.
    auto fold = [&pick](float s, float z, QList<Vector>& aPoints, QList<Vector>& aNormals) {
        const bool bWall = s > 0.0f || (s == 0.0f && pick(0, 1) == 1);
        aPoints << (bWall ? Vector(0, s, z) : Vector(s, 0, z));
        aNormals << (bWall ? Vector(-1, 0, 0) : kUp);
    };
    for (int iCase = 0; iCase < 400; ++iCase) {
        SCOPED_TRACE(iCase);
        kernel()->Reset();
        const bool bClosed = pick(0, 1) == 1;
        const Surface eSurface = static_cast<Surface>(pick(0, 2));
        const bool bCoarse = pick(0, 1) == 1;
        const float fSize = std::pow(10.0f, uniform(0.0f, 2.5f));
        const int iPoints = pick(bClosed ? 3 : 2, 12);
        const float fCrease = uniform(-0.5f, 0.5f) * fSize;
        QList<Vector> aPoints, aNormals;
        Vector vOnSphere(0, 1, 0), vHeading(1, 0, 0);
        for (int i = 0; i < iPoints; ++i) {
            // Repeats after the first places: an open curve needs two, a closed one three.
            if (i >= (bClosed ? 3 : 2) && pick(0, 4) == 0) {
                aPoints << aPoints.last();
                aNormals << aNormals.last();
                continue;
            }
            // Closed curves go round a wobbly loop, so that the closing chord is a step too.
            const float fTurn =
                6.2831853f * (static_cast<float>(i) + uniform(-0.3f, 0.3f)) / static_cast<float>(iPoints);
            if (eSurface == Sphere && bClosed) {
                const float fLatitude = bCoarse ? uniform(0.2f, 1.3f) : uniform(0.85f, 1.15f);
                vOnSphere = Vector(std::cos(fLatitude) * std::cos(fTurn), std::sin(fLatitude),
                                   std::cos(fLatitude) * std::sin(fTurn));
                aPoints << vOnSphere * fSize;
                aNormals << vOnSphere;
            } else if (eSurface == Sphere) {
                // Steps of up to 40 degrees (coarse: 90), turning as they go.
                vHeading = getRodriguezRotation(vHeading, vOnSphere, uniform(-1.5f, 1.5f));
                const Vector vAxis = getCrossProduct(vOnSphere, vHeading).Normalized();
                vOnSphere = getRodriguezRotation(vOnSphere, vAxis, uniform(0.05f, bCoarse ? 1.6f : 0.7f)).Normalized();
                vHeading = getCrossProduct(vAxis, vOnSphere).Normalized();
                aPoints << vOnSphere * fSize;
                aNormals << vOnSphere;
            } else {
                float x, z;
                if (bClosed) {
                    const float fFrom = uniform(0.3f, 1.0f) * fSize;
                    x = fFrom * std::cos(fTurn);
                    z = fFrom * std::sin(fTurn);
                } else {
                    x = uniform(-fSize, fSize);
                    z = uniform(-fSize, fSize);
                }
                if (eSurface == Plane) {
                    aPoints << Vector(x, 0.0f, z);
                    aNormals << kUp;
                } else {
                    fold(pick(0, 5) == 0 ? 0.0f : x + fCrease, z, aPoints, aNormals);
                }
            }
        }
        if (bClosed && pick(0, 3) == 0) {
            aPoints << aPoints.first();
            aNormals << aNormals.first();
        }
        mudbox::MudboxCurve* pCurve = builders::AddMeshCurve(aPoints, aNormals, bClosed);

        // The form holds at least two cap divisions.
        const int iSides = 2 * pick(2, 8), iDivisions = pick(2, 4);
        child<QComboBox>("cbo_div_dist_type")->setCurrentIndex(pick(0, 2) == 0 ? 1 : 0);
        child<QSlider>("sldr_div_density")->setValue(pick(1, 100));
        child<QDoubleSpinBox>("dspin_radius")->setValue(0.01 * fSize * uniform(0.5f, 3.0f));
        const double dRadius = child<QDoubleSpinBox>("dspin_radius")->value();
        child<QSpinBox>("spin_sides")->setValue(iSides);
        child<QSpinBox>("spin_cap_divisions")->setValue(iDivisions);
        child<QSpinBox>("spin_rotation_offset")->setValue(pick(-359, 359));
        child<QDoubleSpinBox>("dspin_surface_offset")->setValue(dRadius * uniform(-0.5f, 0.5f));
        child<QCheckBox>("chk_taper_smooth_on")->setChecked(pick(0, 1) == 1);
        auto* pFirst = child<QDoubleSpinBox>("dspin_taper_stops_stop_first_factor");
        auto* pLast = child<QDoubleSpinBox>("dspin_taper_stops_stop_last_factor");
        pFirst->setValue(pick(0, 1) ? uniform(0.1f, 3.0f) : 1.0);
        pLast->setValue(pick(0, 1) ? uniform(0.1f, 3.0f) : 1.0);
        for (int k = 1; k <= 9; ++k) {
            auto* pOn = child<QCheckBox>(QStringLiteral("chk_taper_stops_stop_%1_on").arg(k));
            pOn->setChecked(pick(0, 2) == 0);
            child<QSpinBox>(QStringLiteral("spin_taper_stops_stop_%1_position").arg(k))->setValue(pick(1, 100));
            child<QDoubleSpinBox>(QStringLiteral("dspin_taper_stops_stop_%1_factor").arg(k))
                ->setValue(uniform(0.1f, 3.0f));
        }
        press();
        mudbox::Geometry* g = result();
        ASSERT_NE(g, nullptr);
        const mudbox::Mesh& m = *g->CurrentLevel();
        ASSERT_TRUE(allFinite(m));
        EXPECT_TRUE(builders::IsClosedAndConsistent(m));
        // Every ring stands at the radius the form and the taper ask for at its point.
        mudbox::Store<SweepPoint> aAsked = w->getSweepPoints(pCurve);
        w->taperSweepPoints(aAsked);
        if (!turnsBackWhileGrowing(aAsked)) {
            EXPECT_GT(builders::SignedVolume(m), 0.0);
        }
        const int n = ringCount(m, iSides, iDivisions, bClosed);
        ASSERT_EQ(n, static_cast<int>(aAsked.ItemCount()));
        float fWorst = 0.0f;
        for (int k = 0; k < n; ++k) {
            ASSERT_GT(aAsked[k].radius, 0.0f) << "ring " << k;
            const RingSpread r = ringSpread(m, iSides, k);
            fWorst = std::max({fWorst, std::fabs(r.fLeast - aAsked[k].radius), std::fabs(r.fMost - aAsked[k].radius)});
        }
        EXPECT_LT(fWorst, 1e-3f);
    }
}

TEST_F(SweepCurve, WorkNoMachineHoldsIsRefusedFromItsCounts) {
    // A density of a spacing a unit on a curve 2e12 long asks for more rings than 32
    // bits count (which the walk would take as one spacing, cutting the bend).
    builders::AddGeometry(builders::BoxMesh(Vector(1, 1, 1), 1, builders::Faces::Quads), QStringLiteral("Box"));
    builders::AddMeshCurve({Vector(0, 0, 0), Vector(1e12f, 0, 0), Vector(1e12f, 0, 1e12f)}, repeat(kUp, 3), false);
    child<QSlider>("sldr_div_density")->setValue(100);
    const SceneState before = SceneState::now();
    press();
    EXPECT_EQ(messages(), QStringList{QString(msg::kNotEnoughMemory)});
    EXPECT_TRUE(SceneState::now() == before);
}

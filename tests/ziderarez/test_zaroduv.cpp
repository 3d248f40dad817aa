// ZaroDuv through the window: refusals in order (curves without area or with points
// that are not finite among them, cameras that cannot shape a solid), cuts with each
// mirror choice, splits, empty results, curves reaching far beyond the object cutting
// as their whole solid would (and cheaply), perspective solids kept in front of the eye,
// and no temporary geometry left behind on any path.

#include <openvdb/tools/Composite.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

#include "common/messages.h"
#include "support/memorycap.h"
#include "support/scenestate.h"
#include "windowfixture.h"
#include "ziderarez/temporarygeometries.h"

using mudbox::Geometry;
using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

// A curve of a class other than the view and mesh curves.
class StrayCurve : public mudbox::CurveBase {};

// The ball's centre; the default camera looks down -z with x to the right, y up.
const Vector kCentre(20, 10, 0);

class ZaroDuvTest : public ZideWindowTest {
protected:
    void SetUp() override {
        ZideWindowTest::SetUp();
        child<QSpinBox>("spin_density")->setValue(5);  // voxel size 0.5
    }
    static Geometry* ball(const QString& sName = "Ball") {
        Geometry* g = builders::AddGeometry(builders::SphereMesh(5, 8, builders::Faces::Quads), sName, kCentre);
        mudbox::TheKernel()->Scene()->SetActiveGeometry(g);
        return g;
    }
    // A view curve around the world rectangle x0..x1, y0..y1 (offsets from the ball's
    // centre), drawn at z = 0.
    static mudbox::MudboxCurve* rectangle(float x0, float y0, float x1, float y1) {
        const Vector c = kCentre;
        return builders::AddViewCurve({c + Vector(x0, y0, 0), c + Vector(x1, y0, 0), c + Vector(x1, y1, 0),
                                       c + Vector(x0, y1, 0)},
                                      true);
    }
    void set(const QString& sMirror, bool bSplit, bool bReplace) {
        QComboBox* pMirror = child<QComboBox>("cbo_zaroduv_mirror");
        pMirror->setCurrentIndex(pMirror->findText(sMirror));
        ASSERT_EQ(pMirror->currentText(), sMirror);
        child<QCheckBox>("chk_zaroduv_split")->setChecked(bSplit);
        child<QCheckBox>("chk_replace")->setChecked(bReplace);
    }
    // Presses "ZaroDuv with Curve", which must refuse with exactly this message and
    // leave the scene as it was.
    void expectRefusal(const QString& sMessage) {
        kernel()->Interface()->ClearMessages();
        const SceneState before = SceneState::now();
        click("btn_zaroduv");
        EXPECT_EQ(messages(), QStringList() << sMessage);
        EXPECT_TRUE(SceneState::now() == before);
        kernel()->Interface()->ClearMessages();
    }
    void press() {
        kernel()->Interface()->ClearMessages();
        click("btn_zaroduv");
        ASSERT_TRUE(messages().isEmpty()) << messages().join("; ").toStdString();
    }
    static std::vector<Vector> worldVertices(const Geometry& g) { return worldPoints(g); }
    // A view curve around the square of half side h in view coordinates.
    static void viewSquare(float h) {
        const float f = scene()->ActiveCamera()->ViewWidthFactor();
        auto* pCurve = new mudbox::MudboxCurve;
        pCurve->SetCurveKind(mudbox::MudboxCurve::kindView);
        for (const Vector& v : {Vector(-h, -h, 0), Vector(h, -h, 0), Vector(h, h, 0), Vector(-h, h, 0)})
            pCurve->AddControlPoint(Vector(v.x * f, v.y, 0));
        scene()->AddCurve(pCurve);
        scene()->SelectCurve(pCurve);
    }
    // A perspective camera of field of view 60 degrees, y up.
    static void perspective(const Vector& vEye, const Vector& vTarget) {
        mudbox::Camera* pCamera = scene()->ActiveCamera();
        pCamera->SetOrthographic(false);
        pCamera->SetFieldOfView(60.0f);
        pCamera->LookAt(vEye, vTarget, Vector(0, 1, 0));
    }
};

TEST_F(ZaroDuvTest, RefusalsComeInOrderAndChangeNothing) {
    // Nothing active (and no curve either): only the first message.
    Geometry* pBall = ball();
    scene()->SetActiveGeometry(nullptr);
    expectRefusal(msg::kSelectObjectToZaroDuv);

    // An open active object, still without a curve.
    scene()->SetActiveGeometry(pBall);
    openUp(*pBall);
    expectRefusal(msg::kGeometryNotClosed);
    pBall->SetCurrentLevel(pBall->Level(0));

    expectRefusal(msg::kSelectViewCurve);
    mudbox::MudboxCurve* pFirst = rectangle(0, -10, 10, 10);
    rectangle(-10, -10, 0, 10);
    scene()->SelectCurve(pFirst);
    ASSERT_EQ(scene()->SelectedCurveCount(), 2u);
    expectRefusal(msg::kSelectViewCurve);

    builders::AddMeshCurve({kCentre, kCentre + Vector(1, 0, 0), kCentre + Vector(1, 1, 0)}, {}, true);
    expectRefusal(msg::kSelectViewCurve);

    while (scene()->SelectedCurveCount()) scene()->SelectCurve(scene()->SelectedCurve(0), false);
    StrayCurve* pStray = new StrayCurve;
    scene()->AddCurve(pStray);
    scene()->SelectCurve(pStray);
    expectRefusal(msg::kSelectViewCurve);
    EXPECT_EQ(sceneNames(), QStringList() << "Ball");
}

// A curve around the right half cuts it away: a closed object of about half the
// volume, nothing right of the centre. Replace is on: it takes the ball's name and
// place; undo brings the ball back.
TEST_F(ZaroDuvTest, CutThroughABallLeavesAClosedSmallerObject) {
    Geometry* pBall = ball();
    const double fVolume = worldVolume(*pBall);
    rectangle(0, -10, 10, 10);
    press();
    ASSERT_EQ(scene()->GeometryCount(), 1u);
    Geometry* pResult = scene()->Geometry(0);
    EXPECT_EQ(pResult->Name(nullptr), "Ball");
    EXPECT_EQ(scene()->ActiveGeometry(), pResult);
    EXPECT_TRUE(builders::IsClosedAndConsistent(*pResult->CurrentLevel()));
    EXPECT_NEAR(worldVolume(*pResult), 0.5 * fVolume, 0.05 * fVolume);
    for (const Vector& p : worldVertices(*pResult)) ASSERT_LT(p.x, kCentre.x + 0.5f);
    EXPECT_EQ(kernel()->UndoCount(), 1);
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_EQ(scene()->Geometry(0), pBall);
}

// A curve around the upper right quarter, cut with each mirror choice: the images
// across the planes through the ball's centre take the matching quarters too.
TEST_F(ZaroDuvTest, MirrorChoicesCutTheirImagesToo) {
    struct Case {
        QString sMirror;
        bool aGone[4];  // quarters (+x +y), (-x +y), (+x -y), (-x -y)
    };
    const Case aCases[] = {
        {"None", {true, false, false, false}},
        {"X", {true, true, false, false}},
        {"Y", {true, false, true, false}},
        {"XY", {true, true, true, true}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sMirror.toStdString());
        kernel()->Reset();
        Geometry* pBall = ball();
        const double fVolume = worldVolume(*pBall);
        rectangle(1, 1, 10, 10);
        set(c.sMirror, false, false);
        press();
        ASSERT_EQ(sceneNames(), QStringList() << "Ball" << "Ball-zaroduv");
        Geometry* pResult = scene()->Geometry(1);
        EXPECT_TRUE(builders::IsClosedAndConsistent(*pResult->CurrentLevel()));
        int aCount[4] = {0, 0, 0, 0}, iGone = 0;
        for (const Vector& p : worldVertices(*pResult)) {
            const float dx = p.x - kCentre.x, dy = p.y - kCentre.y;
            if (std::fabs(dx) < 1.6f || std::fabs(dy) < 1.6f) continue;
            ++aCount[(dx < 0 ? 1 : 0) + (dy < 0 ? 2 : 0)];
        }
        for (int q = 0; q < 4; ++q) {
            if (c.aGone[q]) {
                EXPECT_EQ(aCount[q], 0) << "quarter " << q;
                ++iGone;
            } else {
                EXPECT_GT(aCount[q], 50) << "quarter " << q;
            }
        }
        // Each quarter of the rectangle's reach takes the same share of the ball.
        const double fShare = (fVolume - worldVolume(*pResult)) / iGone / fVolume;
        EXPECT_GT(fShare, 0.08);
        EXPECT_LT(fShare, 0.2);
        EXPECT_FALSE(pBall->IsVisible());
    }
}

// Split: part A outside the curve, part B inside, together the whole ball; part A's
// operation keeps the ball (set aside), part B's follows "Replace Source Objects".
TEST_F(ZaroDuvTest, SplitPartsMakeUpTheObject) {
    for (bool bReplace : {false, true}) {
        SCOPED_TRACE(bReplace);
        kernel()->Reset();
        Geometry* pBall = ball();
        const double fVolume = worldVolume(*pBall);
        rectangle(-2, -10, 10, 10);
        set("None", true, bReplace);
        press();
        const QString sStem = bReplace ? "Ball" : "Ball-zaroduv";
        if (bReplace)
            ASSERT_EQ(sceneNames(), QStringList() << sStem + "_splitA" << sStem + "_splitB");
        else
            ASSERT_EQ(sceneNames(), QStringList() << "Ball" << sStem + "_splitA" << sStem + "_splitB");
        Geometry* pA = scene()->Geometry(scene()->GeometryCount() - 2);
        Geometry* pB = scene()->Geometry(scene()->GeometryCount() - 1);
        EXPECT_EQ(scene()->ActiveGeometry(), pB);
        EXPECT_EQ(kernel()->UndoCount(), 2);
        for (Geometry* g : {pA, pB}) EXPECT_TRUE(builders::IsClosedAndConsistent(*g->CurrentLevel()));
        for (const Vector& p : worldVertices(*pA)) ASSERT_LT(p.x, kCentre.x - 1.5f);
        for (const Vector& p : worldVertices(*pB)) ASSERT_GT(p.x, kCentre.x - 2.5f);
        EXPECT_NEAR(worldVolume(*pA) + worldVolume(*pB), fVolume, 0.05 * fVolume);
        EXPECT_GT(worldVolume(*pB), worldVolume(*pA));
        EXPECT_FALSE(pBall->IsVisible());

        ASSERT_TRUE(kernel()->Undo());
        ASSERT_TRUE(kernel()->Undo());
        EXPECT_EQ(sceneNames(), QStringList() << "Ball");
        EXPECT_TRUE(pBall->IsVisible());
    }
}

// A solid around the whole ball leaves nothing (and an empty part A when splitting); a
// solid beside it leaves an empty part B when splitting, and without splitting a
// remeshed copy of the ball.
TEST_F(ZaroDuvTest, EmptyResultsChangeNothing) {
    Geometry* pBall = ball();
    const double fVolume = worldVolume(*pBall);
    mudbox::MudboxCurve* pAround = rectangle(-10, -10, 10, 10);
    for (const char* sMirror : {"None", "XY"}) {
        set(sMirror, false, true);
        expectRefusal(msg::kNoMeshProduced);
        set(sMirror, true, true);
        expectRefusal(msg::kNoMeshProduced);
    }
    scene()->RemoveCurve(pAround);
    rectangle(8, -10, 12, 10);
    set("None", true, false);
    expectRefusal(msg::kNoMeshProduced);
    EXPECT_EQ(sceneNames(), QStringList() << "Ball");

    set("None", false, false);
    press();
    ASSERT_EQ(sceneNames(), QStringList() << "Ball" << "Ball-zaroduv");
    EXPECT_NEAR(worldVolume(*scene()->Geometry(1)), fVolume, 0.05 * fVolume);
    EXPECT_FALSE(pBall->IsVisible());
}

// Curves that enclose no area (no point, one, two, all on a line, near or far beyond
// the object) would make a solid without volume: they are refused, with or without
// split. A curve that crosses itself still cuts.
TEST_F(ZaroDuvTest, CurvesWithoutAreaAreRefused) {
    const Vector c = kCentre;
    const QList<QList<Vector>> aCurves = {
        {},
        {c},
        {c, c + Vector(4, 4, 0)},
        {c + Vector(-8, -8, 0), c, c + Vector(8, 8, 0), c + Vector(3, 3, 0)},
        {c + Vector(-800, -800, 0), c + Vector(900, 900, 0), c + Vector(3, 3, 0)},
    };
    Geometry* pBall = ball();
    for (const QList<Vector>& aPoints : aCurves) {
        SCOPED_TRACE(aPoints.size());
        mudbox::MudboxCurve* pCurve = builders::AddViewCurve(aPoints, false);
        for (bool bSplit : {false, true}) {
            set("XY", bSplit, true);
            expectRefusal(msg::kCurveEnclosesNoArea);
        }
        scene()->RemoveCurve(pCurve);
    }
    EXPECT_EQ(scene()->Geometry(0), pBall);

    const double fVolume = worldVolume(*pBall);
    set("XY", false, false);
    builders::AddViewCurve({c + Vector(1, 1, 0), c + Vector(8, 8, 0), c + Vector(8, 1, 0), c + Vector(1, 8, 0)}, true);
    press();
    ASSERT_EQ(sceneNames(), QStringList() << "Ball" << "Ball-zaroduv");
    EXPECT_LT(worldVolume(*scene()->Geometry(1)), 0.97 * fVolume);
}

// A view curve with a point that is not finite is no usable view curve; nothing changes.
TEST_F(ZaroDuvTest, NonFiniteCurvePointsAreRefused) {
    const float fNaN = std::numeric_limits<float>::quiet_NaN(), fInf = std::numeric_limits<float>::infinity();
    const Vector aBad[] = {Vector(fNaN, 0, 0), Vector(0, fInf, 0), Vector(-fInf, 0, 0), Vector(0, 0, fNaN)};
    ball();
    for (const Vector& vBad : aBad) {
        SCOPED_TRACE(::testing::Message() << vBad.x << " " << vBad.y << " " << vBad.z);
        mudbox::MudboxCurve* pDrawn = rectangle(0, -10, 10, 10);
        auto* pCurve = new mudbox::MudboxCurve;
        pCurve->SetCurveKind(mudbox::MudboxCurve::kindView);
        for (unsigned int i = 0; i < pDrawn->ControlPointCount(); ++i)
            pCurve->AddControlPoint(i == 2 ? vBad : pDrawn->ControlPointPosition(i));
        scene()->RemoveCurve(pDrawn);
        scene()->AddCurve(pCurve);
        scene()->SelectCurve(pCurve);
        ASSERT_EQ(scene()->SelectedCurveCount(), 1u);
        for (bool bSplit : {false, true}) {
            set("X", bSplit, true);
            expectRefusal(msg::kSelectViewCurve);
        }
        scene()->RemoveCurve(pCurve);
    }
}

// The result of a cut: the local points of its level and its position.
struct Cut {
    std::vector<Vector> aPoints;
    Vector vPosition;
};

Cut pressedCut() {
    const Geometry* g = mudbox::TheKernel()->Scene()->ActiveGeometry();
    Cut c;
    for (unsigned int i = 0; i < g->CurrentLevel()->VertexCount(); ++i)
        c.aPoints.push_back(g->CurrentLevel()->VertexPosition(i));
    c.vPosition = g->Transformation()->Position();
    return c;
}

Cut meshedCut(const openvdb::FloatGrid& cGrid) {
    Cut c;
    std::unique_ptr<Geometry> pResult(ZideRarez::gridToGeo(cGrid, "Whole", c.vPosition));
    if (pResult)
        for (unsigned int i = 0; i < pResult->CurrentLevel()->VertexCount(); ++i)
            c.aPoints.push_back(pResult->CurrentLevel()->VertexPosition(i));
    return c;
}

// The cut straight through the level-set calls, with the whole solid of the curve and
// its whole images, however far they reach.
Cut wholeSolidCut(const Geometry& cTarget, double dVoxelSize, const std::vector<MirrorDirection>& aDirections) {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    const mudbox::MudboxCurve* pCurve = dynamic_cast<const mudbox::MudboxCurve*>(pScene->SelectedCurve(0));
    QList<Vector> aPoints;
    for (unsigned int i = 0; i < pCurve->ControlPointCount(); ++i) aPoints << pCurve->ControlPointPosition(i);
    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);
    openvdb::FloatGrid::Ptr pCutter;
    {
        TemporaryGeometries cTemporaries;
        Geometry* pSolid = cTemporaries.add(std::unique_ptr<mudbox::Mesh>(ZideRarez::curveToMesh(aPoints, cTarget)));
        pCutter = ZideRarez::geoToGrid(*pSolid, *pTransform);
        const Vector vCentre =
            cTarget.CurrentLevel()->BoundingBox().Transform(cTarget.Transformation()->ForwardMatrix()).Center();
        for (MirrorDirection e : aDirections) {
            Geometry* pImage = cTemporaries.add(std::unique_ptr<mudbox::Mesh>(
                ZideRarez::mirrorMesh(*pSolid->CurrentLevel(), *pScene->ActiveCamera(), vCentre, e)));
            openvdb::tools::csgUnion(*pCutter, *ZideRarez::geoToGrid(*pImage, *pTransform), true, false);
        }
    }
    openvdb::FloatGrid::Ptr pGrid = ZideRarez::geoToGrid(cTarget, *pTransform);
    openvdb::tools::csgDifference(*pGrid, *pCutter, true, false);
    return meshedCut(*pGrid);
}

// The target remeshed, with nothing cut away.
Cut uncutRemesh(const Geometry& cTarget, double dVoxelSize) {
    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);
    return meshedCut(*ZideRarez::geoToGrid(cTarget, *pTransform));
}

std::vector<MirrorDirection> directions(const QString& sMirror) {
    if (sMirror == "X") return {MirrorX};
    if (sMirror == "Y") return {MirrorY};
    if (sMirror == "XY") return {MirrorX, MirrorY, MirrorXY};
    return {};
}

// Largest distance between the points of two cuts taken in order, in world space;
// infinite when they differ in number.
float largestGap(const Cut& a, const Cut& b) {
    if (a.aPoints.size() != b.aPoints.size()) return std::numeric_limits<float>::infinity();
    float fGap = 0.0f;
    for (std::size_t i = 0; i < a.aPoints.size(); ++i)
        fGap = std::max(fGap, ((a.aPoints[i] + a.vPosition) - (b.aPoints[i] + b.vPosition)).Length());
    return fGap;
}

// A curve within the object's reach is used as drawn: the result is exactly that of the
// whole solid, vertex for vertex, with its images too.
TEST_F(ZaroDuvTest, CurveWithinReachCutsExactlyAsDrawn) {
    for (const char* sMirror : {"None", "XY"}) {
        SCOPED_TRACE(sMirror);
        kernel()->Reset();
        Geometry* pBall = ball();
        builders::AddViewCurve({kCentre + Vector(1, 1, 0), kCentre + Vector(10.5f, 2, 0),
                                kCentre + Vector(9, 10.5f, 0), kCentre + Vector(-3, 6, 0)},
                               true);
        set(sMirror, false, false);
        const Cut cWhole = wholeSolidCut(*pBall, 0.5, directions(sMirror));
        press();
        const Cut cPressed = pressedCut();
        ASSERT_FALSE(cPressed.aPoints.empty());
        EXPECT_TRUE(cPressed.aPoints == cWhole.aPoints);
        EXPECT_EQ(cPressed.vPosition, cWhole.vPosition);
    }
}

// Curves that reach far beyond the object (loose loops, loops crossing themselves
// beyond the object or around it, seen by an orthographic or a perspective camera, with
// and without images) cut what the whole solid cuts, to rounding.
TEST_F(ZaroDuvTest, FarReachingCurvesCutAsTheWholeSolid) {
    struct Case {
        const char* sName;
        QList<Vector> aOffsets;  // from the ball's centre, in the plane z = 0
        const char* sMirror;
        bool bPerspective;
    };
    QList<Vector> aLoop;  // radius 40, its rim 3 left of the centre
    for (int i = 0; i < 90; ++i) {
        const float t = static_cast<float>(i) * 6.2831853f / 90.0f;
        aLoop << Vector(37.0f + 40.0f * std::cos(t), 40.0f * std::sin(t), 0);
    }
    QList<Vector> aStar;  // a pentagram of radius 100, one tip 3 left of the centre
    for (int i = 0; i < 5; ++i) {
        const float t = 3.14159265f * (1.0f + 0.8f * static_cast<float>(i));
        aStar << Vector(97.0f + 100.0f * std::cos(t), 100.0f * std::sin(t), 0);
    }
    const QList<Vector> aWedge = {Vector(2, 1, 0), Vector(100, 1, 0), Vector(2, 80, 0)};
    // Within sight of the perspective camera below.
    const QList<Vector> aNearWedge = {Vector(2, 1, 0), Vector(60, 1, 0), Vector(2, 50, 0)};
    // Two lobes that cross far to the right; the left one holds most of the ball.
    const QList<Vector> aCrossing = {Vector(-2, -70, 0), Vector(140, 70, 0), Vector(140, -70, 0), Vector(-2, 70, 0)};
    const Case aCases[] = {
        {"loop", aLoop, "None", false},
        {"loop with images", aLoop, "Y", false},
        {"wedge with all images", aWedge, "XY", false},
        {"lobes crossing far away", aCrossing, "None", false},
        {"star", aStar, "X", false},
        {"loop in perspective", aLoop, "None", true},
        {"wedge in perspective with all images", aNearWedge, "XY", true},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sName);
        kernel()->Reset();
        if (c.bPerspective) {
            mudbox::Camera* pCamera = scene()->ActiveCamera();
            pCamera->SetOrthographic(false);
            pCamera->LookAt(kCentre + Vector(10, 15, 40), kCentre, Vector(0, 1, 0));
        }
        Geometry* pBall = ball();
        QList<Vector> aPoints;
        for (const Vector& v : c.aOffsets) aPoints << kCentre + v;
        builders::AddViewCurve(aPoints, true);
        set(c.sMirror, false, false);
        const Cut cWhole = wholeSolidCut(*pBall, 0.5, directions(c.sMirror));
        ASSERT_FALSE(cWhole.aPoints.empty());
        press();
        const Cut cPressed = pressedCut();
        EXPECT_LT(largestGap(cPressed, cWhole), 1e-4f);
        EXPECT_LT(worldVolume(*scene()->ActiveGeometry()), 0.9 * worldVolume(*pBall));
    }
}

// A curve that encloses an area, all of it beyond the object's reach, cuts nothing:
// a remeshed copy without split, and an empty part B with it.
TEST_F(ZaroDuvTest, CurveBeyondReachCutsNothing) {
    Geometry* pBall = ball();
    rectangle(30, 30, 60, 50);
    set("XY", true, false);
    expectRefusal(msg::kNoMeshProduced);
    set("XY", false, false);
    const Cut cWhole = wholeSolidCut(*pBall, 0.5, directions("XY"));
    press();
    ASSERT_EQ(sceneNames(), QStringList() << "Ball" << "Ball-zaroduv");
    EXPECT_LT(largestGap(pressedCut(), cWhole), 1e-4f);
}

// A perspective solid lies wholly in front of the eye: a ball behind the camera is left
// whole (split: nothing inside), and with the eye inside a ball the tunnel runs forwards
// only.
TEST_F(ZaroDuvTest, PerspectiveSolidStaysInFrontOfTheEye) {
    Geometry* pBehind = builders::AddGeometry(builders::SphereMesh(5, 12, builders::Faces::Quads), "Ball");
    scene()->SetActiveGeometry(pBehind);
    perspective(Vector(0, 0, -50), Vector(0, 0, -100));
    viewSquare(0.03f);
    set("None", true, false);
    expectRefusal(msg::kNoMeshProduced);
    set("None", false, false);
    const Cut cUncut = uncutRemesh(*pBehind, 0.5);
    press();
    EXPECT_LT(largestGap(pressedCut(), cUncut), 1e-4f);

    kernel()->Reset();
    scene()->SetActiveGeometry(builders::AddGeometry(builders::SphereMesh(20, 16, builders::Faces::Quads), "Big"));
    perspective(Vector(), Vector(0, 0, -1));
    viewSquare(0.2f);
    press();
    // Vertices of a tunnel wall: the square spans 0.2 tan 30 of the depth each way.
    int iAhead = 0, iBehind = 0;
    for (const Vector& p : worldVertices(*scene()->ActiveGeometry())) {
        const float fDepth = std::fabs(p.z), fAcross = std::max(std::fabs(p.x), std::fabs(p.y));
        if (fDepth > 3.0f && fDepth < 17.0f && fAcross < 0.1155f * fDepth + 1.0f) ++(p.z < 0 ? iAhead : iBehind);
    }
    EXPECT_GT(iAhead, 100);
    EXPECT_EQ(iBehind, 0);
}

// Cameras that cannot shape a solid are refused with the view's own message, with or
// without split; nothing changes.
TEST_F(ZaroDuvTest, CamerasThatCannotShapeASolidAreRefused) {
    using mudbox::Camera;
    const float fNaN = std::numeric_limits<float>::quiet_NaN(), fInf = std::numeric_limits<float>::infinity();
    auto fov = [](float f) {
        return [f](Camera& c) {
            c.SetOrthographic(false);
            c.SetFieldOfView(f);
        };
    };
    auto lookAt = [](const Vector& vEye, const Vector& vTarget, const Vector& vUp) {
        return [=](Camera& c) { c.LookAt(vEye, vTarget, vUp); };
    };
    const Vector vUp(0, 1, 0);
    const struct {
        const char* sCase;
        std::function<void(Camera&)> fBreak;
    } aCases[] = {
        {"field of view 0", fov(0)},
        {"field of view 180", fov(180)},
        {"negative field of view", fov(-60)},
        {"field of view not a number", fov(fNaN)},
        {"orthographic height 0", [](Camera& c) { c.SetOrthoHeight(0); }},
        {"negative orthographic height", [](Camera& c) { c.SetOrthoHeight(-100); }},
        {"aspect 0", [](Camera& c) { c.SetAspect(0); }},
        {"negative aspect", [](Camera& c) { c.SetAspect(-1); }},
        {"eye not finite", lookAt(Vector(fNaN, 0, 100), kCentre, vUp)},
        {"eye infinite", lookAt(Vector(0, 0, fInf), kCentre, vUp)},
        {"target not finite", lookAt(Vector(0, 0, 100), Vector(0, fNaN, 0), vUp)},
        {"up not finite", lookAt(Vector(0, 0, 100), kCentre, Vector(fInf, 1, 0))},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.sCase);
        kernel()->Reset();
        ball();
        rectangle(0, -10, 10, 10);
        c.fBreak(*scene()->ActiveCamera());
        for (bool bSplit : {false, true}) {
            set("X", bSplit, true);
            expectRefusal(msg::kViewCannotShapeSolid);
        }
    }
}

// A loop of radius 1e20 around the object takes all of it, as a tight loop around it
// would: nothing is left, and nothing changes.
TEST_F(ZaroDuvTest, HugeLoopAroundTheObjectTakesAllOfIt) {
    ball();
    QList<Vector> aLoop;
    for (int i = 0; i < 64; ++i) {
        const float t = static_cast<float>(i) * 6.2831853f / 64.0f;
        aLoop << kCentre + Vector(1e20f * std::cos(t), 1e20f * std::sin(t), 0);
    }
    builders::AddViewCurve(aLoop, true);
    for (bool bSplit : {false, true}) {
        set("None", bSplit, true);
        expectRefusal(msg::kNoMeshProduced);
    }
}

// A zoomed-out loop of radius 500 around part of a ball of radius 5, at density 8,
// costs what a tight loop costs: under an address-space cap of a few hundred megabytes
// it cuts (the whole solid would need gigabytes, and running out of them inside OpenVDB
// can end the process). The press runs in a child process, so the cap cannot touch the
// other tests.
TEST_F(ZaroDuvTest, LooseLoopCutsUnderAMemoryCap) {
    if (kSanitizedBuild) GTEST_SKIP() << "sanitizers reserve address space of their own";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto pressUnderCap = [this] {
        Geometry* pBall = ball();
        QList<Vector> aLoop;
        for (int i = 0; i < 720; ++i) {
            const float t = static_cast<float>(i) * 6.2831853f / 720.0f;
            aLoop << kCentre + Vector(498.0f + 500.0f * std::cos(t), 500.0f * std::sin(t), 0);
        }
        builders::AddViewCurve(aLoop, true);
        child<QSpinBox>("spin_density")->setValue(8);
        set("Y", false, true);
        capAddressSpace(std::size_t(256) << 20);
        click("btn_zaroduv");
        const bool bCut = messages().isEmpty() && kernel()->UndoCount() == 1 && scene()->GeometryCount() == 1 &&
                          scene()->ActiveGeometry() != pBall &&
                          worldVolume(*scene()->ActiveGeometry()) < 0.7 * worldVolume(*pBall);
        std::fprintf(stderr, "%s %s\n", bCut ? "loose-loop-cut" : "loose-loop-failed",
                     messages().join("; ").toUtf8().constData());
        std::_Exit(0);
    };
    EXPECT_EXIT(pressUnderCap(), ::testing::ExitedWithCode(0), "loose-loop-cut");
}

// The host refuses memory at every step in turn: each press either fails with one
// error box and leaves the scene as it was, or runs through.
TEST_F(ZaroDuvTest, RefusedMemoryLeavesTheSceneAsItWas) {
    child<QSpinBox>("spin_density")->setValue(3);
    ball();
    rectangle(1, 1, 10, 10);
    set("XY", false, true);
    const SceneState before = SceneState::now();
    int iFailures = 0;
    bool bDone = false;
    for (std::size_t iSpare = 0; iSpare < 16384 && !bDone; iSpare += 16) {
        kernel()->Interface()->ClearMessages();
        mudbox::MemoryAccount::SetLimit(mudbox::MemoryAccount::InUse() + iSpare + 1);  // 0 would lift it
        click("btn_zaroduv");
        mudbox::MemoryAccount::SetLimit(0);
        if (kernel()->UndoCount() > 0) {
            bDone = true;
            break;
        }
        ++iFailures;
        ASSERT_EQ(messages().size(), 1);
        ASSERT_NE(messages()[0], msg::kNoMeshProduced);
        EXPECT_TRUE(SceneState::now() == before) << iSpare;
    }
    EXPECT_TRUE(bDone);
    EXPECT_GT(iFailures, 0);
    for (const QString& s : sceneNames()) EXPECT_FALSE(s.isEmpty());
}

// An exception while the cutter and an image are in the scene (as OpenVDB may raise
// while it converts them) takes them out again.
TEST_F(ZaroDuvTest, TemporaryGeometriesLeaveTheSceneWhenAnExceptionPasses) {
    ball();
    const SceneState before = SceneState::now();
    auto solid = [] {
        return std::unique_ptr<mudbox::Mesh>(
            mudbox::builders::BoxMesh(Vector(1, 1, 1), 1, builders::Faces::Triangles));
    };
    try {
        TemporaryGeometries cTemporaries;
        Geometry* pCutter = cTemporaries.add(solid());
        Geometry* pImage = cTemporaries.add(solid());
        EXPECT_EQ(scene()->GeometryCount(), 3u);
        EXPECT_TRUE(pCutter->Name(nullptr).isEmpty());
        EXPECT_EQ(pImage->LevelCount(), 1u);
        EXPECT_NE(pImage->CurrentLevel(), nullptr);
        throw std::runtime_error("conversion failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(SceneState::now() == before);
    // A mesh that cannot be a level is refused and released; nothing enters the scene.
    EXPECT_THROW(TemporaryGeometries().add(std::unique_ptr<mudbox::Mesh>(new mudbox::Mesh)), std::runtime_error);
    EXPECT_TRUE(SceneState::now() == before);
}

}  // namespace

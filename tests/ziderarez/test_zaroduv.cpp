// ZaroDuv through the window: refusals in order, cuts with each mirror choice, splits,
// empty results, and no temporary geometry left behind on any path.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "scenestate.h"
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
};

TEST_F(ZaroDuvTest, RefusalsComeInOrderAndChangeNothing) {
    // Nothing active (and no curve either): only the first message.
    Geometry* pBall = ball();
    scene()->SetActiveGeometry(nullptr);
    expectRefusal("Please select 1 object to ZaroDuv.");

    // An open active object, still without a curve.
    scene()->SetActiveGeometry(pBall);
    openUp(*pBall);
    expectRefusal("Geometry must be closed to process.");
    pBall->SetCurrentLevel(pBall->Level(0));

    expectRefusal("Please select 1 view curve.");
    mudbox::MudboxCurve* pFirst = rectangle(0, -10, 10, 10);
    rectangle(-10, -10, 0, 10);
    scene()->SelectCurve(pFirst);
    ASSERT_EQ(scene()->SelectedCurveCount(), 2u);
    expectRefusal("Please select 1 view curve.");

    builders::AddMeshCurve({kCentre, kCentre + Vector(1, 0, 0), kCentre + Vector(1, 1, 0)}, {}, true);
    expectRefusal("Please select 1 view curve.");

    while (scene()->SelectedCurveCount()) scene()->SelectCurve(scene()->SelectedCurve(0), false);
    StrayCurve* pStray = new StrayCurve;
    scene()->AddCurve(pStray);
    scene()->SelectCurve(pStray);
    expectRefusal("Please select 1 view curve.");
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
        expectRefusal("Your action didn't produce a mesh.");
        set(sMirror, true, true);
        expectRefusal("Your action didn't produce a mesh.");
    }
    scene()->RemoveCurve(pAround);
    rectangle(8, -10, 12, 10);
    set("None", true, false);
    expectRefusal("Your action didn't produce a mesh.");
    EXPECT_EQ(sceneNames(), QStringList() << "Ball");

    set("None", false, false);
    press();
    ASSERT_EQ(sceneNames(), QStringList() << "Ball" << "Ball-zaroduv");
    EXPECT_NEAR(worldVolume(*scene()->Geometry(1)), fVolume, 0.05 * fVolume);
    EXPECT_FALSE(pBall->IsVisible());
}

// Curves that enclose no area (no point, one, two, all on a line) make a solid without
// volume, which cuts nothing: the result is a remeshed copy. A curve that crosses itself
// still cuts.
TEST_F(ZaroDuvTest, CurvesWithoutAreaCutNothing) {
    set("XY", false, false);
    const QList<QList<Vector>> aCurves = {
        {},
        {kCentre},
        {kCentre, kCentre + Vector(4, 4, 0)},
        {kCentre + Vector(-8, -8, 0), kCentre, kCentre + Vector(8, 8, 0), kCentre + Vector(3, 3, 0)},
    };
    for (const QList<Vector>& aPoints : aCurves) {
        SCOPED_TRACE(aPoints.size());
        kernel()->Reset();
        Geometry* pBall = ball();
        const double fVolume = worldVolume(*pBall);
        builders::AddViewCurve(aPoints, false);
        press();
        ASSERT_EQ(sceneNames(), QStringList() << "Ball" << "Ball-zaroduv");
        EXPECT_NEAR(worldVolume(*scene()->Geometry(1)), fVolume, 0.05 * fVolume);
    }
    kernel()->Reset();
    Geometry* pBall = ball();
    const double fVolume = worldVolume(*pBall);
    const Vector c = kCentre;
    builders::AddViewCurve({c + Vector(1, 1, 0), c + Vector(8, 8, 0), c + Vector(8, 1, 0), c + Vector(1, 8, 0)}, true);
    press();
    ASSERT_EQ(sceneNames(), QStringList() << "Ball" << "Ball-zaroduv");
    EXPECT_LT(worldVolume(*scene()->Geometry(1)), 0.97 * fVolume);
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
        ASSERT_NE(messages()[0], "Your action didn't produce a mesh.");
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

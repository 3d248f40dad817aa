// The Extract command against the stand-in host: messages, mesh orders, world space,
// the shell's closedness, the operation and its record, refused memory.
#include <QByteArray>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <memory>
#include <functional>
#include <vector>

#include <mudbox/builders.h>

#include "common/meshhelpers.h"
#include "meshextract/extractedgeo.h"
#include "meshextract/meshextract.h"
#include "support/hosttest.h"
#include "support/recorddamage.h"

namespace {

namespace mb = mudbox::builders;
using Faces = std::vector<std::vector<int>>;

Faces facesOf(const mudbox::Mesh& cMesh) {
    Faces a;
    for (unsigned int f = 0; f < cMesh.FaceCount(); ++f) {
        a.emplace_back();
        for (unsigned int c = 0; c < cMesh.SidesPerFace(); ++c) a.back().push_back(int(cMesh.FaceVertexIndex(f, c)));
    }
    return a;
}

std::vector<mudbox::Vector> positionsOf(const mudbox::Mesh& cMesh) {
    std::vector<mudbox::Vector> a;
    for (unsigned int i = 0; i < cMesh.VertexCount(); ++i) a.push_back(cMesh.VertexPosition(i));
    return a;
}

mudbox::Vector centroid(const mudbox::Mesh& cMesh, unsigned int f) {
    mudbox::Vector c;
    for (unsigned int k = 0; k < cMesh.SidesPerFace(); ++k) c += cMesh.VertexPosition(cMesh.FaceVertexIndex(f, k));
    return c / float(cMesh.SidesPerFace());
}

// The faces of a sphere whose centres lie above the height.
void selectCap(mudbox::Mesh& cMesh, float fAbove) {
    mb::SelectFaces(cMesh, [&](unsigned int f) { return centroid(cMesh, f).y > fAbove; });
}

mb::Faces kinds[] = {mb::Faces::Quads, mb::Faces::Triangles};

// Ids run upwards and are never reused: a node made after pressing tells which ids
// the press used.
unsigned int nextNodeId() { return mudbox::Node().ID(); }

// The nodes made after iFirst that are still alive.
std::vector<mudbox::Node*> nodesSince(unsigned int iFirst) {
    std::vector<mudbox::Node*> a;
    for (unsigned int id = iFirst + 1, iLast = nextNodeId(); id < iLast; ++id)
        if (mudbox::Node* n = mudbox::Node::ByID(id)) a.push_back(n);
    return a;
}

}  // namespace

class Extract : public HostTest {
protected:
    void TearDown() override {
        delete MeshExtract::sMeshExtract;
        HostTest::TearDown();
    }

    static MeshExtract* window() {
        showMeshExtract();
        return MeshExtract::sMeshExtract;
    }
    // Presses Extract as a user would.
    static void press(double fThickness = 1.0) {
        MeshExtract* w = window();
        w->findChild<QDoubleSpinBox*>(QStringLiteral("dspin_thickness"))->setValue(fThickness);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btn_extract")), Qt::LeftButton);
    }
    static mudbox::Geometry* result() {
        mudbox::Geometry* g = scene()->ActiveGeometry();
        return g && g->Name() == QLatin1String("ExtractedMesh") ? g : nullptr;
    }
    // Surface and shell of the current selection, without the window.
    static std::unique_ptr<mudbox::Mesh> surface() { return MeshExtract::duplicateSelectedFaces(); }
};

TEST_F(Extract, RefusedSelectionsShowTheirMessageAndChangeNothing) {
    struct Case {
        const char* sName;
        std::function<void()> fScene;
        const char* sMessage;
    };
    const Case aCases[] = {
        {"empty scene", [] {}, "There are no objects in the scene."},
        {"nothing selected",
         [] {
             mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Quads), "Box");
             mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Triangles), "Wedge");
             // An object without any level has nothing to give.
             scene()->AddGeometry(dynamic_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1)), false);
         },
         "Please select some faces to extract."},
        {"quads and triangles",
         [] {
             mudbox::Geometry* a = mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Quads), "Box");
             mudbox::Geometry* b = mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Triangles), "Wedge");
             mb::SelectFaces(*a->CurrentLevel(), [](unsigned int f) { return f == 0; });
             mb::SelectFaces(*b->CurrentLevel(), [](unsigned int f) { return f == 3; });
         },
         "Selection must be all quads or all triangles."},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sName);
        kernel()->Reset();
        c.fScene();
        const unsigned int iGeometries = scene()->GeometryCount();
        mudbox::Geometry* pActive = scene()->ActiveGeometry();
        const unsigned int iNext = nextNodeId();
        press();
        EXPECT_EQ(messages(), QStringList{QString::fromLatin1(c.sMessage)});
        EXPECT_EQ(scene()->GeometryCount(), iGeometries);
        EXPECT_EQ(scene()->ActiveGeometry(), pActive);
        EXPECT_EQ(kernel()->UndoCount(), 0);
        EXPECT_TRUE(nodesSince(iNext).empty());
    }
}

TEST_F(Extract, UnselectedTriangleObjectDoesNotCountAgainstQuads) {
    mudbox::Geometry* a = mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Quads), "Box");
    mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Triangles), "Wedge");
    mb::SelectFaces(*a->CurrentLevel(), [](unsigned int f) { return f < 3; });
    press();
    EXPECT_TRUE(messages().isEmpty());
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(result()->CurrentLevel()->Type(), mudbox::Topology::typeQuadric);
}

TEST_F(Extract, SingleFaceGivesTheShellInFixedOrder) {
    struct Case {
        mb::Faces eFaces;
        std::vector<mudbox::Vector> aPositions;
        Faces aExpected;
    };
    const Case aCases[] = {
        {mb::Faces::Quads,
         {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}},
         {{0, 1, 2, 3}, {4, 7, 6, 5}, {1, 0, 4, 5}, {2, 1, 5, 6}, {3, 2, 6, 7}, {0, 3, 7, 4}}},
        {mb::Faces::Triangles,
         {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
         {{0, 1, 2}, {3, 5, 4}, {1, 0, 4}, {0, 3, 4}, {2, 1, 5}, {1, 4, 5}, {0, 2, 3}, {2, 5, 3}}},
    };
    const float s = 1.0f / 32767.0f;
    for (const Case& c : aCases) {
        kernel()->Reset();
        const std::vector<unsigned int> aFace = c.eFaces == mb::Faces::Quads ? std::vector<unsigned int>{0, 1, 2, 3}
                                                                               : std::vector<unsigned int>{0, 1, 2};
        mudbox::Geometry* g = mb::AddGeometry(mb::MeshFromLists(c.aPositions, {aFace}, c.eFaces), "Patch");
        mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
        press(0.25);
        ASSERT_NE(result(), nullptr);
        const mudbox::Mesh& m = *result()->CurrentLevel();
        EXPECT_EQ(facesOf(m), c.aExpected);
        const std::size_t V = c.aPositions.size();
        ASSERT_EQ(m.VertexCount(), 2 * V);
        // Wound (0, 1, 2) in the xz plane the face looks up: +y moves by a full component.
        for (std::size_t i = 0; i < V; ++i) {
            EXPECT_EQ(m.VertexPosition(unsigned(i)), c.aPositions[i] + mudbox::Vector(0, (32767.0f * s) * 0.25f, 0));
            EXPECT_EQ(m.VertexPosition(unsigned(i + V)), c.aPositions[i]);
        }
        EXPECT_TRUE(mb::IsClosedAndConsistent(m));
        EXPECT_GT(mb::SignedVolume(m), 0.0);
    }
}

TEST_F(Extract, ClosedInputGetsNoWalls) {
    for (mb::Faces eFaces : kinds) {
        kernel()->Reset();
        mudbox::Geometry* g = mb::AddGeometry(mb::BoxMesh({2, 1, 1}, 2, eFaces), "Box");
        mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
        std::unique_ptr<mudbox::Mesh> pSurface = surface();
        ASSERT_TRUE(pSurface);
        std::unique_ptr<mudbox::Mesh> pShell = MeshExtract::thickenMesh(pSurface.get(), 0.1f);
        EXPECT_EQ(pShell->FaceCount(), 2 * pSurface->FaceCount());
        EXPECT_TRUE(mb::IsClosedAndConsistent(*pShell));
    }
}

TEST_F(Extract, ShellOfASpherePatchIsClosedAndWoundOutwards) {
    for (mb::Faces eFaces : kinds) {
        kernel()->Reset();
        mudbox::Geometry* g = mb::AddGeometry(mb::SphereMesh(2.0f, 6, eFaces), "Sphere", {1, 2, 3});
        selectCap(*g->CurrentLevel(), 0.8f);
        press(0.1);
        ASSERT_NE(result(), nullptr);
        const mudbox::Mesh& m = *result()->CurrentLevel();
        EXPECT_EQ(m.Type(), g->CurrentLevel()->Type());
        EXPECT_TRUE(mb::IsClosedAndConsistent(m));
        EXPECT_TRUE(isGeoClosed(*result()));
        EXPECT_GT(mb::SignedVolume(m), 0.0);
    }
}

TEST_F(Extract, MovedCopyFollowsPackedNormalsAndTheOtherStaysExact) {
    const float s = 1.0f / 32767.0f;
    for (mb::Faces eFaces : kinds) {
        kernel()->Reset();
        mudbox::Geometry* g = mb::AddGeometry(mb::SphereMesh(1.5f, 5, eFaces), "Sphere");
        selectCap(*g->CurrentLevel(), -0.2f);
        std::unique_ptr<mudbox::Mesh> pSurface = surface();
        const float fThickness = 0.37f;
        std::unique_ptr<mudbox::Mesh> pShell = MeshExtract::thickenMesh(pSurface.get(), fThickness);
        const unsigned int V = pSurface->VertexCount();
        ASSERT_EQ(pShell->VertexCount(), 2 * V);
        for (unsigned int i = 0; i < V; ++i) {
            const mudbox::Vector p = pSurface->VertexPosition(i);
            const mudbox::PackedNormal n = pSurface->VertexPackedNormal(i);
            EXPECT_EQ(pShell->VertexPosition(i),
                      mudbox::Vector(p.x + (float(n.x) * s) * fThickness, p.y + (float(n.y) * s) * fThickness,
                                     p.z + (float(n.z) * s) * fThickness));
            EXPECT_EQ(pShell->VertexPosition(V + i), p);
        }
        // The input is read only.
        EXPECT_EQ(pSurface->VertexCount(), V);
    }
}

TEST_F(Extract, SurfaceIsInWorldSpace) {
    mudbox::Geometry* g = mb::AddGeometry(mb::GridMesh(2, 2, 2, 2, mb::Faces::Quads), "Grid", {4, -1, 2.5f});
    g->Transformation()->SetRotation({0, 90, 30});
    g->Transformation()->SetScale({2, 1, 0.5f});
    mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
    std::unique_ptr<mudbox::Mesh> pSurface = surface();
    ASSERT_TRUE(pSurface);
    const mudbox::Mesh& cLocal = *g->CurrentLevel();
    ASSERT_EQ(pSurface->VertexCount(), cLocal.VertexCount());
    for (unsigned int i = 0; i < cLocal.VertexCount(); ++i)
        EXPECT_EQ(pSurface->VertexPosition(i), g->Transformation()->LocalToWorld(cLocal.VertexPosition(i), 1.0f));
    EXPECT_EQ(facesOf(*pSurface), facesOf(cLocal));

    // The result sits in world space as it is: no placement of its own.
    press();
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(result()->Transformation()->Position(), mudbox::Vector());
    EXPECT_EQ(result()->CurrentLevel()->VertexPosition(cLocal.VertexCount()), pSurface->VertexPosition(0));
}

TEST_F(Extract, VerticesAndFacesFollowSceneOrder) {
    // Scene: A (2x1 quads), an unselected object, B (1x1 quad). In A only face 1 is
    // selected; vertex 0 of A is flagged although no selected face uses it.
    mudbox::Geometry* a = mb::AddGeometry(mb::GridMesh(2, 1, 2, 1, mb::Faces::Quads), "A");
    mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 1, mb::Faces::Quads), "Idle");
    mudbox::Geometry* b = mb::AddGeometry(mb::GridMesh(1, 1, 1, 1, mb::Faces::Quads), "B", {0, 5, 0});
    mudbox::Mesh& ma = *a->CurrentLevel();
    mudbox::Mesh& mbb = *b->CurrentLevel();
    mb::SelectFaces(ma, [](unsigned int f) { return f == 1; });
    ma.SetVertexSelected(0, true);
    mb::SelectFaces(mbb, [](unsigned int) { return true; });

    std::vector<unsigned int> aFlaggedA;
    for (unsigned int j = 0; j < ma.VertexCount(); ++j)
        if (ma.IsVertexSelected(j)) aFlaggedA.push_back(j);
    ASSERT_EQ(aFlaggedA.size(), 5u);  // vertex 0 and the four of face 1

    std::unique_ptr<mudbox::Mesh> pSurface = surface();
    ASSERT_TRUE(pSurface);
    ASSERT_EQ(pSurface->VertexCount(), 5u + 4u);
    for (unsigned int k = 0; k < 5; ++k)
        EXPECT_EQ(pSurface->VertexPosition(k), ma.VertexPosition(aFlaggedA[k]));
    for (unsigned int j = 0; j < 4; ++j)
        EXPECT_EQ(pSurface->VertexPosition(5 + j), mbb.VertexPosition(j) + mudbox::Vector(0, 5, 0));

    Faces aExpected(2);
    for (unsigned int c = 0; c < 4; ++c) {
        const unsigned int iOld = ma.FaceVertexIndex(1, c);
        aExpected[0].push_back(int(std::find(aFlaggedA.begin(), aFlaggedA.end(), iOld) - aFlaggedA.begin()));
        aExpected[1].push_back(int(5 + mbb.FaceVertexIndex(0, c)));
    }
    EXPECT_EQ(facesOf(*pSurface), aExpected);
}

TEST_F(Extract, CornerWithoutVertexFlagStillPointsIntoTheMesh) {
    mudbox::Geometry* a = mb::AddGeometry(mb::GridMesh(1, 1, 1, 1, mb::Faces::Triangles), "A", {1, 0, 0});
    mudbox::Geometry* b = mb::AddGeometry(mb::GridMesh(1, 1, 1, 1, mb::Faces::Triangles), "B", {0, 0, 3});
    mudbox::Mesh& ma = *a->CurrentLevel();
    mb::SelectFaces(ma, [](unsigned int f) { return f == 0; });
    mb::SelectFaces(*b->CurrentLevel(), [](unsigned int f) { return f == 0; });
    const unsigned int iDropped = ma.FaceVertexIndex(0, 1);
    ma.SetVertexSelected(iDropped, false);

    std::unique_ptr<mudbox::Mesh> pSurface = surface();
    ASSERT_TRUE(pSurface);
    // Two flagged of A, three of B, then the one taken with its face.
    ASSERT_EQ(pSurface->VertexCount(), 6u);
    EXPECT_EQ(pSurface->FaceVertexIndex(0, 1), 5u);
    EXPECT_EQ(pSurface->VertexPosition(5), a->Transformation()->LocalToWorld(ma.VertexPosition(iDropped), 1.0f));
    press();
    ASSERT_NE(result(), nullptr);
    EXPECT_TRUE(mb::IsClosedAndConsistent(*result()->CurrentLevel()));
}

TEST_F(Extract, EachPressAddsOneUndoableGeometryAndLeavesSourcesAlone) {
    mudbox::Geometry* g = mb::AddGeometry(mb::SphereMesh(1.0f, 4, mb::Faces::Quads), "Sphere");
    selectCap(*g->CurrentLevel(), 0.5f);
    const std::vector<mudbox::Vector> aBefore = positionsOf(*g->CurrentLevel());
    const Faces aFacesBefore = facesOf(*g->CurrentLevel());

    press();
    mudbox::Geometry* pFirst = result();
    press(2.0);
    mudbox::Geometry* pSecond = result();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pFirst, pSecond);
    EXPECT_EQ(scene()->GeometryCount(), 3u);
    EXPECT_EQ(kernel()->UndoCount(), 2);
    EXPECT_EQ(positionsOf(*g->CurrentLevel()), aBefore);
    EXPECT_EQ(facesOf(*g->CurrentLevel()), aFacesBefore);

    // Revert, apply again: the same object comes back, active, pivot at its centre.
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_FALSE(scene()->Contains(pSecond));
    EXPECT_TRUE(scene()->Contains(pFirst));
    ASSERT_TRUE(kernel()->Redo());
    EXPECT_TRUE(scene()->Contains(pSecond));
    EXPECT_EQ(scene()->ActiveGeometry(), pSecond);
    EXPECT_EQ(pSecond->Transformation()->Pivot(), getWorldSpaceCenter(*pSecond));
    EXPECT_EQ(pSecond->Name(), QStringLiteral("ExtractedMesh"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Extract, OnlyTheResultOutlivesThePress) {
    mudbox::Geometry* g = mb::AddGeometry(mb::TorusMesh(2.0f, 0.5f, 12, 8, mb::Faces::Triangles), "Torus");
    selectCap(*g->CurrentLevel(), 0.0f);
    const unsigned int iFirst = nextNodeId();
    press();
    mudbox::Geometry* r = result();
    ASSERT_NE(r, nullptr);
    int iOperations = 0;
    for (mudbox::Node* n : nodesSince(iFirst)) {
        if (n == r || n == r->Transformation() || n == r->CurrentLevel()) continue;
        EXPECT_TRUE(n->IsKindOf(ExtractedGeo::StaticClass())) << "node " << n->ID() << " outlived the press";
        ++iOperations;
    }
    EXPECT_EQ(iOperations, 1);
}

TEST_F(Extract, RefusedMemoryShowsOneBoxAndLeavesNothingBehind) {
    for (mb::Faces eFaces : kinds) {
        kernel()->Reset();
        mudbox::Geometry* g = mb::AddGeometry(mb::SphereMesh(1.0f, 3, eFaces), "Sphere");
        selectCap(*g->CurrentLevel(), 0.0f);
        mudbox::Geometry* pActive = scene()->ActiveGeometry();
        const std::size_t iBase = mudbox::MemoryAccount::InUse();
        int iRefused = 0;
        for (std::size_t iExtra = 0;; iExtra += 48) {
            kernel()->Interface()->ClearMessages();
            const unsigned int iFirst = nextNodeId();
            mudbox::MemoryAccount::SetLimit(std::max<std::size_t>(1, iBase + iExtra));
            press();
            mudbox::MemoryAccount::SetLimit(0);
            if (messages().isEmpty()) break;
            ++iRefused;
            SCOPED_TRACE(iExtra);
            ASSERT_EQ(messages().size(), 1);
            EXPECT_EQ(scene()->GeometryCount(), 1u);
            EXPECT_EQ(scene()->ActiveGeometry(), pActive);
            EXPECT_EQ(kernel()->UndoCount(), 0);
            EXPECT_EQ(mudbox::MemoryAccount::InUse(), iBase);
            ASSERT_TRUE(nodesSince(iFirst).empty());
            ASSERT_LT(iExtra, 1u << 20) << "never succeeded";
        }
        EXPECT_GT(iRefused, 3);
        ASSERT_NE(result(), nullptr);
        EXPECT_TRUE(mb::IsClosedAndConsistent(*result()->CurrentLevel()));
    }
}

TEST_F(Extract, OperationIsRegisteredAndKeepsTheTargetRecord) {
    const mudbox::ClassDesc* pDesc = mudbox::ClassDesc::Find(QStringLiteral("ExtractedGeo"));
    ASSERT_EQ(pDesc, ExtractedGeo::StaticClass());
    EXPECT_EQ(pDesc->DisplayName(), QStringLiteral("ExtractedGeo"));
    EXPECT_EQ(pDesc->Parent(), mudbox::Operation::StaticClass());

    mudbox::Geometry* g = mb::AddGeometry(mb::GridMesh(1, 1, 1, 1, mb::Faces::Quads), "Grid");
    std::unique_ptr<ExtractedGeo> pOp(dynamic_cast<ExtractedGeo*>(pDesc->CreateInstances(1)));
    ASSERT_TRUE(pOp);
    EXPECT_EQ(pOp->state, 0);
    EXPECT_EQ(pOp->InitializeCount(), 1);
    pOp->target = g;
    pOp->state = 2;

    QByteArray aBytes;
    mudbox::Stream cOut(&aBytes, true);
    pOp->Serialize(cOut);
    ASSERT_EQ(aBytes.size(), 8);  // the target's node reference, then the 4-byte state
    std::int32_t iState = 0;
    std::memcpy(&iState, aBytes.constData() + 4, 4);
    EXPECT_EQ(iState, 2);

    ExtractedGeo cRead;
    mudbox::Stream cIn(&aBytes, false);
    cRead.Serialize(cIn);
    EXPECT_EQ(cRead.target, g);
    EXPECT_EQ(cRead.state, 2);

    std::uint32_t iId = 0;
    std::memcpy(&iId, aBytes.constData(), 4);
    EXPECT_EQ(iId, g->ID());

    // A reference to something that is not a geometry reads back as no target.
    QByteArray aLevel;
    mudbox::Stream cLevelOut(&aLevel, true);
    cLevelOut.WriteNodeReference(g->CurrentLevel());
    std::int32_t iOne = 1;
    cLevelOut.Write(&iOne, 4);
    ExtractedGeo cNoTarget;
    cNoTarget.target = g;
    mudbox::Stream cLevelIn(&aLevel, false);
    cNoTarget.Serialize(cLevelIn);
    EXPECT_EQ(cNoTarget.target, nullptr);
    EXPECT_EQ(cNoTarget.state, 1);
}

// A damaged ExtractedGeo record (cut, bad state, a target that is gone, no geometry
// or missing) neither adds nor takes away the geometry.
TEST_F(Extract, DamagedOperationRecordsLeaveTheSceneAlone) {
    mudbox::Geometry* g = mb::MakeGeometry(mb::BoxMesh(mudbox::Vector(1, 1, 1), 1, mb::Faces::Quads),
                                           QStringLiteral("ExtractedMesh"), mudbox::Vector(0, 3, 0));
    expectTargetRecordDamageInert<ExtractedGeo>("ExtractedGeo", g);
}

TEST_F(Extract, OperationWithoutGeometryShowsItsMessage) {
    EXPECT_FALSE(runOperation<ExtractedGeo>([](ExtractedGeo& op) { return op.addToScene(nullptr); }));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("A target geometry must be provided.")});
    EXPECT_EQ(kernel()->UndoCount(), 0);
}

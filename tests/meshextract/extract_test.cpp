// The Extract command against the stand-in host: messages, mesh orders, world space,
// the shell's closedness, refused memory (ExtractedGeo is tested with the template it is
// built on, in tests/common).
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <mudbox/builders.h>

#include "common/messages.h"
#include "common/errorbox.h"
#include "common/meshhelpers.h"
#include "meshextract/extractedgeo.h"
#include "meshextract/meshextract.h"
#include "support/hosttest.h"
#include "support/memorycap.h"

namespace {

namespace mb = mudbox::builders;
using Faces = std::vector<std::vector<int>>;

// Gathers SidesPerFace corner indices for each face, so that whole connectivity can be compared
// with one ==.
Faces facesOf(const mudbox::Mesh& cMesh) {
    Faces a;
    for (unsigned int f = 0; f < cMesh.FaceCount(); ++f) {
        a.emplace_back();
        for (unsigned int c = 0; c < cMesh.SidesPerFace(); ++c) a.back().push_back(int(cMesh.FaceVertexIndex(f, c)));
    }
    return a;
}

// Positions in vertex-index order, for before-and-after comparisons.
std::vector<mudbox::Vector> positionsOf(const mudbox::Mesh& cMesh) {
    std::vector<mudbox::Vector> a;
    for (unsigned int i = 0; i < cMesh.VertexCount(); ++i) a.push_back(cMesh.VertexPosition(i));
    return a;
}

// Plain average of the corners, taken from the level's own positions, not world space.
mudbox::Vector centroid(const mudbox::Mesh& cMesh, unsigned int f) {
    mudbox::Vector c;
    for (unsigned int k = 0; k < cMesh.SidesPerFace(); ++k) c += cMesh.VertexPosition(cMesh.FaceVertexIndex(f, k));
    return c / float(cMesh.SidesPerFace());
}

// The faces of a sphere whose centres lie above the height.
void selectCap(mudbox::Mesh& cMesh, float fAbove) {
    // The height is compared with local centroids, so a sphere placed away from the origin still
    // selects the same faces.
    mb::SelectFaces(cMesh, [&](unsigned int f) { return centroid(cMesh, f).y > fAbove; });
}

// The two face kinds that the per-kind tests loop over.
mb::Faces kinds[] = {mb::Faces::Quads, mb::Faces::Triangles};

// Ids run upwards and are never reused: a node made after pressing tells which ids
// the press used.
unsigned int nextNodeId() { return mudbox::Node().ID(); }

// The nodes made after iFirst that are still alive.
std::vector<mudbox::Node*> nodesSince(unsigned int iFirst) {
    // The range starts at iFirst + 1 and stops before iLast. Both bounds belong to the temporary
    // probe nodes made by nextNodeId, which are already gone.
    std::vector<mudbox::Node*> a;
    for (unsigned int id = iFirst + 1, iLast = nextNodeId(); id < iLast; ++id)
        if (mudbox::Node* n = mudbox::Node::ByID(id)) a.push_back(n);
    return a;
}

}  // namespace

// Fixture that drives the Extract window through its widgets and exposes the result and the
// surface step.
class Extract : public HostTest {
protected:
    void TearDown() override {
        // The window lives in a static. Deleting it before the host's teardown keeps one test's
        // window out of the next test.
        delete MeshExtract::sMeshExtract;
        HostTest::TearDown();
    }

    // showMeshExtract brings up the window, which is then reached through the static.
    static MeshExtract* window() {
        showMeshExtract();
        return MeshExtract::sMeshExtract;
    }
    // Presses Extract as a user would.
    static void press(double fThickness = 1.0) {
        MeshExtract* w = window();
        // Widgets are found by their object names, so these names must match the form.
        w->findChild<QDoubleSpinBox*>(QStringLiteral("dspin_thickness"))->setValue(fThickness);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btn_extract")), Qt::LeftButton);
    }
    static mudbox::Geometry* result() {
        mudbox::Geometry* g = scene()->ActiveGeometry();
        // Returns the active geometry only when it carries the extract result's name. Otherwise it
        // returns null, which tells a press that made nothing apart from one that made a result.
        return g && g->Name() == QString(msg::kExtractResultName) ? g : nullptr;
    }
    // Surface and shell of the current selection, without the window.
    static std::unique_ptr<mudbox::Mesh> surface() { return MeshExtract::duplicateSelectedFaces(); }
};

// In every refused case, exactly one message is shown, and the geometry count, active object, undo
// stack and set of live nodes stay as they were before the press.
TEST_F(Extract, RefusedSelectionsShowTheirMessageAndChangeNothing) {
    struct Case {
        const char* sName;
        std::function<void()> fScene;
        const char* sMessage;
    };
    const Case aCases[] = {
        {"empty scene", [] {}, msg::kNoObjects},
        {"nothing selected",
         [] {
             mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Quads), "Box");
             mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Triangles), "Wedge");
             // An object without any level has nothing to give.
             scene()->AddGeometry(dynamic_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1)), false);
         },
         msg::kSelectFaces},
        {"quads and triangles",
         [] {
             mudbox::Geometry* a = mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Quads), "Box");
             mudbox::Geometry* b = mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Triangles), "Wedge");
             mb::SelectFaces(*a->CurrentLevel(), [](unsigned int f) { return f == 0; });
             mb::SelectFaces(*b->CurrentLevel(), [](unsigned int f) { return f == 3; });
         },
         msg::kMixedFaceTypes},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sName);
        // Each case starts from an empty scene, so objects from the previous case do not count.
        kernel()->Reset();
        c.fScene();
        const unsigned int iGeometries = scene()->GeometryCount();
        mudbox::Geometry* pActive = scene()->ActiveGeometry();
        // The id is taken before pressing, so nodesSince lists every node the press made that is
        // still alive.
        const unsigned int iNext = nextNodeId();
        press();
        EXPECT_EQ(messages(), QStringList{QString::fromLatin1(c.sMessage)});
        EXPECT_EQ(scene()->GeometryCount(), iGeometries);
        EXPECT_EQ(scene()->ActiveGeometry(), pActive);
        EXPECT_EQ(kernel()->UndoCount(), 0);
        EXPECT_TRUE(nodesSince(iNext).empty());
    }
}

// The triangle object has no selected faces, so it raises no mixed-type refusal, and the result
// keeps the quad type.
TEST_F(Extract, UnselectedTriangleObjectDoesNotCountAgainstQuads) {
    mudbox::Geometry* a = mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Quads), "Box");
    mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, mb::Faces::Triangles), "Wedge");
    mb::SelectFaces(*a->CurrentLevel(), [](unsigned int f) { return f < 3; });
    press();
    EXPECT_TRUE(messages().isEmpty());
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(result()->CurrentLevel()->Type(), mudbox::Topology::typeQuadric);
}

// A lone face of each kind, with the exact face list the shell must have in order: the moved copy,
// the unmoved copy reversed, then the walls along the border.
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
    // s scales a packed normal component to a float. A full +y component times s, times the
    // thickness, gives the exact offset the test expects.
    const float s = 1.0f / 32767.0f;
    for (const Case& c : aCases) {
        kernel()->Reset();
        // The single face uses every vertex in list order.
        const std::vector<unsigned int> aFace = c.eFaces == mb::Faces::Quads ? std::vector<unsigned int>{0, 1, 2, 3}
                                                                               : std::vector<unsigned int>{0, 1, 2};
        mudbox::Geometry* g = mb::AddGeometry(mb::MeshFromLists(c.aPositions, {aFace}, c.eFaces), "Patch");
        mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
        press(0.25);
        ASSERT_NE(result(), nullptr);
        const mudbox::Mesh& m = *result()->CurrentLevel();
        EXPECT_EQ(facesOf(m), c.aExpected);
        const std::size_t V = c.aPositions.size();
        // The vertex count doubles: the first V are the moved copies and the next V are the
        // originals.
        ASSERT_EQ(m.VertexCount(), 2 * V);
        // Wound (0, 1, 2) in the xz plane the face looks up: +y moves by a full component.
        for (std::size_t i = 0; i < V; ++i) {
            EXPECT_EQ(m.VertexPosition(unsigned(i)), c.aPositions[i] + mudbox::Vector(0, (32767.0f * s) * 0.25f, 0));
            EXPECT_EQ(m.VertexPosition(unsigned(i + V)), c.aPositions[i]);
        }
        // A positive signed volume together with consistent winding shows that the faces point
        // outwards.
        EXPECT_TRUE(mb::IsClosedAndConsistent(m));
        EXPECT_GT(mb::SignedVolume(m), 0.0);
    }
}

// A closed box has no border edges, so the shell is just two copies of the surface and the face
// count doubles.
TEST_F(Extract, ClosedInputGetsNoWalls) {
    for (mb::Faces eFaces : kinds) {
        kernel()->Reset();
        mudbox::Geometry* g = mb::AddGeometry(mb::BoxMesh({2, 1, 1}, 2, eFaces), "Box");
        mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
        std::unique_ptr<mudbox::Mesh> pSurface = surface();
        ASSERT_TRUE(pSurface);
        // thickenMesh is called on the duplicated surface directly, without the window.
        std::unique_ptr<mudbox::Mesh> pShell = MeshExtract::thickenMesh(pSurface.get(), 0.1f);
        EXPECT_EQ(pShell->FaceCount(), 2 * pSurface->FaceCount());
        EXPECT_TRUE(mb::IsClosedAndConsistent(*pShell));
    }
}

TEST_F(Extract, ShellOfASpherePatchIsClosedAndWoundOutwards) {
    for (mb::Faces eFaces : kinds) {
        kernel()->Reset();
        // The sphere is placed at (1, 2, 3) so that the world transform plays a part.
        mudbox::Geometry* g = mb::AddGeometry(mb::SphereMesh(2.0f, 6, eFaces), "Sphere", {1, 2, 3});
        selectCap(*g->CurrentLevel(), 0.8f);
        press(0.1);
        ASSERT_NE(result(), nullptr);
        const mudbox::Mesh& m = *result()->CurrentLevel();
        // The result keeps the face type of the source level.
        EXPECT_EQ(m.Type(), g->CurrentLevel()->Type());
        EXPECT_TRUE(mb::IsClosedAndConsistent(m));
        EXPECT_TRUE(isGeoClosed(*result()));
        EXPECT_GT(mb::SignedVolume(m), 0.0);
    }
}

// Exact equality relies on the same evaluation order: p plus (n times s) times thickness, per
// component. Reordering the arithmetic would change the rounding and fail EXPECT_EQ.
TEST_F(Extract, MovedCopyFollowsPackedNormalsAndTheOtherStaysExact) {
    const float s = 1.0f / 32767.0f;
    for (mb::Faces eFaces : kinds) {
        kernel()->Reset();
        mudbox::Geometry* g = mb::AddGeometry(mb::SphereMesh(1.5f, 5, eFaces), "Sphere");
        // A height of -0.2 selects more than half of the sphere.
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
    // The grid is placed, rotated and scaled unevenly. With every face selected, each surface
    // vertex must equal LocalToWorld of the matching local vertex, and the face indices must stay
    // unchanged.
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
    // The result's transformation has no offset.
    EXPECT_EQ(result()->Transformation()->Position(), mudbox::Vector());
    // The unmoved copy begins at index VertexCount, so its first vertex equals the surface's first
    // world-space vertex.
    EXPECT_EQ(result()->CurrentLevel()->VertexPosition(cLocal.VertexCount()), pSurface->VertexPosition(0));
}

TEST_F(Extract, VerticesAndFacesFollowSceneOrder) {
    // Scene: A (2x1 quads), an unselected object, B (1x1 quad). In A only face 1 is
    // selected; vertex 0 of A is flagged although no selected face uses it.
    mudbox::Geometry* a = mb::AddGeometry(mb::GridMesh(2, 1, 2, 1, mb::Faces::Quads), "A");
    // This unselected object lies between A and B in the scene and adds no vertices.
    mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 1, mb::Faces::Quads), "Idle");
    mudbox::Geometry* b = mb::AddGeometry(mb::GridMesh(1, 1, 1, 1, mb::Faces::Quads), "B", {0, 5, 0});
    mudbox::Mesh& ma = *a->CurrentLevel();
    mudbox::Mesh& mbb = *b->CurrentLevel();
    mb::SelectFaces(ma, [](unsigned int f) { return f == 1; });
    // A flagged vertex is kept even though no selected face uses it.
    ma.SetVertexSelected(0, true);
    mb::SelectFaces(mbb, [](unsigned int) { return true; });

    // A's flagged vertices in index order, which is the order they take in the surface.
    std::vector<unsigned int> aFlaggedA;
    for (unsigned int j = 0; j < ma.VertexCount(); ++j)
        if (ma.IsVertexSelected(j)) aFlaggedA.push_back(j);
    ASSERT_EQ(aFlaggedA.size(), 5u);  // vertex 0 and the four of face 1

    std::unique_ptr<mudbox::Mesh> pSurface = surface();
    ASSERT_TRUE(pSurface);
    // A's 5 flagged vertices come first, then B's 4.
    ASSERT_EQ(pSurface->VertexCount(), 5u + 4u);
    for (unsigned int k = 0; k < 5; ++k)
        EXPECT_EQ(pSurface->VertexPosition(k), ma.VertexPosition(aFlaggedA[k]));
    for (unsigned int j = 0; j < 4; ++j)
        EXPECT_EQ(pSurface->VertexPosition(5 + j), mbb.VertexPosition(j) + mudbox::Vector(0, 5, 0));

    // A's face is remapped to each corner's place in the flagged list. B's corners are offset by
    // the 5 vertices A contributed.
    Faces aExpected(2);
    for (unsigned int c = 0; c < 4; ++c) {
        const unsigned int iOld = ma.FaceVertexIndex(1, c);
        aExpected[0].push_back(int(std::find(aFlaggedA.begin(), aFlaggedA.end(), iOld) - aFlaggedA.begin()));
        aExpected[1].push_back(int(5 + mbb.FaceVertexIndex(0, c)));
    }
    EXPECT_EQ(facesOf(*pSurface), aExpected);
}

// A selected face whose corner has lost its vertex flag must still get a valid vertex, added after
// every flagged one.
TEST_F(Extract, CornerWithoutVertexFlagStillPointsIntoTheMesh) {
    mudbox::Geometry* a = mb::AddGeometry(mb::GridMesh(1, 1, 1, 1, mb::Faces::Triangles), "A", {1, 0, 0});
    mudbox::Geometry* b = mb::AddGeometry(mb::GridMesh(1, 1, 1, 1, mb::Faces::Triangles), "B", {0, 0, 3});
    mudbox::Mesh& ma = *a->CurrentLevel();
    mb::SelectFaces(ma, [](unsigned int f) { return f == 0; });
    mb::SelectFaces(*b->CurrentLevel(), [](unsigned int f) { return f == 0; });
    // Corner 1 of A's selected face loses its vertex flag.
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

// Two presses make two separate geometries and two undo steps. The source level's positions and
// faces stay untouched.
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
    // Undo removes only the latest result.
    EXPECT_FALSE(scene()->Contains(pSecond));
    EXPECT_TRUE(scene()->Contains(pFirst));
    ASSERT_TRUE(kernel()->Redo());
    EXPECT_TRUE(scene()->Contains(pSecond));
    EXPECT_EQ(scene()->ActiveGeometry(), pSecond);
    // After redo, the pivot sits at the world-space centre of the result.
    EXPECT_EQ(pSecond->Transformation()->Pivot(), getWorldSpaceCenter(*pSecond));
    EXPECT_EQ(pSecond->Name(), QString(msg::kExtractResultName));
    EXPECT_TRUE(messages().isEmpty());
}

// Apart from the result geometry, its transformation and its level, the press may leave alive
// exactly one node, and it must be an ExtractedGeo.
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

// The memory limit is raised in 48-byte steps above what is in use until a press succeeds. Every
// refused step must show one message and leave memory, scene, undo and nodes as they were.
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
            // The max keeps the limit at least 1, because 0 is the value used on the next line to
            // lift the cap.
            mudbox::MemoryAccount::SetLimit(std::max<std::size_t>(1, iBase + iExtra));
            press();
            mudbox::MemoryAccount::SetLimit(0);
            // The first press without a message is the success. The loop ends, and the result is
            // checked after it.
            if (messages().isEmpty()) break;
            ++iRefused;
            SCOPED_TRACE(iExtra);
            ASSERT_EQ(messages().size(), 1);
            EXPECT_EQ(scene()->GeometryCount(), 1u);
            EXPECT_EQ(scene()->ActiveGeometry(), pActive);
            EXPECT_EQ(kernel()->UndoCount(), 0);
            // The refused attempt must release every byte it took.
            EXPECT_EQ(mudbox::MemoryAccount::InUse(), iBase);
            ASSERT_TRUE(nodesSince(iFirst).empty());
            // Extra memory is capped at 1 MiB so that a press that never succeeds cannot loop
            // forever.
            ASSERT_LT(iExtra, 1u << 20) << "never succeeded";
        }
        // More than three refused steps are required before the success.
        EXPECT_GT(iRefused, 3);
        ASSERT_NE(result(), nullptr);
        EXPECT_TRUE(mb::IsClosedAndConsistent(*result()->CurrentLevel()));
    }
}

namespace {

// A closed, consistently wound 2-manifold: every directed edge once, run back by
// exactly one other face (the host's neighbour across it), and the faces at each
// vertex one single ring. A quad's collapsed side (a triangle held as a quad) is no
// edge.
bool isClosedManifold(const mudbox::Mesh& m) {
    // Sides with the same vertex at both ends are dropped first, so a quad with a repeated
    // neighbouring corner is checked as a triangle. A face left with fewer than three corners
    // fails.
    const unsigned int s = m.SidesPerFace();
    // Packs the directed edge (a, b) into one 64-bit key, with a in the high half.
    auto key = [](unsigned int a, unsigned int b) { return (static_cast<unsigned long long>(a) << 32) | b; };
    std::unordered_map<unsigned long long, std::vector<unsigned int>> aRunBy;  // directed edge -> faces
    std::vector<std::vector<std::pair<unsigned int, unsigned int>>> aAround(m.VertexCount());  // (prev, next)
    std::vector<std::vector<unsigned int>> aPolygons(m.FaceCount());
    for (unsigned int f = 0; f < m.FaceCount(); ++f) {
        for (unsigned int c = 0; c < s; ++c)
            if (m.FaceVertexIndex(f, c) != m.FaceVertexIndex(f, (c + 1) % s)) aPolygons[f].push_back(m.FaceVertexIndex(f, c));
        const std::vector<unsigned int>& p = aPolygons[f];
        if (p.size() < 3) return false;
        for (std::size_t c = 0; c < p.size(); ++c) {
            aRunBy[key(p[c], p[(c + 1) % p.size()])].push_back(f);
            // For each vertex, records the previous and next corner of every face around it, for
            // the ring walk below.
            aAround[p[c]].emplace_back(p[(c + p.size() - 1) % p.size()], p[(c + 1) % p.size()]);
        }
    }
    // Each directed side must be run exactly once, its reverse exactly once, and the host's
    // adjacency for that side must name the face that runs the reverse.
    for (unsigned int f = 0; f < m.FaceCount(); ++f)
        for (unsigned int k = 0; k < s; ++k) {
            const unsigned int a = m.FaceVertexIndex(f, k), b = m.FaceVertexIndex(f, (k + 1) % s);
            if (a == b) continue;
            if (aRunBy[key(a, b)].size() != 1) return false;
            const std::vector<unsigned int>& aBack = aRunBy[key(b, a)];
            if (aBack.size() != 1) return false;
            const int n = s == 4 ? m.QuadAdjacency(f, k) : m.TriangleAdjacency(f, k);
            if (n != static_cast<int>(aBack[0])) return false;
        }
    // Starting from the first corner, each step moves to the corner whose previous vertex is this
    // corner's next. Coming back to the start after visiting every corner means one single fan. A
    // dead end means an open edge, and returning early means several fans pinched at the vertex.
    for (const auto& aCorners : aAround) {
        if (aCorners.empty()) continue;
        // Walk the ring: the face after a corner is the one whose side comes back from
        // the corner's next vertex.
        std::size_t i = 0, iSteps = 0;
        do {
            const unsigned int iNext = aCorners[i].second;
            const auto it = std::find_if(aCorners.begin(), aCorners.end(),
                                         [&](const std::pair<unsigned int, unsigned int>& c) { return c.first == iNext; });
            if (it == aCorners.end()) return false;
            i = std::size_t(it - aCorners.begin());
            ++iSteps;
        } while (i != 0 && iSteps <= aCorners.size());
        if (iSteps != aCorners.size()) return false;
    }
    return true;
}

// Every coordinate of every vertex must be finite.
bool allFinite(const mudbox::Mesh& m) {
    for (unsigned int i = 0; i < m.VertexCount(); ++i)
        if (!std::isfinite(m.VertexPosition(i).x) || !std::isfinite(m.VertexPosition(i).y) ||
            !std::isfinite(m.VertexPosition(i).z))
            return false;
    return true;
}

// The cells of the +y side of a 2 x 2 box, found by their centres.
std::vector<unsigned int> topCells(const mudbox::Mesh& m) {
    // Top cells have centroids at y = 0.5. Side cells sit no higher than 0.25 for quads and about
    // 0.33 for triangles, so 0.49 separates them.
    std::vector<unsigned int> a;
    for (unsigned int f = 0; f < m.FaceCount(); ++f)
        if (centroid(m, f).y > 0.49f) a.push_back(f);
    return a;
}

}  // namespace

// Only the second box is spoiled. The first box's selection would extract fine, yet the whole
// press must be refused.
TEST_F(Extract, BadFacesOrPositionsShowOneBoxAndChangeNothing) {
    const float fNaN = std::numeric_limits<float>::quiet_NaN(), fInf = std::numeric_limits<float>::infinity();
    const char* const sOutside = msg::kCornerOutside;
    const char* const sInvalid = msg::kFacesNotFinite;
    struct Case {
        const char* sName;
        mb::Faces eFaces;
        std::function<void(mudbox::Geometry&)> fSpoil;
        const char* sMessage;
    };
    const Case aCases[] = {
        {"corner just past the vertices", mb::Faces::Quads,
         [](mudbox::Geometry& g) { g.CurrentLevel()->SetFaceVertexIndex(1, 2, 27); }, sOutside},
        {"corner far outside", mb::Faces::Quads,
         [](mudbox::Geometry& g) { g.CurrentLevel()->SetFaceVertexIndex(1, 2, 1000000); }, sOutside},
        {"corner at the last unsigned index", mb::Faces::Triangles,
         [](mudbox::Geometry& g) { g.CurrentLevel()->SetFaceVertexIndex(1, 0, 0xffffffffu); }, sOutside},
        {"corner at the vertex count", mb::Faces::Triangles,
         [](mudbox::Geometry& g) { g.CurrentLevel()->SetFaceVertexIndex(1, 1, g.CurrentLevel()->VertexCount()); },
         sOutside},
        {"NaN vertex", mb::Faces::Quads,
         [=](mudbox::Geometry& g) {
             mudbox::Mesh& m = *g.CurrentLevel();
             // The spoiled vertex is a corner of face 1, which is selected, so it reaches the
             // check.
             m.SetVertexPosition(m.FaceVertexIndex(1, 0), {0, fNaN, 0});
         },
         sInvalid},
        {"infinite vertex", mb::Faces::Triangles,
         [=](mudbox::Geometry& g) {
             mudbox::Mesh& m = *g.CurrentLevel();
             m.SetVertexPosition(m.FaceVertexIndex(1, 2), {fInf, 0, 0});
         },
         sInvalid},
        {"NaN position", mb::Faces::Quads, [=](mudbox::Geometry& g) { g.Transformation()->SetPosition({fNaN, 0, 0}); },
         sInvalid},
        {"infinite scale", mb::Faces::Triangles,
         [=](mudbox::Geometry& g) { g.Transformation()->SetScale({1, fInf, 1}); }, sInvalid},
        {"NaN rotation", mb::Faces::Quads, [=](mudbox::Geometry& g) { g.Transformation()->SetRotation({0, fNaN, 0}); },
         sInvalid},
        {"finite placement past the float range", mb::Faces::Quads,
         [](mudbox::Geometry& g) {
             // Scale and position are each finite, but applying them gives coordinates beyond the
             // float maximum.
             g.Transformation()->SetScale({3e38f, 3e38f, 3e38f});
             g.Transformation()->SetPosition({3e38f, 3e38f, 3e38f});
         },
         sInvalid},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sName);
        kernel()->Reset();
        // A box of 26 vertices (2 x 2 cells a side) with face 1 selected, and a second
        // object whose selection alone would extract fine.
        mudbox::Geometry* pGood = mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, c.eFaces), "Good");
        mb::SelectFaces(*pGood->CurrentLevel(), [](unsigned int f) { return f < 3; });
        mudbox::Geometry* g = mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, c.eFaces), "Box");
        // 26 = 8 corners + 12 edge midpoints + 6 side centres of a box split 2 x 2 on every side.
        ASSERT_EQ(g->CurrentLevel()->VertexCount(), 26u);
        mb::SelectFaces(*g->CurrentLevel(), [](unsigned int f) { return f == 1; });
        c.fSpoil(*g);
        const unsigned int iNext = nextNodeId();
        const std::vector<mudbox::Vector> aBefore = positionsOf(*g->CurrentLevel());
        const Faces aFacesBefore = facesOf(*g->CurrentLevel());
        mudbox::Geometry* pActive = scene()->ActiveGeometry();
        press();
        EXPECT_EQ(messages(), QStringList{QString::fromLatin1(c.sMessage)});
        EXPECT_EQ(scene()->GeometryCount(), 2u);
        EXPECT_EQ(scene()->ActiveGeometry(), pActive);
        EXPECT_EQ(kernel()->UndoCount(), 0);
        EXPECT_EQ(kernel()->RedoCount(), 0);
        EXPECT_TRUE(nodesSince(iNext).empty());
        EXPECT_EQ(facesOf(*g->CurrentLevel()), aFacesBefore);
        // Only the size is compared, because NaN positions never compare equal to themselves.
        EXPECT_EQ(positionsOf(*g->CurrentLevel()).size(), aBefore.size());
    }
}

TEST_F(Extract, ShellThatWouldLeaveTheFloatRangeIsRefused) {
    mudbox::Geometry* g = mb::AddGeometry(mb::GridMesh(1, 1, 1, 1, mb::Faces::Quads), "Grid");
    mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
    std::unique_ptr<mudbox::Mesh> pSurface = surface();
    ASSERT_TRUE(pSurface);
    // 3e38f * 3 overflows to infinity in float, so all three thicknesses are out of range.
    for (float fThickness : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 3e38f * 3}) {
        kernel()->Interface()->ClearMessages();
        EXPECT_EQ(MeshExtract::thickenMesh(pSurface.get(), fThickness), nullptr);
        EXPECT_EQ(messages(), QStringList{QString(msg::kShellOutOfRange)});
    }
    // Coordinates at the edge of the float range with the thickest shell the window
    // allows stay finite.
    for (unsigned int i = 0; i < pSurface->VertexCount(); ++i)
        pSurface->SetVertexPosition(i, pSurface->VertexPosition(i) + mudbox::Vector(0, std::numeric_limits<float>::max(), 0));
    kernel()->Interface()->ClearMessages();
    // FLT_MAX plus 100 rounds back to FLT_MAX, so a correct shell stays finite here.
    std::unique_ptr<mudbox::Mesh> pShell = MeshExtract::thickenMesh(pSurface.get(), 100.0f);
    ASSERT_TRUE(pShell);
    EXPECT_TRUE(allFinite(*pShell));
    EXPECT_TRUE(messages().isEmpty());
}

// Two top cells meeting only at the side's centre. For quads, two cells of four vertices share
// one: 7 flagged. For triangles, the same two cells are split into four triangles with the same 7
// vertices. The second fan at the centre gets one extra vertex, at index 7.
TEST_F(Extract, FacesMeetingAtAVertexGiveOneVertexPerFan) {
    for (mb::Faces eFaces : kinds) {
        SCOPED_TRACE(eFaces == mb::Faces::Quads ? "quads" : "triangles");
        kernel()->Reset();
        mudbox::Geometry* g = mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 2, eFaces), "Box");
        mudbox::Mesh& m = *g->CurrentLevel();
        const std::vector<unsigned int> aTop = topCells(m);
        ASSERT_EQ(aTop.size(), eFaces == mb::Faces::Quads ? 4u : 8u);
        // Two diagonal cells: those whose centres lie in the (-x, -z) and (+x, +z) quarters.
        mb::SelectFaces(m, [&](unsigned int f) {
            if (std::find(aTop.begin(), aTop.end(), f) == aTop.end()) return false;
            const mudbox::Vector c = centroid(m, f);
            return (c.x < 0) == (c.z < 0);
        });
        std::unique_ptr<mudbox::Mesh> pSurface = surface();
        ASSERT_TRUE(pSurface);
        // Both cells keep their own corner at the centre of the side.
        const unsigned int iFlagged = 7;
        ASSERT_EQ(pSurface->VertexCount(), iFlagged + 1);
        EXPECT_EQ(pSurface->VertexPosition(iFlagged), mudbox::Vector(0, 0.5f, 0));

        press();
        ASSERT_NE(result(), nullptr);
        const mudbox::Mesh& r = *result()->CurrentLevel();
        EXPECT_TRUE(isClosedManifold(r));
        EXPECT_GT(mb::SignedVolume(r), 0.0);
        EXPECT_TRUE(messages().isEmpty());
    }
}

// Every case has an edge run by more than two faces, or by neighbours in the same direction.
// Extraction must still give a closed manifold shell and show no message.
TEST_F(Extract, EdgesOfMoreThanTwoFacesOrRunTheSameWayAreCutApart) {
    // A square fan around vertex 0 in the xz plane, and what is added to it.
    const std::vector<mudbox::Vector> aPositions = {{0, 0, 0},  {1, 0, 0}, {1, 0, 1},  {0, 0, 1},  {-1, 0, 1},
                                                    {-1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, -1}, {1, 0, -1}};
    struct Case {
        const char* sName;
        mb::Faces eFaces;
        std::vector<std::vector<unsigned int>> aFaces;
    };
    const Case aCases[] = {
        {"fin on an inner edge", mb::Faces::Quads, {{0, 3, 2, 1}, {0, 1, 7, 6}, {0, 5, 4, 3}, {0, 9, 8, 5}}},
        {"three faces on one edge", mb::Faces::Quads, {{0, 3, 2, 1}, {0, 1, 7, 6}, {1, 0, 8, 9}}},
        {"neighbour wound the other way", mb::Faces::Quads, {{0, 3, 2, 1}, {0, 3, 4, 5}}},
        {"face twice", mb::Faces::Quads, {{0, 3, 2, 1}, {0, 3, 2, 1}, {0, 5, 4, 3}}},
        {"triangle fin", mb::Faces::Triangles, {{0, 3, 1}, {3, 2, 1}, {0, 1, 6}, {1, 0, 9}}},
        {"triangles wound against each other", mb::Faces::Triangles, {{0, 3, 1}, {3, 1, 2}}},
        {"bow tie of triangles", mb::Faces::Triangles, {{0, 3, 2}, {0, 8, 9}}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sName);
        kernel()->Reset();
        mudbox::Geometry* g = mb::AddGeometry(mb::MeshFromLists(aPositions, c.aFaces, c.eFaces), "Odd");
        // Every face is selected, so the whole odd mesh goes into the shell.
        mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
        press(0.1);
        ASSERT_NE(result(), nullptr);
        EXPECT_TRUE(isClosedManifold(*result()->CurrentLevel()));
        EXPECT_TRUE(messages().isEmpty());
    }
}

TEST_F(Extract, RandomSelectionsOfClosedMeshesGiveClosedManifoldShells) {
    // A fixed seed keeps the random runs repeatable.
    std::mt19937 cRandom(20261214);
    struct Source {
        const char* sName;
        std::function<mudbox::SubdivisionLevel*()> fMake;
    };
    const Source aSources[] = {
        {"quad sphere", [] { return mb::SphereMesh(1.0f, 5, mb::Faces::Quads); }},
        {"triangle sphere", [] { return mb::SphereMesh(1.0f, 4, mb::Faces::Triangles); }},
        {"quad torus", [] { return mb::TorusMesh(2.0f, 0.6f, 10, 6, mb::Faces::Quads); }},
        {"triangle torus", [] { return mb::TorusMesh(2.0f, 0.6f, 8, 5, mb::Faces::Triangles); }},
    };
    int iPinched = 0;
    for (const Source& s : aSources) {
        kernel()->Reset();
        mudbox::Geometry* g = mb::AddGeometry(s.fMake(), s.sName, {0.5f, -1, 2});
        mudbox::Mesh& m = *g->CurrentLevel();
        for (int iRun = 0; iRun < 60; ++iRun) {
            SCOPED_TRACE(std::string(s.sName) + " run " + std::to_string(iRun));
            // Each run picks its own share of faces, between 5 and 95 percent.
            const double fShare = std::uniform_real_distribution<double>(0.05, 0.95)(cRandom);
            std::vector<bool> aPick(m.FaceCount());
            bool bAny = false;
            for (unsigned int f = 0; f < m.FaceCount(); ++f) bAny |= aPick[f] = std::bernoulli_distribution(fShare)(cRandom);
            // Guarantees at least one selected face when the draw picked none.
            if (!bAny) aPick[0] = true;
            // The previous run's selection is cleared first, because the same level is reused.
            mb::ClearFaceSelection(m);
            mb::SelectFaces(m, [&](unsigned int f) { return aPick[f]; });

            std::unique_ptr<mudbox::Mesh> pSurface = surface();
            ASSERT_TRUE(pSurface);
            unsigned int iFlagged = 0;
            for (unsigned int i = 0; i < m.VertexCount(); ++i) iFlagged += m.IsVertexSelected(i);
            // Counts runs where the surface has more vertices than were flagged, meaning some
            // vertex was split where selected faces meet only at a point.
            iPinched += pSurface->VertexCount() > iFlagged;
            std::unique_ptr<mudbox::Mesh> pShell = MeshExtract::thickenMesh(pSurface.get(), 0.05f);
            ASSERT_TRUE(pShell);
            EXPECT_TRUE(isClosedManifold(*pShell));
            EXPECT_TRUE(allFinite(*pShell));
            EXPECT_GT(mb::SignedVolume(*pShell), 0.0);
        }
    }
    EXPECT_TRUE(messages().isEmpty());
    // The selections do meet at single vertices now and then.
    EXPECT_GT(iPinched, 10);
}

// The work is weighed before it starts: a selection whose shell would not fit the
// memory left gets the memory message, not a failure half-way. Run in a child whose
// address space is capped, so that the other tests keep theirs.
TEST_F(Extract, SelectionTooLargeForTheMemoryLeftIsRefusedBeforeAnyWork) {
    // Sanitized builds are skipped, since their own reservations would hit the address-space cap.
    if (kSanitizedBuild) GTEST_SKIP() << "sanitizers reserve address space of their own";
    // The threadsafe style re-executes the test binary for the child, so the child starts in a
    // fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 250 000 quads: well over 100 MB of surface and shell.
    mudbox::Geometry* g = mb::AddGeometry(mb::GridMesh(10, 10, 500, 500, mb::Faces::Quads), "Grid");
    mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
    auto capped = [this] {
        // The 48 MiB cap applies only inside the child process.
        capAddressSpace(std::size_t(48) << 20);
        // The child passes when surface() returns null, the only message is the memory one, no
        // geometry was added and nothing can be undone.
        const bool bRefused = !surface() && messages() == QStringList{getMemoryMessage()} &&
                              scene()->GeometryCount() == 1 && kernel()->UndoCount() == 0;
        std::fprintf(stderr, "%s\n", bRefused ? "refused" : "built");
        // _Exit ends the child without destructors or teardown. The parent matches the word
        // written to stderr, so "built" fails the test.
        std::_Exit(0);
    };
    EXPECT_EXIT(capped(), ::testing::ExitedWithCode(0), "refused");
}

// Faces thrown together at random over a few vertices meet along edges of any number
// of faces, run either way: the shell still comes out closed and manifold.
TEST_F(Extract, RandomFaceSoupsGiveClosedManifoldShells) {
    // A fixed seed keeps the soups repeatable.
    std::mt19937 cRandom(1214);
    for (mb::Faces eFaces : kinds) {
        const unsigned int iSides = eFaces == mb::Faces::Quads ? 4 : 3;
        for (int iRun = 0; iRun < 150; ++iRun) {
            SCOPED_TRACE(std::to_string(iSides) + " sides, run " + std::to_string(iRun));
            kernel()->Reset();
            // At least one vertex more than a face has sides, so faces can differ; at most 9
            // vertices.
            const unsigned int iVertices = std::uniform_int_distribution<unsigned int>(iSides + 1, 9)(cRandom);
            std::vector<mudbox::Vector> aPositions;
            std::uniform_real_distribution<float> cCoordinate(-1.0f, 1.0f);
            for (unsigned int i = 0; i < iVertices; ++i)
                aPositions.emplace_back(cCoordinate(cRandom), cCoordinate(cRandom), cCoordinate(cRandom));
            // Each soup has between 2 and 12 faces.
            std::vector<std::vector<unsigned int>> aFaces(std::uniform_int_distribution<int>(2, 12)(cRandom));
            for (std::vector<unsigned int>& f : aFaces) {
                std::vector<unsigned int> aAll(iVertices);
                std::iota(aAll.begin(), aAll.end(), 0u);
                // Shuffling and taking the first iSides entries gives distinct corners within each
                // face.
                std::shuffle(aAll.begin(), aAll.end(), cRandom);
                f.assign(aAll.begin(), aAll.begin() + iSides);
            }
            mudbox::Geometry* g = mb::AddGeometry(mb::MeshFromLists(aPositions, aFaces, eFaces), "Soup");
            mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
            std::unique_ptr<mudbox::Mesh> pSurface = surface();
            ASSERT_TRUE(pSurface);
            std::unique_ptr<mudbox::Mesh> pShell = MeshExtract::thickenMesh(pSurface.get(), 0.1f);
            ASSERT_TRUE(pShell);
            EXPECT_TRUE(isClosedManifold(*pShell));
            EXPECT_TRUE(messages().isEmpty());
        }
    }
}

// Faces whose shell would be flat: all on one point, back to back, scaled to nothing,
// or with fewer than three distinct corners each. One box; nothing made, nothing to undo.
TEST_F(Extract, SelectionsWithoutAreaShowOneBoxAndChangeNothing) {
    const std::vector<mudbox::Vector> aTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    struct Case {
        const char* sName;
        std::function<mudbox::Geometry*()> fMake;
    };
    // A 4 x 4 grid of the given face kind, used by the first two cases.
    auto grid = [](mb::Faces eFaces) { return mb::AddGeometry(mb::GridMesh(4, 4, 4, 3, eFaces), "Grid"); };
    const Case aCases[] = {
        {"grid on one point",
         [&] {
             mudbox::Geometry* g = grid(mb::Faces::Triangles);
             for (unsigned int i = 0; i < g->CurrentLevel()->VertexCount(); ++i)
                 g->CurrentLevel()->SetVertexPosition(i, {1, 2, 3});
             return g;
         }},
        {"grid scaled to nothing",
         [&] {
             mudbox::Geometry* g = grid(mb::Faces::Quads);
             g->Transformation()->SetScale({0, 0, 0});
             return g;
         }},
        {"pillow of two triangles",
         [&] { return mb::AddGeometry(mb::MeshFromLists(aTriangle, {{0, 1, 2}, {0, 2, 1}}, mb::Faces::Triangles), "P"); }},
        {"pillow of two quads",
         [&] {
             return mb::AddGeometry(
                 mb::MeshFromLists({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 3, 2, 1}, {0, 1, 2, 3}},
                                   mb::Faces::Quads),
                 "P");
         }},
        {"every face two corners",
         [&] {
             // Both quads have only two distinct corners, so no face has area.
             return mb::AddGeometry(mb::MeshFromLists(aTriangle, {{0, 1, 1, 0}, {2, 2, 2, 1}}, mb::Faces::Quads), "D");
         }},
        {"every triangle a repeated corner",
         [&] { return mb::AddGeometry(mb::MeshFromLists(aTriangle, {{0, 1, 1}, {2, 2, 0}}, mb::Faces::Triangles), "D"); }},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sName);
        kernel()->Reset();
        mudbox::Geometry* g = c.fMake();
        mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
        const unsigned int iNext = nextNodeId();
        press();
        EXPECT_EQ(messages(), QStringList{QString(msg::kNoArea)});
        EXPECT_EQ(scene()->GeometryCount(), 1u);
        EXPECT_EQ(kernel()->UndoCount(), 0);
        EXPECT_TRUE(nodesSince(iNext).empty());
    }
}

// A quad with one corner repeated is the host's triangle: it is extracted as one, and
// the shell stays closed. A face left with two corners is left out.
TEST_F(Extract, RepeatedCornersAreMerged) {
    struct Case {
        const char* sName;
        mb::Faces eFaces;
        unsigned int iFace;
        std::vector<unsigned int> aCorners;
        unsigned int iSurfaceFaces;
    };
    // 3 x 3 grids: 16 vertices; quads (9 faces) or triangles (18).
    const Case aCases[] = {
        {"quad (4, 7, 5, 5)", mb::Faces::Quads, 4, {4, 7, 5, 5}, 9},
        {"quad repeated apart", mb::Faces::Quads, 4, {5, 9, 5, 10}, 9},
        {"quad of two corners", mb::Faces::Quads, 4, {5, 9, 5, 9}, 8},
        {"triangle (3, 4, 4)", mb::Faces::Triangles, 7, {3, 4, 4}, 17},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sName);
        kernel()->Reset();
        mudbox::Geometry* g = mb::AddGeometry(mb::GridMesh(3, 3, 3, 3, c.eFaces), "Grid");
        mudbox::Mesh& m = *g->CurrentLevel();
        for (unsigned int k = 0; k < c.aCorners.size(); ++k) m.SetFaceVertexIndex(c.iFace, k, c.aCorners[k]);
        // Rebuilds the level's adjacency after its corners were edited.
        m.RecalculateAdjacency();
        mb::SelectFaces(m, [](unsigned int) { return true; });
        std::unique_ptr<mudbox::Mesh> pSurface = surface();
        ASSERT_TRUE(pSurface);
        // A quad with one repeated corner is kept as a triangle (9 faces stay). A quad or triangle
        // left with two distinct corners is dropped: 9 becomes 8, and 18 becomes 17.
        EXPECT_EQ(pSurface->FaceCount(), c.iSurfaceFaces);
        press(0.1);
        ASSERT_NE(result(), nullptr);
        EXPECT_TRUE(isClosedManifold(*result()->CurrentLevel()));
        EXPECT_GT(mb::SignedVolume(*result()->CurrentLevel()), 0.0);
        EXPECT_TRUE(messages().isEmpty());
    }
}

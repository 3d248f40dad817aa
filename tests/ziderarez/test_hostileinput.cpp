// Objects the voxel commands must refuse before any work: faces that point outside
// their mesh, positions that are not finite, places beyond the level sets' index range.
// Every command ends in one error box and an unchanged scene. Objects without faces are
// no fault: they are the empty set.
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <cmath>
#include <functional>
#include <limits>

#include "common/messages.h"
#include "support/scenestate.h"
#include "windowfixture.h"

using mudbox::Geometry;
using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const QString kCorners = QString(msg::kObjectCornerOutside);
const QString kNonFinite = QString(msg::kObjectNotFinite);
const QString kRange = QString(msg::kObjectOutOfRange);
const QString kNoTarget = QString(msg::kNoTargetGeometry);
const QString kNoMesh = QString(msg::kNoMeshProduced);

// A closed 4 x 4 x 4 box of the face kind.
builders::Faces faceKind(bool bTriangles) { return bTriangles ? builders::Faces::Triangles : builders::Faces::Quads; }
Geometry* box(bool bTriangles = false, const Vector& vAt = Vector()) {
    return builders::AddGeometry(builders::BoxMesh(Vector(4, 4, 4), 2, faceKind(bTriangles)), "Bad", vAt);
}

// The box with every corner on vertex 0 pointed at vertex 1000000 instead. The host's
// neighbour search numbers such indices on from the vertex count, so the box still
// counts as closed.
Geometry* boxPointingOutside(bool bTriangles) {
    Geometry* g = box(bTriangles);
    mudbox::Mesh& m = *g->CurrentLevel();
    for (unsigned int f = 0; f < m.FaceCount(); ++f)
        for (unsigned int c = 0; c < m.SidesPerFace(); ++c)
            if (m.FaceVertexIndex(f, c) == 0) m.SetFaceVertexIndex(f, c, 1000000);
    m.RecalculateAdjacency();
    return g;
}

Geometry* boxWithVertex(const Vector& v) {
    Geometry* g = box();
    g->CurrentLevel()->SetVertexPosition(3, v);
    return g;
}

struct Fault {
    const char* sCase;
    std::function<Geometry*()> fMake;
    QString sMessage;
};

std::vector<Fault> faults() {
    return {
        {"quad corners outside", [] { return boxPointingOutside(false); }, kCorners},
        {"triangle corners outside", [] { return boxPointingOutside(true); }, kCorners},
        {"NaN vertex", [] { return boxWithVertex(Vector(2, kNaN, 2)); }, kNonFinite},
        {"infinite vertex", [] { return boxWithVertex(Vector(-kInf, 2, 2)); }, kNonFinite},
        {"NaN placement",
         [] {
             Geometry* g = box();
             g->Transformation()->SetPosition(Vector(0, kNaN, 0));
             return g;
         },
         kNonFinite},
        {"beyond the index range", [] { return box(false, Vector(1e10f, 0, 0)); }, kRange},
        // Finite in local space and placement, but past the float range in world space.
        {"beyond the floats",
         [] {
             Geometry* g = box(true, Vector(2e38f, 0, 0));
             g->Transformation()->SetScale(Vector(1e38f, 1, 1));
             return g;
         },
         kRange},
    };
}

// Objects that enclose nothing: vertices without faces, and no mesh at all.
std::vector<std::pair<const char*, std::function<Geometry*()>>> emptyObjects() {
    return {
        {"no faces",
         [] {
             return builders::AddGeometry(builders::MeshFromLists({Vector(), Vector(1, 0, 0)}, {}, builders::Faces::Quads),
                                          "Empty");
         }},
        {"no level",
         [] {
             Geometry* g = dynamic_cast<Geometry*>(Geometry::CreateInstances(1));
             g->SetName("Empty");
             mudbox::TheKernel()->Scene()->AddGeometry(g);
             return g;
         }},
    };
}

// The id the next host object gets (ids are handed out in order and never reused).
unsigned int nextNodeId() {
    const mudbox::Node cProbe;
    return cProbe.ID() + 1;
}

class HostileInputTest : public ZideWindowTest {
protected:
    void SetUp() override {
        ZideWindowTest::SetUp();
        child<QSpinBox>("spin_density")->setValue(1);  // voxel size 4
        child<QCheckBox>("chk_replace")->setChecked(true);
    }
    static Geometry* good() {
        return builders::AddGeometry(builders::SphereMesh(5, 8, builders::Faces::Quads), "Good", Vector(1, 0, 0));
    }
};

// Each command on each faulty object: the fault's own message, nothing else shown, and
// the scene, the history and the chosen objects as they were.
TEST_F(HostileInputTest, EveryCommandRefusesEveryFaultAndChangesNothing) {
    const struct {
        const char* sCommand;
        std::function<void(Geometry*)> fSetUp;
        const char* sButton;
    } aCommands[] = {
        {"ZoraZore", [](Geometry* pBad) { scene()->SetActiveGeometry(pBad); }, "btn_zorazore"},
        {"ZaroDuv",
         [](Geometry* pBad) {
             scene()->SetActiveGeometry(pBad);
             builders::AddViewCurve({Vector(-1, -1, 0), Vector(9, -1, 0), Vector(9, 9, 0), Vector(-1, 9, 0)}, true);
         },
         "btn_zaroduv"},
        {"VozeZori, faulty A", [this](Geometry* pBad) { choose(pBad, good()); }, "btn_bool_union"},
        {"VozeZori, faulty B",
         [this](Geometry* pBad) { choose(good(), pBad); },
         "btn_bool_difference"},
    };
    for (const auto& c : aCommands) {
        for (const Fault& f : faults()) {
            SCOPED_TRACE(std::string(c.sCommand) + ", " + f.sCase);
            kernel()->Reset();
            c.fSetUp(f.fMake());
            ASSERT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
            const SceneState before = SceneState::now();
            const QString sLabels = labels();
            const unsigned int iFirstId = nextNodeId();
            click(c.sButton);
            EXPECT_EQ(messages(), QStringList() << f.sMessage);
            EXPECT_TRUE(SceneState::now() == before);
            EXPECT_EQ(labels(), sLabels);
            EXPECT_EQ(nextNodeId(), iFirstId + 1) << "refused only after making host objects";
        }
    }
}

// Called directly, the conversion gives no level set for a faulty object, and an empty
// one for an object without faces.
TEST_F(HostileInputTest, ConversionKeepsFaultsFromOpenVdb) {
    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(4.0);
    for (const Fault& f : faults()) {
        SCOPED_TRACE(f.sCase);
        kernel()->Reset();
        EXPECT_FALSE(ZideRarez::geoToGrid(*f.fMake(), *pTransform));
    }
    for (const auto& e : emptyObjects()) {
        SCOPED_TRACE(e.first);
        kernel()->Reset();
        openvdb::FloatGrid::Ptr pGrid = ZideRarez::geoToGrid(*e.second(), *pTransform);
        ASSERT_TRUE(pGrid);
        EXPECT_TRUE(pGrid->empty());
    }
}

// An object without faces is the empty set. ZoraZore and ZaroDuv make nothing of it,
// each with its own message; VozeZori combines with it: a union gives the other object
// remeshed, and so does A minus an empty B; an empty A minus B, and an intersection
// with an empty object, give nothing. Refusals change nothing.
TEST_F(HostileInputTest, ObjectsWithoutFacesAreTheEmptySet) {
    child<QSpinBox>("spin_density")->setValue(5);
    const struct {
        const char* sCommand;
        std::function<void(Geometry* pEmpty, Geometry* pGood)> fSetUp;
        const char* sButton;
        QString sMessage;  // empty: the good object remeshed replaces both
    } aCommands[] = {
        {"ZoraZore", [](Geometry* pEmpty, Geometry*) { scene()->SetActiveGeometry(pEmpty); }, "btn_zorazore",
         kNoTarget},
        {"ZaroDuv",
         [](Geometry* pEmpty, Geometry*) {
             scene()->SetActiveGeometry(pEmpty);
             builders::AddViewCurve({Vector(-1, -1, 0), Vector(9, -1, 0), Vector(9, 9, 0), Vector(-1, 9, 0)}, true);
         },
         "btn_zaroduv", kNoMesh},
        {"empty A, union", [this](Geometry* pEmpty, Geometry* pGood) { choose(pEmpty, pGood); }, "btn_bool_union", ""},
        {"empty B, union", [this](Geometry* pEmpty, Geometry* pGood) { choose(pGood, pEmpty); }, "btn_bool_union", ""},
        {"A minus empty B", [this](Geometry* pEmpty, Geometry* pGood) { choose(pGood, pEmpty); },
         "btn_bool_difference", ""},
        {"empty A minus B", [this](Geometry* pEmpty, Geometry* pGood) { choose(pEmpty, pGood); },
         "btn_bool_difference", kNoMesh},
        {"empty A, intersection", [this](Geometry* pEmpty, Geometry* pGood) { choose(pEmpty, pGood); },
         "btn_bool_intersection", kNoMesh},
        {"empty B, intersection", [this](Geometry* pEmpty, Geometry* pGood) { choose(pGood, pEmpty); },
         "btn_bool_intersection", kNoMesh},
    };
    for (const auto& c : aCommands) {
        for (const auto& e : emptyObjects()) {
            SCOPED_TRACE(std::string(c.sCommand) + ", " + e.first);
            kernel()->Reset();
            Geometry* pGood = good();
            c.fSetUp(e.second(), pGood);
            ASSERT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
            const SceneState before = SceneState::now();
            const QString sLabels = labels();
            const double fVolume = worldVolume(*pGood);
            click(c.sButton);
            if (!c.sMessage.isEmpty()) {
                EXPECT_EQ(messages(), QStringList() << c.sMessage);
                EXPECT_TRUE(SceneState::now() == before);
                EXPECT_EQ(labels(), sLabels);
                continue;
            }
            EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
            ASSERT_EQ(scene()->GeometryCount(), 1u);
            const Geometry* pResult = scene()->Geometry(0);
            EXPECT_EQ(pResult, scene()->ActiveGeometry());
            EXPECT_TRUE(builders::IsClosedAndConsistent(*pResult->CurrentLevel()));
            EXPECT_NEAR(worldVolume(*pResult), fVolume, 0.05 * fVolume);
            EXPECT_NEAR(meanOf(worldPoints(*pResult)).x, 1.0f, 0.05f);
            EXPECT_EQ(kernel()->UndoCount(), 1);
            // Undo brings both objects back where they were.
            ASSERT_TRUE(kernel()->Undo());
            EXPECT_EQ(scene()->GeometryCount(), 2u);
            for (int i = 0; i < before.aGeometries.size(); ++i) {
                EXPECT_TRUE(scene()->Contains(before.aGeometries[i]));
                EXPECT_EQ(before.aGeometries[i]->Transformation()->Position(), before.aPositions[i]);
            }
        }
    }
}

// Far from the origin, but well inside the index range: converted as usual.
TEST_F(HostileInputTest, FarButInRangeStillConverts) {
    const Vector vAt(1e6f, -5e5f, 0);  // 250 thousand voxels out
    scene()->SetActiveGeometry(builders::AddGeometry(builders::BoxMesh(Vector(64, 64, 64), 2, builders::Faces::Quads),
                                                     "Far", vAt));
    click("btn_zorazore");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    ASSERT_EQ(scene()->GeometryCount(), 1u);
    const Geometry* pResult = scene()->Geometry(0);
    EXPECT_EQ(pResult->Name(), "Far");
    EXPECT_NEAR(worldVolume(*pResult), 64.0 * 64.0 * 64.0, 0.05 * 64.0 * 64.0 * 64.0);
    EXPECT_EQ(kernel()->UndoCount(), 1);
}

}  // namespace

namespace {

// Objects that enclose no volume, or less than a voxel: no result, the command's own
// message, and nothing changes.
TEST_F(HostileInputTest, ObjectsUnderAVoxelGiveNoResult) {
    const QString kNoTarget = QString(msg::kNoTargetGeometry);
    const QString kNoMesh = QString(msg::kNoMeshProduced);
    auto scaledBox = [](const Vector& vScale) {
        Geometry* g = builders::AddGeometry(builders::BoxMesh(Vector(4, 4, 4), 2, builders::Faces::Quads), "Flat");
        g->Transformation()->SetScale(vScale);
        return g;
    };
    const struct {
        const char* sCase;
        int iDensity;
        std::function<void()> fSetUp;
        const char* sButton;
        QString sMessage;
    } aCases[] = {
        {"cube with every vertex at one point", 1,
         [] {
             Geometry* g = builders::AddGeometry(builders::BoxMesh(Vector(4, 4, 4), 2, builders::Faces::Quads), "Dot");
             mudbox::Mesh& m = *g->CurrentLevel();
             for (unsigned int i = 0; i < m.VertexCount(); ++i) m.SetVertexPosition(i, Vector(1, 1, 1));
             scene()->SetActiveGeometry(g);
         },
         "btn_zorazore", kNoTarget},
        {"pillow", 5,
         [] {
             scene()->SetActiveGeometry(builders::AddGeometry(
                 builders::MeshFromLists({Vector(0, 0, 0), Vector(10, 0, 0), Vector(0, 10, 0)}, {{0, 1, 2}, {0, 2, 1}},
                                         builders::Faces::Triangles),
                 "Pillow"));
         },
         "btn_zorazore", kNoTarget},
        {"two copies of one quad", 1,
         [] {
             scene()->SetActiveGeometry(builders::AddGeometry(
                 builders::MeshFromLists({Vector(0, 0, 0), Vector(8, 0, 0), Vector(8, 8, 0), Vector(0, 8, 0)},
                                         {{0, 1, 0, 2}, {0, 1, 0, 2}}, builders::Faces::Quads),
                 "Quads"));
         },
         "btn_zorazore", kNoTarget},
        {"box scaled flat", 1, [&] { scene()->SetActiveGeometry(scaledBox(Vector(1, 1, 0))); }, "btn_zorazore", kNoTarget},
        {"box scaled 1e-6", 1, [&] { scene()->SetActiveGeometry(scaledBox(Vector(1e-6f, 1e-6f, 1e-6f))); }, "btn_zorazore",
         kNoTarget},
        {"box scaled 0", 1, [&] { scene()->SetActiveGeometry(scaledBox(Vector(0, 0, 0))); }, "btn_zorazore", kNoTarget},
        {"box scaled to subnormal", 1, [&] { scene()->SetActiveGeometry(scaledBox(Vector(1e-40f, 1e-40f, 1e-40f))); },
         "btn_zorazore", kNoTarget},
        {"ball of radius 1e-3", 10,
         [] {
             scene()->SetActiveGeometry(
                 builders::AddGeometry(builders::SphereMesh(1e-3f, 120, builders::Faces::Quads), "Grain"));
         },
         "btn_zorazore", kNoTarget},
        {"intersection of touching boxes", 5,
         [this] {
             choose(builders::AddGeometry(builders::BoxMesh(Vector(4, 4, 4), 2, builders::Faces::Quads), "A"),
                    builders::AddGeometry(builders::BoxMesh(Vector(4, 4, 4), 2, builders::Faces::Quads), "B",
                                          Vector(4, 0, 0)));
         },
         "btn_bool_intersection", kNoMesh},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.sCase);
        kernel()->Reset();
        child<QSpinBox>("spin_density")->setValue(c.iDensity);
        c.fSetUp();
        const SceneState before = SceneState::now();
        const QString sLabels = labels();
        click(c.sButton);
        EXPECT_EQ(messages(), QStringList() << c.sMessage);
        EXPECT_TRUE(SceneState::now() == before);
        EXPECT_EQ(labels(), sLabels);
    }
}

}  // namespace

namespace {

// A shell under one voxel that the object has of its own stays, from ZoraZore and from a
// ZaroDuv cut that passes by it (VozeZori's combinations are tested with their own).
TEST_F(HostileInputTest, AnObjectsOwnSpeckStays) {
    child<QSpinBox>("spin_density")->setValue(7);  // voxel size 0.15
    const struct {
        const char* sButton;
        bool bCurve;
        double dVolume;  // of the cube, less the corner the curve takes
    } aCases[] = {{"btn_zorazore", false, 64.0}, {"btn_zaroduv", true, 60.0}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.sButton);
        kernel()->Reset();
        // The speck sits on the lattice point (0, 3, 0); the curve takes a corner of the cube.
        scene()->SetActiveGeometry(cubeWithSpeck("Specked", 4.0f, 0.1f, Vector(0.0f, 3.0f, 0.0f)));
        if (c.bCurve) builders::AddViewCurve({Vector(1, -3, 0), Vector(3, -3, 0), Vector(3, -1, 0), Vector(1, -1, 0)}, true);
        click(c.sButton);
        ASSERT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        ASSERT_EQ(scene()->GeometryCount(), 1u);
        EXPECT_EQ(shellCount(*scene()->Geometry(0)->CurrentLevel()), 2);
        EXPECT_NEAR(worldVolume(*scene()->Geometry(0)), c.dVolume, 1.0);
    }
}

}  // namespace

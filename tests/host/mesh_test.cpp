// Mesh storage, the two post-build updates and the builders' primitives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <mudbox/builders.h>

#include "support/hosttest.h"

using mudbox::Mesh;
using mudbox::SubdivisionLevel;
using mudbox::Vector;
namespace b = mudbox::builders;

namespace {

// Picks the adjacency table that matches the topology type; a negative value means the side has no
// neighbour.
int neighbour(const Mesh& m, unsigned int f, unsigned int k) {
    return m.Type() == mudbox::Topology::typeQuadric ? m.QuadAdjacency(f, k) : m.TriangleAdjacency(f, k);
}

// Counts the sides of every face that have no neighbour.
int openSides(const Mesh& m) {
    int n = 0;
    for (unsigned int f = 0; f < m.FaceCount(); ++f)
        for (unsigned int k = 0; k < m.SidesPerFace(); ++k) n += neighbour(m, f, k) < 0;
    return n;
}

}  // namespace

TEST_F(HostTest, MeshCountsAndSelection) {
    SubdivisionLevel m(mudbox::Topology::typeTriangular);
    EXPECT_EQ(m.SidesPerFace(), 3u);
    m.SetVertexCount(2);
    m.SetVertexPosition(1, Vector(1, 2, 3));
    // Growing zero-fills new vertices: position, normal, and an unselected state.
    m.SetVertexCount(4);
    EXPECT_EQ(m.VertexPosition(1), Vector(1, 2, 3));
    EXPECT_EQ(m.VertexPosition(3), Vector());
    EXPECT_FALSE(m.IsVertexSelected(3));
    EXPECT_EQ(m.VertexNormal(3), Vector());
    // New faces start with every corner at 0 and every neighbour at −1.
    m.SetFaceCount(3);
    EXPECT_EQ(m.FaceVertexIndex(2, 2), 0u);
    EXPECT_EQ(m.TriangleAdjacency(2, 1), -1);
    m.SetFaceSelected(0, true);
    // Selecting a face twice counts it once.
    m.SetFaceSelected(0, true);
    m.SetFaceSelected(2, true);
    EXPECT_EQ(m.SelectedFaceCount(), 2u);
    m.SetFaceSelected(0, false);
    EXPECT_EQ(m.SelectedFaceCount(), 1u);
    // Shrinking drops the selection of the faces it removes, and growing again gives unselected
    // faces.
    m.SetFaceCount(2);  // drops the selected face 2
    EXPECT_EQ(m.SelectedFaceCount(), 0u);
    m.SetFaceCount(3);
    EXPECT_FALSE(m.IsFaceSelected(2));

    // The box spans every vertex, the zeroed ones included, so it runs from the origin to (1,2,3).
    mudbox::AxisAlignedBoundingBox bb = m.BoundingBox();
    EXPECT_EQ(bb.m_vStart, Vector());
    EXPECT_EQ(bb.m_vEnd, Vector(1, 2, 3));
    EXPECT_TRUE(SubdivisionLevel().BoundingBox().IsEmpty());
}

TEST_F(HostTest, TetrahedronNeighboursAreExact) {
    // Faces (0,2,1) (0,1,3) (1,2,3) (2,0,3): outward.
    std::unique_ptr<SubdivisionLevel> m(b::MeshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                                         {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}},
                                                         b::Faces::Triangles));
    // Side k runs from corner k to corner k+1: face 0's side 0 (0→2) meets face 3's 2→0, side 1
    // (2→1) meets face 2, and side 2 (1→0) meets face 1.
    const int aExpected[4][3] = {{3, 2, 1}, {0, 2, 3}, {0, 3, 1}, {0, 1, 2}};
    for (unsigned int f = 0; f < 4; ++f)
        for (unsigned int k = 0; k < 3; ++k) EXPECT_EQ(m->TriangleAdjacency(f, k), aExpected[f][k]) << f << "," << k;
    EXPECT_TRUE(b::IsClosedAndConsistent(*m));
    EXPECT_NEAR(b::SignedVolume(*m), 1.0 / 6.0, 1e-9);
    // Vertex 0 touches faces with normals -z, -y, -x of equal area.
    const std::int16_t c = static_cast<std::int16_t>(std::lround(32767.0 / std::sqrt(3.0)));
    mudbox::PackedNormal n = m->VertexPackedNormal(0);
    EXPECT_EQ(n.x, -c);
    EXPECT_EQ(n.y, -c);
    EXPECT_EQ(n.z, -c);
    EXPECT_NEAR(m->VertexNormal(0).Length(), 1.0f, 1e-4f);
}

TEST_F(HostTest, NeighboursIgnoreDirectionButPreferTheOppositeSide) {
    // Two quads sharing the edge 1-2 running the same way: still neighbours.
    std::unique_ptr<SubdivisionLevel> m(b::MeshFromLists(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}, {{0, 1, 2, 3}, {4, 1, 2, 5}},
        b::Faces::Quads));
    // Face 0's side 1 and face 1's side 1 both run 1→2, yet they count as neighbours; 8 sides
    // minus 2 shared leaves 6 open.
    EXPECT_EQ(m->QuadAdjacency(0, 1), 1);
    EXPECT_EQ(m->QuadAdjacency(1, 1), 0);
    EXPECT_EQ(openSides(*m), 6);
    EXPECT_FALSE(b::IsClosedAndConsistent(*m));

    // Three triangles on the edge 0-1: A and C run 0->1, B runs 1->0.
    std::unique_ptr<SubdivisionLevel> t(b::MeshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
                                                         {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, b::Faces::Triangles));
    // A and C prefer B, which runs the edge the other way, over each other; B must find some other
    // face, never itself.
    EXPECT_EQ(t->TriangleAdjacency(0, 0), 1);
    EXPECT_EQ(t->TriangleAdjacency(2, 0), 1);
    EXPECT_GE(t->TriangleAdjacency(1, 0), 0);
    EXPECT_NE(t->TriangleAdjacency(1, 0), 1);
}

TEST_F(HostTest, ClosedPrimitivesAreConsistentAndOutward) {
    const double kPi = 3.14159265358979323846;
    struct Case {
        const char* sName;
        SubdivisionLevel* pMesh;
        double fVolume, fTolerance;
    };
    std::vector<Case> aCases;
    for (b::Faces e : {b::Faces::Quads, b::Faces::Triangles}) {
        // Expected volumes: box 2·3·4 = 24; sphere (4/3)π·5³ ≈ 523.6, with a 3% tolerance because
        // it is faceted; torus 2π²·6·2² ≈ 473.7.
        aCases.push_back({"box", b::BoxMesh(Vector(2, 3, 4), 3, e), 24.0, 1e-4});
        aCases.push_back({"sphere", b::SphereMesh(5.0f, 12, e), 4.0 / 3.0 * kPi * 125.0, 0.03});
        aCases.push_back({"torus", b::TorusMesh(6.0f, 2.0f, 48, 24, e), 2.0 * kPi * kPi * 6.0 * 4.0, 0.02});
    }
    for (const Case& c : aCases) {
        std::unique_ptr<SubdivisionLevel> m(c.pMesh);
        SCOPED_TRACE(c.sName);
        EXPECT_TRUE(b::IsClosedAndConsistent(*m));
        EXPECT_EQ(openSides(*m), 0);
        double v = b::SignedVolume(*m);
        EXPECT_GT(v, 0.0);
        EXPECT_NEAR(v / c.fVolume, 1.0, c.fTolerance);
        // Outward normals: on every primitive here a vertex normal points away from
        // the vertex's own centre of curvature, so at least away from the origin side.
        int iInward = 0;
        for (unsigned int i = 0; i < m->VertexCount(); ++i) {
            Vector p = m->VertexPosition(i), n = m->VertexNormal(i);
            // For the torus, the nearest point on the ring of radius 6 in the xz plane is taken
            // away, so p points from the tube's centre to the vertex.
            if (std::string(c.sName) == "torus") {
                Vector ring = Vector(p.x, 0, p.z).Normalized() * 6.0f;
                p = p - ring;
            }
            iInward += p.x * n.x + p.y * n.y + p.z * n.z <= 0.0f;
        }
        EXPECT_EQ(iInward, 0);
    }
    // Two scalings double each axis: eight times the volume.
    std::unique_ptr<SubdivisionLevel> box(b::BoxMesh(Vector(1, 1, 1), 1, b::Faces::Quads));
    // Scaling by 2 on every axis multiplies the unit box's volume by 8, and the translation does
    // not change it.
    EXPECT_NEAR(b::SignedVolume(*box, mudbox::Matrix::Scaling(Vector(2, 2, 2)) *
                                          mudbox::Matrix::Translation(Vector(5, 5, 5))),
                8.0, 1e-5);
}

TEST_F(HostTest, SphereIsWeldedCubeOnTheSphere) {
    for (int d : {1, 4, 9}) {
        std::unique_ptr<SubdivisionLevel> m(b::SphereMesh(3.0f, d, b::Faces::Quads));
        // A cube with d divisions per face, welded at shared edges, has 6d² + 2 vertices and 6d²
        // faces; d = 4 gives 98 and 96.
        EXPECT_EQ(m->VertexCount(), static_cast<unsigned int>(6 * d * d + 2));
        EXPECT_EQ(m->FaceCount(), static_cast<unsigned int>(6 * d * d));
        for (unsigned int i = 0; i < m->VertexCount(); ++i) {
            EXPECT_NEAR(m->VertexPosition(i).Length(), 3.0f, 1e-5f);
            Vector n = m->VertexNormal(i), u = m->VertexPosition(i).Normalized();
            EXPECT_GT(n.x * u.x + n.y * u.y + n.z * u.z, 0.99f);
        }
    }
    std::unique_ptr<SubdivisionLevel> t(b::SphereMesh(3.0f, 4, b::Faces::Triangles));
    EXPECT_EQ(t->Type(), mudbox::Topology::typeTriangular);
    // Triangulation halves each quad: 6 × 16 × 2 = 192 faces.
    EXPECT_EQ(t->FaceCount(), 6u * 16u * 2u);
    // A cube's corner normal is exactly the packed diagonal.
    std::unique_ptr<SubdivisionLevel> cube(b::BoxMesh(Vector(2, 2, 2), 1, b::Faces::Quads));
    // Each cube corner gets equal area from its three faces, so each packed component is
    // ±round(32767/√3), taking the sign of the corner's coordinate.
    const std::int16_t c = static_cast<std::int16_t>(std::lround(32767.0 / std::sqrt(3.0)));
    for (unsigned int i = 0; i < cube->VertexCount(); ++i) {
        Vector p = cube->VertexPosition(i);
        mudbox::PackedNormal n = cube->VertexPackedNormal(i);
        EXPECT_EQ(n.x, p.x > 0 ? c : -c);
        EXPECT_EQ(n.y, p.y > 0 ? c : -c);
        EXPECT_EQ(n.z, p.z > 0 ? c : -c);
    }
}

TEST_F(HostTest, GridIsOpenWithNormalUp) {
    for (b::Faces e : {b::Faces::Quads, b::Faces::Triangles}) {
        std::unique_ptr<SubdivisionLevel> m(b::GridMesh(4.0f, 2.0f, 4, 3, e));
        const unsigned int s = m->SidesPerFace();
        // 4 × 3 cells give 5 × 4 = 20 vertices and 12 quads, or 24 triangles; splitting only adds
        // inner sides, so 2 × (4 + 3) = 14 sides stay open either way.
        EXPECT_EQ(m->VertexCount(), 20u);
        EXPECT_EQ(m->FaceCount(), e == b::Faces::Quads ? 12u : 24u);
        EXPECT_EQ(openSides(*m), 2 * (4 + 3));
        EXPECT_FALSE(b::IsClosedAndConsistent(*m));
        for (unsigned int i = 0; i < m->VertexCount(); ++i) {
            // The grid is flat at y = 0, so every normal packs to straight up, (0, 32767, 0).
            mudbox::PackedNormal n = m->VertexPackedNormal(i);
            EXPECT_EQ(n.x, 0);
            EXPECT_EQ(n.y, 32767);
            EXPECT_EQ(n.z, 0);
            EXPECT_EQ(m->VertexNormal(i), Vector(0, 1, 0));
        }
        // Every inner side's neighbour shares that side's two vertices.
        for (unsigned int f = 0; f < m->FaceCount(); ++f)
            for (unsigned int k = 0; k < s; ++k) {
                int n = neighbour(*m, f, k);
                if (n < 0) continue;
                unsigned int a = m->FaceVertexIndex(f, k), c = m->FaceVertexIndex(f, (k + 1) % s);
                int iShared = 0;
                for (unsigned int j = 0; j < s; ++j) {
                    unsigned int v = m->FaceVertexIndex(n, j);
                    iShared += v == a || v == c;
                }
                EXPECT_EQ(iShared, 2);
            }
        mudbox::AxisAlignedBoundingBox bb = m->BoundingBox();
        // A grid 4 wide and 2 deep is centred on the origin: x in [−2, 2], z in [−1, 1].
        EXPECT_EQ(bb.m_vStart, Vector(-2, 0, -1));
        EXPECT_EQ(bb.m_vEnd, Vector(2, 0, 1));
    }
}

TEST_F(HostTest, WithoutFacesOpensTheMesh) {
    std::unique_ptr<SubdivisionLevel> box(b::BoxMesh(Vector(1, 1, 1), 1, b::Faces::Quads));
    // Selecting a face also selects its 4 vertices.
    b::SelectFaces(*box, [](unsigned int f) { return f == 2; });
    EXPECT_EQ(box->SelectedFaceCount(), 1u);
    int iSelected = 0;
    for (unsigned int v = 0; v < box->VertexCount(); ++v) iSelected += box->IsVertexSelected(v);
    EXPECT_EQ(iSelected, 4);

    // The copy keeps all 8 vertices and the face selection; taking out one quad leaves 5 faces and
    // opens its 4 sides.
    std::unique_ptr<SubdivisionLevel> open(b::WithoutFaces(*box, [](unsigned int f) { return f == 0; }));
    EXPECT_EQ(open->VertexCount(), 8u);
    EXPECT_EQ(open->FaceCount(), 5u);
    EXPECT_EQ(open->SelectedFaceCount(), 1u);
    EXPECT_EQ(openSides(*open), 4);

    // Clearing the face selection also clears the vertex selection.
    b::ClearFaceSelection(*box);
    EXPECT_EQ(box->SelectedFaceCount(), 0u);
    for (unsigned int v = 0; v < box->VertexCount(); ++v) EXPECT_FALSE(box->IsVertexSelected(v));
}

TEST_F(HostTest, BuildersMakeGeometriesAndCurves) {
    // MakeGeometry does not add to the scene, so the caller deletes it.
    mudbox::Geometry* loose = b::MakeGeometry(b::BoxMesh(Vector(1, 1, 1), 1, b::Faces::Quads), "Loose");
    EXPECT_FALSE(scene()->Contains(loose));
    delete loose;

    mudbox::Geometry* g = b::AddGeometry(b::SphereMesh(5.0f, 4, b::Faces::Quads), "Ball", Vector(10, 0, 0));
    ASSERT_TRUE(scene()->Contains(g));
    EXPECT_EQ(g->Name(), QStringLiteral("Ball"));
    EXPECT_EQ(g->LevelCount(), 1u);
    EXPECT_EQ(g->CurrentLevel(), g->Level(0));
    EXPECT_EQ(g->Transformation()->Position(), Vector(10, 0, 0));

    // A curve built without a geometry has zero surface normals.
    mudbox::MudboxCurve* first = b::AddMeshCurve({Vector(1, 1, 1)}, {}, false);
    // Adding a curve selects only that curve; each point is placed on the sphere of radius 5
    // centred at (10,0,0), so (30,0,0) lands on (15,0,0) and (10,0,−20) on (10,0,−5), with an
    // outward normal.
    mudbox::MudboxCurve* c = b::AddCurveOnGeometry(*g, {Vector(30, 0, 0), Vector(10, 0, -20)}, true);
    ASSERT_EQ(scene()->SelectedCurveCount(), 1u);
    EXPECT_EQ(scene()->SelectedCurve(0), c);
    EXPECT_EQ(scene()->CurveCount(), 2u);
    EXPECT_EQ(first->ControlPointSurfacePoint(0).WorldNormal(), Vector());
    EXPECT_EQ(c->CurveKind(), mudbox::MudboxCurve::kindMesh);
    EXPECT_TRUE(c->IsClosed());
    ASSERT_EQ(c->ControlPointCount(), 2u);
    // (1, 0, 0) and (0, 0, -1) are vertices of the subdivided cube's sphere.
    Vector p0 = c->ControlPointPosition(0), p1 = c->ControlPointPosition(1);
    EXPECT_NEAR((p0 - Vector(15, 0, 0)).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR((p1 - Vector(10, 0, -5)).Length(), 0.0f, 1e-4f);
    Vector n0 = c->ControlPointSurfacePoint(0).WorldNormal();
    EXPECT_NEAR(n0.Length(), 1.0f, 1e-5f);
    EXPECT_GT(n0.x, 0.9f);

    scene()->ActiveCamera()->SetAspect(2.0f);
    // A view curve stores x and y divided by 50, here with the aspect at 2: 25 gives 0.5, 10 gives
    // 0.2 and −50 gives −1. Its points have zero normals, and it replaces the earlier selection.
    mudbox::MudboxCurve* v = b::AddViewCurve({Vector(25, 10, 0), Vector(-50, 0, 40)}, false);
    EXPECT_EQ(v->CurveKind(), mudbox::MudboxCurve::kindView);
    EXPECT_NEAR((v->ControlPointPosition(0) - Vector(0.5f, 0.2f, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((v->ControlPointPosition(1) - Vector(-1.0f, 0, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(v->ControlPointSurfacePoint(1).WorldNormal(), Vector());
    EXPECT_EQ(scene()->SelectedCurve(0), v);
    EXPECT_EQ(scene()->SelectedCurveCount(), 1u);
}

namespace {

// The neighbour rules spelled out plainly: per directed edge its sides in side order; a
// side takes the first other face running its edge the other way, else the first running
// it the same way; a collapsed side has none.
std::vector<int> referenceNeighbours(const Mesh& m) {
    // Sides are numbered e = f × s + k; next wraps the last corner back to the face's first, and
    // corners are taken as they are, even past the vertex count.
    const unsigned int s = m.SidesPerFace();
    auto corner = [&](unsigned int e) { return m.FaceVertexIndex(e / s, e % s); };
    auto next = [&](unsigned int e) { return corner(e % s + 1 == s ? e + 1 - s : e + 1); };
    std::map<std::pair<unsigned int, unsigned int>, std::vector<unsigned int>> aRuns;
    const unsigned int iSides = m.FaceCount() * s;
    for (unsigned int e = 0; e < iSides; ++e) aRuns[{corner(e), next(e)}].push_back(e);
    std::vector<int> aResult(iSides, -1);
    for (unsigned int e = 0; e < iSides; ++e) {
        const unsigned int a = corner(e), b = next(e);
        // A collapsed side (both ends the same vertex) keeps −1.
        if (a == b) continue;
        // The reversed key is tried before the same-direction one, and within a key the sides are
        // tried in order, skipping any on e's own face.
        for (auto key : {std::make_pair(b, a), std::make_pair(a, b)}) {
            auto it = aRuns.find(key);
            if (it == aRuns.end()) continue;
            for (unsigned int o : it->second)
                if (o / s != e / s) {
                    aResult[e] = static_cast<int>(o / s);
                    break;
                }
            if (aResult[e] >= 0) break;
        }
    }
    return aResult;
}

// Normals the plain way: face normals added to each corner's vertex in face order.
std::vector<mudbox::PackedNormal> referenceNormals(const Mesh& m) {
    const unsigned int s = m.SidesPerFace(), n = m.VertexCount();
    std::vector<Vector> aSum(n);
    auto cross = [](const Vector& a, const Vector& b) {
        return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    for (unsigned int f = 0; f < m.FaceCount(); ++f) {
        unsigned int c[4];
        bool bInside = true;
        // Faces with any corner past the vertex count add to no normal.
        for (unsigned int k = 0; k < s; ++k) bInside &= (c[k] = m.FaceVertexIndex(f, k)) < n;
        if (!bInside) continue;
        auto p = [&](unsigned int k) { return m.VertexPosition(c[k]); };
        // The cross products are not normalized, so larger faces weigh more; a quad uses its two
        // diagonals, a triangle two edges from corner 0.
        const Vector vN = s == 4 ? cross(p(2) - p(0), p(3) - p(1)) : cross(p(1) - p(0), p(2) - p(0));
        for (unsigned int k = 0; k < s; ++k) aSum[c[k]] += vN;
    }
    auto pack = [](float c) {
        double d = static_cast<double>(c) * 32767.0;
        // Values at or past the ends clamp to ±32767 and NaN becomes 0; the rest round half away
        // from zero.
        if (!(d < 32767.0)) return static_cast<std::int16_t>(d != d ? 0 : 32767);
        if (!(d > -32767.0)) return static_cast<std::int16_t>(-32767);
        return static_cast<std::int16_t>(static_cast<int>(d >= 0.0 ? d + 0.5 : d - 0.5));
    };
    std::vector<mudbox::PackedNormal> aResult(n);
    for (unsigned int v = 0; v < n; ++v) {
        const Vector& a = aSum[v];
        const float l2 = a.x * a.x + a.y * a.y + a.z * a.z;
        Vector u = a.Normalized();
        // A sum that is zero or too large to square in float is left to Normalized; otherwise it
        // is scaled by 1/√l2.
        if (l2 > 0.0f && l2 <= 3.0e38f) {
            const float k = 1.0f / std::sqrt(l2);
            u = Vector(a.x * k, a.y * k, a.z * k);
        }
        aResult[v] = mudbox::PackedNormal{pack(u.x), pack(u.y), pack(u.z)};
    }
    return aResult;
}

}  // namespace

// A bumpy grid large enough to be split into many pieces, its vertices shuffled so faces
// straddle the pieces, with the faults real meshes bring: faces wound the other way,
// repeated faces (three or four sides on one edge), collapsed sides, and corners past
// the vertex count (the largest index included). Neighbours and normals match the plain
// rules exactly, normals to the bit.
TEST_F(HostTest, LargeFaultyMeshMatchesPlainRules) {
    // 161 × 161 = 25921 vertices. The shuffle is a Fisher–Yates pass with a fixed seed, so every
    // run builds the same mesh.
    const unsigned int iGrid = 160;  // 25600 quads, 25921 vertices
    const unsigned int iVertices = (iGrid + 1) * (iGrid + 1);
    std::mt19937 cRandom(7);
    std::vector<unsigned int> aOrder(iVertices);
    for (unsigned int i = 0; i < iVertices; ++i) aOrder[i] = i;
    for (unsigned int i = iVertices - 1; i > 0; --i) std::swap(aOrder[i], aOrder[cRandom() % (i + 1)]);
    std::uniform_real_distribution<float> cHeight(-0.3f, 0.3f);
    std::vector<Vector> aPositions(iVertices);
    for (unsigned int y = 0; y <= iGrid; ++y)
        for (unsigned int x = 0; x <= iGrid; ++x)
            aPositions[aOrder[y * (iGrid + 1) + x]] = Vector(float(x), cHeight(cRandom), float(y));

    std::vector<std::vector<unsigned int>> aQuads;
    for (unsigned int y = 0; y < iGrid; ++y)
        for (unsigned int x = 0; x < iGrid; ++x) {
            auto at = [&](unsigned int i, unsigned int j) { return aOrder[(y + j) * (iGrid + 1) + x + i]; };
            // Corners (x,y), (x,y+1), (x+1,y+1), (x+1,y), each mapped through the shuffle.
            std::vector<unsigned int> q = {at(0, 0), at(0, 1), at(1, 1), at(1, 0)};
            // With r in 0–199: 0–19 (10%) reverse the winding; 20 collapses a side; 21 points a
            // corner 0–2 past the vertex count; 22 uses the largest index; 23–26 add a copy of the
            // face, with the same winding when r is odd and reversed when it is even.
            const unsigned int r = cRandom() % 200;
            if (r < 20) std::reverse(q.begin(), q.end());
            if (r == 20) q[1] = q[0];
            if (r == 21) q[2] = iVertices + cRandom() % 3;
            if (r == 22) q[3] = 0xffffffffu;
            aQuads.push_back(q);
            if (r >= 23 && r < 27) aQuads.push_back(r % 2 ? q : std::vector<unsigned int>(q.rbegin(), q.rend()));
        }

    for (b::Faces e : {b::Faces::Quads, b::Faces::Triangles}) {
        SCOPED_TRACE(e == b::Faces::Quads ? "quads" : "triangles");
        std::vector<std::vector<unsigned int>> aFaces;
        for (const auto& q : aQuads) {
            if (e == b::Faces::Quads) {
                aFaces.push_back(q);
            } else {
                // Each quad splits along its 0–2 diagonal, so the faults it carries pass into one
                // or both triangles.
                aFaces.push_back({q[0], q[1], q[2]});
                aFaces.push_back({q[0], q[2], q[3]});
            }
        }
        SubdivisionLevel m(e == b::Faces::Quads ? mudbox::Topology::typeQuadric : mudbox::Topology::typeTriangular);
        m.SetVertexCount(iVertices);
        m.SetFaceCount(static_cast<unsigned int>(aFaces.size()));
        for (unsigned int i = 0; i < iVertices; ++i) m.SetVertexPosition(i, aPositions[i]);
        for (unsigned int f = 0; f < aFaces.size(); ++f)
            for (unsigned int k = 0; k < m.SidesPerFace(); ++k) m.SetFaceVertexIndex(f, k, aFaces[f][k]);
        m.RecalculateAdjacency();
        m.RecalculateNormals();

        const std::vector<int> aNeighbours = referenceNeighbours(m);
        int iWrong = 0, iShared = 0;
        for (unsigned int f = 0; f < m.FaceCount(); ++f)
            for (unsigned int k = 0; k < m.SidesPerFace(); ++k) {
                const int n = neighbour(m, f, k);
                iWrong += n != aNeighbours[f * m.SidesPerFace() + k];
                iShared += n >= 0;
            }
        EXPECT_EQ(iWrong, 0);
        // Requiring more shared sides than faces makes sure the match with the reference is not
        // mostly −1 on both sides.
        EXPECT_GT(iShared, static_cast<int>(m.FaceCount()));
        const std::vector<mudbox::PackedNormal> aNormals = referenceNormals(m);
        int iDiffer = 0;
        for (unsigned int v = 0; v < iVertices; ++v) {
            const mudbox::PackedNormal p = m.VertexPackedNormal(v);
            iDiffer += p.x != aNormals[v].x || p.y != aNormals[v].y || p.z != aNormals[v].z;
        }
        EXPECT_EQ(iDiffer, 0);
    }
}

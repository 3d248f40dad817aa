/*
 * Builds host meshes from plain vertex and face lists and from generated shapes, and works with
 * meshes once they are built. The box and sphere share a welded cube lattice, while the torus and
 * grid lay out their own index grids. Every generated shape passes through shaped, which keeps the
 * quads or splits them into triangles, and then through MeshFromLists. The closed shapes then go
 * through outward, which reverses every face when the signed volume is negative. Further helpers
 * copy a mesh without chosen faces, wrap a level in a named Geometry, change face selection, add
 * curves as the only selected curve, and test meshes for volume and closed, consistent winding.
 */
#include "mudbox/builders.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace mudbox {
namespace builders {

namespace {

const double kPi = 3.14159265358979323846;

inline Vector cross(const Vector& a, const Vector& b) {
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Each inner vector holds the vertex indices of one face, in winding order.
typedef std::vector<std::vector<unsigned int>> FaceList;

// Quads as given, or each split in two triangles along its first diagonal.
FaceList shaped(const FaceList& aQuads, Faces eFaces) {
    if (eFaces == Faces::Quads) return aQuads;
    FaceList a;
    a.reserve(aQuads.size() * 2);
    for (const auto& q : aQuads) {
        // Splitting quad (0,1,2,3) gives (0,1,2) and (0,2,3), so both triangles keep the quad's
        // winding.
        a.push_back({q[0], q[1], q[2]});
        a.push_back({q[0], q[2], q[3]});
    }
    return a;
}

// Turns a closed mesh built with inward faces outward.
SubdivisionLevel* outward(SubdivisionLevel* p) {
    // A closed mesh whose faces wind counter-clockwise seen from outside has positive volume. A
    // zero or positive result returns the mesh untouched.
    if (SignedVolume(*p) >= 0.0) return p;
    const unsigned int s = p->SidesPerFace();
    // Reversing the corner order of each face flips every face at once. The copy c is needed
    // because the corners are overwritten in place.
    for (unsigned int f = 0; f < p->FaceCount(); ++f) {
        std::vector<unsigned int> c(s);
        for (unsigned int k = 0; k < s; ++k) c[k] = p->FaceVertexIndex(f, k);
        for (unsigned int k = 0; k < s; ++k) p->SetFaceVertexIndex(f, k, c[s - 1 - k]);
    }
    // Adjacency and normals depend on winding, so both are rebuilt after the flip.
    p->RecalculateAdjacency();
    p->RecalculateNormals();
    return p;
}

// The surface of a cube lattice with iDiv cells per edge: welded vertices as lattice
// coordinates in [0, iDiv], quads counter-clockwise seen from outside.
void cubeLattice(int iDiv, std::vector<Vector>& aLattice, FaceList& aQuads) {
    // n is the number of lattice points per axis. The key i*n*n + j*n + k is unique for
    // coordinates in [0, iDiv], so edge and corner points shared by several sides map to one
    // vertex. For iDiv 2, n is 3, and point (1,2,0) gets key 15.
    const long long n = iDiv + 1;
    std::unordered_map<long long, unsigned int> index;
    auto vertex = [&](int i, int j, int k) {
        long long key = (static_cast<long long>(i) * n + j) * n + k;
        auto it = index.find(key);
        if (it != index.end()) return it->second;
        // A new point takes the next free index, so indices follow the order of first use.
        unsigned int v = static_cast<unsigned int>(aLattice.size());
        aLattice.push_back(Vector(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)));
        index.emplace(key, v);
        return v;
    };
    // For each side: the fixed axis, its value, and the two running axes (u, v) with
    // u x v pointing outward.
    struct Side {
        int iAxis, iValue, iU, iV;
    };
    // Side {0, 0, 2, 1} runs z and then y. Since z x y is -x, it points out of the face at x = 0.
    const Side aSides[6] = {{0, iDiv, 1, 2}, {0, 0, 2, 1}, {1, iDiv, 2, 0},
                            {1, 0, 0, 2},    {2, iDiv, 0, 1}, {2, 0, 1, 0}};
    for (const Side& side : aSides) {
        auto at = [&](int u, int v) {
            int c[3];
            c[side.iAxis] = side.iValue;
            c[side.iU] = u;
            c[side.iV] = v;
            return vertex(c[0], c[1], c[2]);
        };
        // Each quad goes (u,v), (u+1,v), (u+1,v+1), (u,v+1), which is counter-clockwise in the u-v
        // plane, so its normal is u x v. Each side yields iDiv*iDiv quads, so there are
        // 6*iDiv*iDiv in all.
        for (int u = 0; u < iDiv; ++u)
            for (int v = 0; v < iDiv; ++v) aQuads.push_back({at(u, v), at(u + 1, v), at(u + 1, v + 1), at(u, v + 1)});
    }
}

// Returns the point of triangle abc nearest to p. It tests, with dot products, the regions of
// vertex a, vertex b, edge ab, vertex c, edge ac and edge bc in turn, and otherwise projects p
// into the interior with barycentric weights. For a=(0,0,0), b=(1,0,0), c=(0,1,0) and p=(-1,-1,0),
// d1 and d2 are both -1, so a is returned.
Vector closestOnTriangle(const Vector& p, const Vector& a, const Vector& b, const Vector& c) {
    Vector ab = b - a, ac = c - a, ap = p - a;
    float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    Vector bp = p - b;
    float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // When vc is not positive and p lies between a and b along ab, the nearest point is on edge ab
    // at parameter d1/(d1-d3).
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    Vector cp = p - c;
    float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = va + vb + vc;
    // A degenerate triangle gives a zero denominator, so a is returned instead of dividing by it.
    if (denom == 0.0f) return a;
    float v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

// Adds c to the scene and leaves it as the only selected curve. Deselecting index 0 until the
// count reaches zero relies on each deselection shrinking the selected list.
MudboxCurve* addSelectedAlone(MudboxCurve* c) {
    Scene* pScene = TheKernel()->Scene();
    pScene->AddCurve(c);
    while (pScene->SelectedCurveCount()) pScene->SelectCurve(pScene->SelectedCurve(0), false);
    pScene->SelectCurve(c, true);
    return c;
}

}  // namespace

// Empty faces are skipped. In quad mode a short face repeats corners to reach four, so {5,6,7}
// becomes {5,6,7,7}. In triangle mode a face with four or more corners is fanned into two
// triangles from its first four corners, and a shorter face is padded to three, so {5,6} becomes
// {5,6,6}.
SubdivisionLevel* MeshFromLists(const std::vector<Vector>& aPositions,
                                const std::vector<std::vector<unsigned int>>& aFaces, Faces eFaces) {
    const bool bQuads = eFaces == Faces::Quads;
    FaceList aUse;
    for (const auto& f : aFaces) {
        if (f.empty()) continue;
        if (bQuads) {
            aUse.push_back({f[0], f.size() > 1 ? f[1] : f[0], f.size() > 2 ? f[2] : f[0],
                            f.size() > 3 ? f[3] : f.back()});
        } else if (f.size() >= 4) {
            aUse.push_back({f[0], f[1], f[2]});
            aUse.push_back({f[0], f[2], f[3]});
        } else {
            aUse.push_back({f[0], f.size() > 1 ? f[1] : f[0], f.size() > 2 ? f[2] : f.back()});
        }
    }
    // Vertex and face counts are set before any position or index is written.
    auto* p = new SubdivisionLevel(bQuads ? Topology::typeQuadric : Topology::typeTriangular);
    p->SetVertexCount(static_cast<unsigned int>(aPositions.size()));
    p->SetFaceCount(static_cast<unsigned int>(aUse.size()));
    for (unsigned int v = 0; v < aPositions.size(); ++v) p->SetVertexPosition(v, aPositions[v]);
    for (unsigned int f = 0; f < aUse.size(); ++f)
        for (unsigned int k = 0; k < aUse[f].size(); ++k) p->SetFaceVertexIndex(f, k, aUse[f][k]);
    p->RecalculateAdjacency();
    p->RecalculateNormals();
    return p;
}

// Divisions below 1 become 1. Lattice coordinates 0..d map to -0.5..0.5 times the size on each
// axis, which centres the box on the origin. With d 4 and size x 10, lattice x 1 lands at
// (0.25-0.5)*10 = -2.5.
SubdivisionLevel* BoxMesh(const Vector& vSize, int iDivisions, Faces eFaces) {
    const int d = iDivisions < 1 ? 1 : iDivisions;
    std::vector<Vector> aLattice;
    FaceList aQuads;
    cubeLattice(d, aLattice, aQuads);
    for (Vector& v : aLattice)
        v = Vector((v.x / d - 0.5f) * vSize.x, (v.y / d - 0.5f) * vSize.y, (v.z / d - 0.5f) * vSize.z);
    return outward(MeshFromLists(aLattice, shaped(aQuads, eFaces), eFaces));
}

// Lattice points are first mapped onto the cube [-1,1]^3 and then pushed onto the sphere by
// normalizing, which keeps the six-sided grid pattern. With d 2, the side centre (2,1,1) maps to
// (1,0,0) and then to (fRadius,0,0).
SubdivisionLevel* SphereMesh(float fRadius, int iDivisions, Faces eFaces) {
    const int d = iDivisions < 1 ? 1 : iDivisions;
    std::vector<Vector> aLattice;
    FaceList aQuads;
    cubeLattice(d, aLattice, aQuads);
    for (Vector& v : aLattice) {
        Vector c(2.0f * v.x / d - 1.0f, 2.0f * v.y / d - 1.0f, 2.0f * v.z / d - 1.0f);
        v = c.Normalized() * fRadius;
    }
    return outward(MeshFromLists(aLattice, shaped(aQuads, eFaces), eFaces));
}

// Fewer than 3 segments or sides become 3. Ring i sits at angle u around the y axis and side j at
// angle v around the tube. A vertex therefore lies fMajor + fMinor*cos v from the y axis at height
// fMinor*sin v, and vertex (i,j) has index i*m + j.
SubdivisionLevel* TorusMesh(float fMajor, float fMinor, int iSegments, int iSides, Faces eFaces) {
    const int n = iSegments < 3 ? 3 : iSegments, m = iSides < 3 ? 3 : iSides;
    std::vector<Vector> aPositions;
    for (int i = 0; i < n; ++i) {
        double u = 2.0 * kPi * i / n;
        for (int j = 0; j < m; ++j) {
            double v = 2.0 * kPi * j / m;
            double r = fMajor + fMinor * std::cos(v);
            aPositions.push_back(Vector(static_cast<float>(r * std::cos(u)), static_cast<float>(fMinor * std::sin(v)),
                                        static_cast<float>(r * std::sin(u))));
        }
    }
    FaceList aQuads;
    // The modulo wraps the last ring and side back to the first, which closes the surface without
    // duplicate vertices. With n 3, at(3, j) is the same vertex as at(0, j).
    auto at = [&](int i, int j) { return static_cast<unsigned int>((i % n) * m + (j % m)); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) aQuads.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
    return outward(MeshFromLists(aPositions, shaped(aQuads, eFaces), eFaces));
}

// Builds a flat grid in the y = 0 plane, centred on the origin, with at least one cell each way.
// Vertex (i,j) has index i*(nz+1)+j. The grid is open, so it does not go through outward, and the
// quad order below alone fixes its facing.
SubdivisionLevel* GridMesh(float fWidth, float fDepth, int iCellsX, int iCellsZ, Faces eFaces) {
    const int nx = iCellsX < 1 ? 1 : iCellsX, nz = iCellsZ < 1 ? 1 : iCellsZ;
    std::vector<Vector> aPositions;
    aPositions.reserve(static_cast<std::size_t>(nx + 1) * (nz + 1));
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= nz; ++j)
            aPositions.push_back(Vector((static_cast<float>(i) / nx - 0.5f) * fWidth, 0.0f,
                                        (static_cast<float>(j) / nz - 0.5f) * fDepth));
    auto at = [&](int i, int j) { return static_cast<unsigned int>(i * (nz + 1) + j); };
    FaceList aQuads;
    aQuads.reserve(static_cast<std::size_t>(nx) * nz);
    // First side along +z, then +x: the normal is +y.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) aQuads.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
    return MeshFromLists(aPositions, shaped(aQuads, eFaces), eFaces);
}

// Copies every vertex with its position and selection, then only the faces bDrop does not reject,
// renumbered in their old order. Vertices used only by dropped faces remain in the copy. An empty
// bDrop keeps all faces.
SubdivisionLevel* WithoutFaces(const Mesh& cMesh, const std::function<bool(unsigned int)>& bDrop) {
    const unsigned int s = cMesh.SidesPerFace();
    auto* p = new SubdivisionLevel(cMesh.Type());
    p->SetVertexCount(cMesh.VertexCount());
    for (unsigned int v = 0; v < cMesh.VertexCount(); ++v) {
        p->SetVertexPosition(v, cMesh.VertexPosition(v));
        p->SetVertexSelected(v, cMesh.IsVertexSelected(v));
    }
    std::vector<unsigned int> aKeep;
    for (unsigned int f = 0; f < cMesh.FaceCount(); ++f)
        if (!bDrop || !bDrop(f)) aKeep.push_back(f);
    p->SetFaceCount(static_cast<unsigned int>(aKeep.size()));
    for (unsigned int i = 0; i < aKeep.size(); ++i) {
        // Face i of the copy is face aKeep[i] of the source, so each selection flag follows its
        // face rather than its old index.
        for (unsigned int k = 0; k < s; ++k) p->SetFaceVertexIndex(i, k, cMesh.FaceVertexIndex(aKeep[i], k));
        p->SetFaceSelected(i, cMesh.IsFaceSelected(aKeep[i]));
    }
    p->RecalculateAdjacency();
    p->RecalculateNormals();
    return p;
}

// A null level leaves the new geometry without a current level. Otherwise the level becomes
// current, and the geometry's destructor deletes it.
Geometry* MakeGeometry(SubdivisionLevel* pLevel, const QString& sName, const Vector& vPosition) {
    auto* g = dynamic_cast<Geometry*>(Geometry::CreateInstances(1));
    if (pLevel) {
        g->AddLevel(pLevel, false);
        g->SetCurrentLevel(pLevel);
    }
    g->SetName(sName);
    g->Transformation()->SetPosition(vPosition);
    return g;
}

// Does the same as MakeGeometry, then adds the result to the scene.
Geometry* AddGeometry(SubdivisionLevel* pLevel, const QString& sName, const Vector& vPosition) {
    Geometry* g = MakeGeometry(pLevel, sName, vPosition);
    TheKernel()->Scene()->AddGeometry(g, false);
    return g;
}

// Selects each face that bSelect accepts, together with its corner vertices. Nothing already
// selected is cleared, so repeated calls add up.
void SelectFaces(Mesh& cMesh, const std::function<bool(unsigned int)>& bSelect) {
    const unsigned int s = cMesh.SidesPerFace();
    for (unsigned int f = 0; f < cMesh.FaceCount(); ++f) {
        if (!bSelect(f)) continue;
        cMesh.SetFaceSelected(f, true);
        for (unsigned int k = 0; k < s; ++k) cMesh.SetVertexSelected(cMesh.FaceVertexIndex(f, k), true);
    }
}

// Clears both face and vertex selection.
void ClearFaceSelection(Mesh& cMesh) {
    for (unsigned int f = 0; f < cMesh.FaceCount(); ++f) cMesh.SetFaceSelected(f, false);
    for (unsigned int v = 0; v < cMesh.VertexCount(); ++v) cMesh.SetVertexSelected(v, false);
}

MudboxCurve* AddMeshCurve(const QList<Vector>& aPoints, const QList<Vector>& aNormals, bool bClosed) {
    auto* c = new MudboxCurve;
    c->SetCurveKind(MudboxCurve::kindMesh);
    c->SetClosed(bClosed);
    // Points past the end of aNormals get a zero normal.
    for (int i = 0; i < aPoints.size(); ++i) c->AddControlPoint(aPoints[i], i < aNormals.size() ? aNormals[i] : Vector());
    return addSelectedAlone(c);
}

// Snaps each point to the nearest spot on the current level in world space, by brute force over
// every triangle, so the cost grows with points times faces. Quads are tested as the fan
// (c0,c1,c2) and (c0,c2,c3). Without a current level the points stay as given, with zero normals.
MudboxCurve* AddCurveOnGeometry(const Geometry& cGeometry, const QList<Vector>& aPoints, bool bClosed) {
    QList<Vector> aOnSurface, aNormals;
    const Mesh* pMesh = cGeometry.CurrentLevel();
    const Matrix m = cGeometry.Transformation()->ForwardMatrix();
    std::vector<Vector> aWorld;
    if (pMesh)
        for (unsigned int v = 0; v < pMesh->VertexCount(); ++v) aWorld.push_back(m.Transform(pMesh->VertexPosition(v)));
    for (const Vector& p : aPoints) {
        Vector vBest = p, vNormal;
        float fBest = std::numeric_limits<float>::infinity();
        if (pMesh) {
            const unsigned int s = pMesh->SidesPerFace();
            for (unsigned int f = 0; f < pMesh->FaceCount(); ++f) {
                Vector c[4];
                for (unsigned int k = 0; k < s; ++k) c[k] = aWorld[pMesh->FaceVertexIndex(f, k)];
                for (unsigned int t = 0; t + 2 < s; ++t) {
                    Vector q = closestOnTriangle(p, c[0], c[t + 1], c[t + 2]);
                    Vector d = q - p;
                    float fDist = dot(d, d);
                    if (fDist < fBest) {
                        fBest = fDist;
                        vBest = q;
                        // A quad's normal is the cross product of its two diagonals, so one normal
                        // serves both of its triangles. A triangle uses its two edges from c0.
                        vNormal = (s == 4 ? cross(c[2] - c[0], c[3] - c[1]) : cross(c[1] - c[0], c[2] - c[0])).Normalized();
                    }
                }
            }
        }
        aOnSurface << vBest;
        aNormals << vNormal;
    }
    return AddMeshCurve(aOnSurface, aNormals, bClosed);
}

// Stores each world point as its camera projection: x times the camera's ViewWidthFactor, y as
// projected, and the depth replaced by 0.
MudboxCurve* AddViewCurve(const QList<Vector>& aWorldPoints, bool bClosed) {
    const Camera* pCamera = TheKernel()->Scene()->ActiveCamera();
    auto* c = new MudboxCurve;
    c->SetCurveKind(MudboxCurve::kindView);
    c->SetClosed(bClosed);
    for (const Vector& p : aWorldPoints) {
        Vector v = pCamera->Project(p);
        c->AddControlPoint(Vector(v.x * pCamera->ViewWidthFactor(), v.y, 0.0f), Vector());
    }
    return addSelectedAlone(c);
}

// Sums a · (b x d) over each fan triangle in double precision; each term is six times the volume
// of the tetrahedron the triangle forms with the origin. For a closed mesh the origin cancels out,
// and the result is positive when faces wind counter-clockwise seen from outside. The triangle
// (1,0,0), (0,1,0), (0,0,1) alone adds 1/6.
double SignedVolume(const Mesh& cMesh, const Matrix& mWorld) {
    const unsigned int s = cMesh.SidesPerFace();
    double fSum = 0.0;
    for (unsigned int f = 0; f < cMesh.FaceCount(); ++f) {
        Vector c[4];
        for (unsigned int k = 0; k < s; ++k) c[k] = mWorld.Transform(cMesh.VertexPosition(cMesh.FaceVertexIndex(f, k)));
        for (unsigned int t = 0; t + 2 < s; ++t) {
            const Vector &a = c[0], &b = c[t + 1], &d = c[t + 2];
            fSum += static_cast<double>(a.x) * (static_cast<double>(b.y) * d.z - static_cast<double>(b.z) * d.y) +
                    static_cast<double>(a.y) * (static_cast<double>(b.z) * d.x - static_cast<double>(b.x) * d.z) +
                    static_cast<double>(a.z) * (static_cast<double>(b.x) * d.y - static_cast<double>(b.y) * d.x);
        }
    }
    return fSum / 6.0;
}

// Each directed edge must occur exactly once and its reverse exactly once, which holds only when
// every edge joins two faces that wind opposite ways. The host's adjacency for that edge must also
// name a face containing the reverse edge. A degenerate edge from a vertex to itself fails at
// once.
bool IsClosedAndConsistent(const Mesh& cMesh) {
    const unsigned int s = cMesh.SidesPerFace();
    std::unordered_map<unsigned long long, int> directed;
    // Packs the start index into the high 32 bits and the end index into the low ones. Edge (3,7)
    // becomes 3<<32 | 7, which differs from (7,3).
    auto key = [](unsigned int a, unsigned int b) { return (static_cast<unsigned long long>(a) << 32) | b; };
    for (unsigned int f = 0; f < cMesh.FaceCount(); ++f)
        for (unsigned int k = 0; k < s; ++k)
            ++directed[key(cMesh.FaceVertexIndex(f, k), cMesh.FaceVertexIndex(f, (k + 1) % s))];
    for (unsigned int f = 0; f < cMesh.FaceCount(); ++f)
        for (unsigned int k = 0; k < s; ++k) {
            unsigned int a = cMesh.FaceVertexIndex(f, k), b = cMesh.FaceVertexIndex(f, (k + 1) % s);
            if (a == b || directed[key(a, b)] != 1) return false;
            auto it = directed.find(key(b, a));
            if (it == directed.end() || it->second != 1) return false;
            // The host's neighbour must be the face that runs the edge back.
            int n = s == 4 ? cMesh.QuadAdjacency(f, k) : cMesh.TriangleAdjacency(f, k);
            if (n < 0 || static_cast<unsigned int>(n) >= cMesh.FaceCount()) return false;
            bool bBack = false;
            for (unsigned int j = 0; j < s; ++j)
                if (cMesh.FaceVertexIndex(n, j) == b && cMesh.FaceVertexIndex(n, (j + 1) % s) == a) bBack = true;
            if (!bBack) return false;
        }
    return true;
}

}  // namespace builders
}  // namespace mudbox

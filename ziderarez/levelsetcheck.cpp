#include "ziderarez/levelsetcheck.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/errorbox.h"
#include "common/memorybudget.h"
#include "common/messages.h"
#include "common/vectorhelpers.h"

namespace {

// Peak bytes of one conversion, its level set included, per voxel of the band's bound
// (getBandVoxels), measured as the rise of the resident set of a whole ZoraZore at
// density 10, with room to spare. OpenVDB fills leaves of 8 x 8 x 8 voxels, so a band
// that spreads over faces fills its leaves well (26 to 40 measured on balls, boxes,
// tori and flat sheets), while the band around a thin edge or a point fills a few
// voxels of each leaf around it (135 to 270 on needles and folded sheets).
const double kFaceVoxelBytes = 44.0;
const double kEdgeVoxelBytes = 340.0;
// A level set kept after its conversion, and meshing a level set into a host mesh (the
// mesh included), as parts of its conversion's bytes.
const double kKeptShare = 0.3;
const double kMeshingShare = 0.65;
// Per input face and vertex: the conversion's point and face lists and OpenVDB's
// per-polygon data (measured 88 for a quad with its vertex).
const double kFaceBytes = 96.0;
const double kVertexBytes = 32.0;
// Thread arenas and stacks the first parallel run touches (measured 50 to 60 MB).
const double kFixedBytes = 64.0 * 1024.0 * 1024.0;

// Index coordinates kept within half of OpenVDB's 32-bit range, beside room for the
// nodes around the box (an upper internal node spans 4096 voxels).
const double kIndexLimit = 1073741824.0;  // 2^30
const double kIndexRoom = 2.0 * 4096.0;

const double kInfinity = std::numeric_limits<double>::infinity();

// Faces or vertices a task surveys at least: a mesh of fewer is read by one thread,
// which takes well under a millisecond, rather than waking every worker for it.
const unsigned int kGrain = 65536u;

QString cornerMessage() { return QString::fromUtf8(msg::kObjectCornerOutside); }
QString nonFiniteMessage() { return QString::fromUtf8(msg::kObjectNotFinite); }
QString rangeMessage() { return QString::fromUtf8(msg::kObjectOutOfRange); }

bool isFiniteMatrix(const mudbox::Matrix& cMatrix) {
    for (const auto& aRow : cMatrix.m)
        for (float f : aRow)
            if (!std::isfinite(f)) return false;
    return true;
}

struct FacePass {
    bool bOutside = false;
    double dTwiceArea = 0.0, dEdgeTurn = 0.0, dCornerAngle = 0.0;
};

const double kPi = 3.14159265358979323846;

// The longest fan a vertex's walk follows; a longer one counts as open.
const int kMaxFan = 64;

// One face of a mesh as read by the survey: its corners' vertices and world points.
struct FaceCorners {
    unsigned int n = 0;
    unsigned int aIndex[4];
    openvdb::Vec3d aPoint[4];
};

class FaceReader {
public:
    FaceReader(const mudbox::Mesh& cMesh, const mudbox::Matrix& m)
        : m_cMesh(cMesh), m_m(m), m_iVertices(cMesh.VertexCount()), m_iFaces(cMesh.FaceCount()),
          m_iCorners(cMesh.Type() == mudbox::Topology::typeTriangular ? 3u : 4u) {}

    unsigned int corners() const { return m_iCorners; }
    // False when a corner lies outside the mesh.
    bool read(unsigned int f, FaceCorners& c) const {
        c.n = m_iCorners;
        for (unsigned int k = 0; k < m_iCorners; ++k) {
            c.aIndex[k] = m_cMesh.FaceVertexIndex(f, k);
            if (c.aIndex[k] >= m_iVertices) return false;
            c.aPoint[k] = openvdb::Vec3d(getWorldPoint(m_cMesh.VertexPosition(c.aIndex[k]), m_m));
        }
        return true;
    }
    // The face across side k (corner k to corner k + 1), or -1 when there is none.
    int neighbour(unsigned int f, unsigned int k) const {
        const int g = m_iCorners == 3 ? m_cMesh.TriangleAdjacency(f, k) : m_cMesh.QuadAdjacency(f, k);
        return g >= 0 && static_cast<unsigned int>(g) < m_iFaces ? g : -1;
    }

private:
    const mudbox::Mesh& m_cMesh;
    const mudbox::Matrix& m_m;
    const unsigned int m_iVertices, m_iFaces, m_iCorners;
};

// The corner opposite side k within the triangle that holds it (a quad is the two
// triangles 0 1 2 and 0 2 3, as the level-set conversion splits it).
unsigned int oppositeCorner(unsigned int n, unsigned int k) {
    if (n == 3) return (k + 2) % 3;
    return (k == 0 || k == 3) ? 2u : 0u;
}

// Unit direction from the edge a b into its triangle (towards o), or zero when the
// triangle has no extent across the edge.
openvdb::Vec3d intoTriangle(const openvdb::Vec3d& a, const openvdb::Vec3d& b, const openvdb::Vec3d& o) {
    const openvdb::Vec3d e = b - a, d = o - a;
    const double ee = e.dot(e);
    if (!(ee > 0.0)) return openvdb::Vec3d(0.0);
    const openvdb::Vec3d u = d - e * (d.dot(e) / ee);
    const double uu = u.length();
    return uu > 1e-9 * std::sqrt(ee) ? u / uu : openvdb::Vec3d(0.0);
}

// The angle of directions from which an edge between two triangles is nearest: π less
// the angle between the triangles; π when either has no extent across it.
double edgeTurn(const openvdb::Vec3d& u, const openvdb::Vec3d& v) {
    if (u.lengthSqr() == 0.0 || v.lengthSqr() == 0.0) return kPi;
    return kPi - std::acos(std::max(-1.0, std::min(1.0, u.dot(v))));
}

// Edge-turn sum of side k of face f: its half of the edge's term (the neighbour's side
// brings the other half), the whole term for a side without neighbour.
double sideTurn(const FaceReader& r, unsigned int f, const FaceCorners& c, unsigned int k) {
    const unsigned int k1 = (k + 1) % c.n;
    const openvdb::Vec3d &a = c.aPoint[k], &b = c.aPoint[k1];
    const double dLength = (b - a).length();
    if (dLength == 0.0) return 0.0;
    const int g = r.neighbour(f, k);
    FaceCorners d;
    if (g < 0 || !r.read(static_cast<unsigned int>(g), d)) return kPi * dLength;
    for (unsigned int j = 0; j < d.n; ++j) {
        const unsigned int j1 = (j + 1) % d.n;
        const bool bSame = (d.aIndex[j] == c.aIndex[k] && d.aIndex[j1] == c.aIndex[k1]) ||
                           (d.aIndex[j] == c.aIndex[k1] && d.aIndex[j1] == c.aIndex[k]);
        if (!bSame) continue;
        const openvdb::Vec3d u = intoTriangle(a, b, c.aPoint[oppositeCorner(c.n, k)]);
        const openvdb::Vec3d v = intoTriangle(a, b, d.aPoint[oppositeCorner(d.n, j)]);
        return 0.5 * edgeTurn(u, v) * dLength;
    }
    return kPi * dLength;
}

// This corner's share of a bound of the solid angle from which its vertex is nearest.
// That angle lies in the directions at or beyond a right angle from every edge at the
// vertex, whose solid angle is 2π less the perimeter of the edges' convex hull on the
// unit sphere; the perimeter is at least four times the radius of the least cap that
// holds the edges, which is at least acos(|Σ e| / count). The walk goes round the fan
// of faces through the neighbours. The fan's corner on its lowest face takes the whole
// bound and the others none: a walk that meets a lower face ends there. A fan that does
// not close within kMaxFan faces, or a vertex without edges, takes the whole sphere for
// each corner whose walk meets no lower face (at least the lowest one's).
double cornerAngle(const FaceReader& r, unsigned int f, const FaceCorners& c, unsigned int k) {
    const unsigned int v = c.aIndex[k];
    const openvdb::Vec3d p = c.aPoint[k];
    openvdb::Vec3d vSum(0.0);
    int iEdges = 0;
    auto addEdge = [&](const openvdb::Vec3d& q) {
        const openvdb::Vec3d e = q - p;
        const double l = e.length();
        if (l > 0.0 && std::isfinite(l)) {
            vSum += e / l;
            ++iEdges;
        }
    };
    const unsigned int n = c.n;
    addEdge(c.aPoint[(k + 1) % n]);
    addEdge(c.aPoint[(k + n - 1) % n]);
    // At face iCur, corner iCorner, the walk leaves across the side towards vertex iTo.
    FaceCorners cur = c;
    unsigned int iCur = f, iCorner = k, iTo = c.aIndex[(k + n - 1) % n];
    int iFan = 1;
    bool bClosed = false;
    for (;;) {
        const unsigned int iNext = (iCorner + 1) % cur.n, iPrev = (iCorner + cur.n - 1) % cur.n;
        unsigned int iSide;
        if (cur.aIndex[iNext] == iTo) iSide = iCorner;
        else if (cur.aIndex[iPrev] == iTo) iSide = iPrev;
        else break;
        const int g = r.neighbour(iCur, iSide);
        if (g < 0) break;
        if (static_cast<unsigned int>(g) == f) {
            // Back at the first face, through its other side at the vertex.
            bClosed = iTo == c.aIndex[(k + 1) % n];
            break;
        }
        if (static_cast<unsigned int>(g) < f) return 0.0;
        if (iFan == kMaxFan || !r.read(static_cast<unsigned int>(g), cur)) break;
        unsigned int iFound = 0, iCount = 0;
        for (unsigned int j = 0; j < cur.n; ++j)
            if (cur.aIndex[j] == v) {
                iFound = j;
                ++iCount;
            }
        if (iCount != 1) break;
        const unsigned int iA = cur.aIndex[(iFound + 1) % cur.n], iB = cur.aIndex[(iFound + cur.n - 1) % cur.n];
        if (iA != iTo && iB != iTo) break;
        addEdge(cur.aPoint[(iFound + 1) % cur.n]);
        addEdge(cur.aPoint[(iFound + cur.n - 1) % cur.n]);
        iCur = static_cast<unsigned int>(g);
        iCorner = iFound;
        iTo = iA == iTo ? iB : iA;
        ++iFan;
    }
    if (!bClosed || iEdges == 0) return 4.0 * kPi;
    const double dRadius = std::acos(std::max(0.0, std::min(1.0, vSum.length() / iEdges)));
    return std::max(0.0, 2.0 * kPi - 4.0 * dRadius);
}

FacePass surveyFaces(const mudbox::Mesh& cMesh, const mudbox::Matrix& m, bool bBand) {
    const FaceReader r(cMesh, m);
    return tbb::parallel_reduce(
        tbb::blocked_range<unsigned int>(0u, cMesh.FaceCount(), kGrain), FacePass(),
        [&](const tbb::blocked_range<unsigned int>& range, FacePass s) {
            FaceCorners c;
            for (unsigned int f = range.begin(); f != range.end() && !s.bOutside; ++f) {
                if (!r.read(f, c)) {
                    s.bOutside = true;
                    break;
                }
                if (!bBand) continue;
                const openvdb::Vec3d* p = c.aPoint;
                s.dTwiceArea += (p[1] - p[0]).cross(p[2] - p[0]).length();
                if (c.n == 4) {
                    s.dTwiceArea += (p[2] - p[0]).cross(p[3] - p[0]).length();
                    // The fold along the diagonal between the quad's two triangles.
                    s.dEdgeTurn += edgeTurn(intoTriangle(p[0], p[2], p[1]), intoTriangle(p[0], p[2], p[3])) *
                                   (p[2] - p[0]).length();
                }
                for (unsigned int k = 0; k < c.n; ++k) {
                    s.dEdgeTurn += sideTurn(r, f, c, k);
                    s.dCornerAngle += cornerAngle(r, f, c, k);
                }
            }
            return s;
        },
        [](FacePass a, const FacePass& b) {
            a.bOutside = a.bOutside || b.bOutside;
            a.dTwiceArea += b.dTwiceArea;
            a.dEdgeTurn += b.dEdgeTurn;
            a.dCornerAngle += b.dCornerAngle;
            return a;
        });
}

struct VertexPass {
    bool bLocalNonFinite = false;
    bool bWorldNonFinite = false;
    openvdb::Vec3d vMin{kInfinity}, vMax{-kInfinity};
};

VertexPass surveyVertices(const mudbox::Mesh& cMesh, const mudbox::Matrix& m) {
    return tbb::parallel_reduce(
        tbb::blocked_range<unsigned int>(0u, cMesh.VertexCount(), kGrain), VertexPass(),
        [&](const tbb::blocked_range<unsigned int>& r, VertexPass s) {
            for (unsigned int i = r.begin(); i != r.end(); ++i) {
                const mudbox::Vector p = cMesh.VertexPosition(i);
                if (!isFiniteVector(p)) {
                    s.bLocalNonFinite = true;
                    break;
                }
                const openvdb::Vec3s w = getWorldPoint(p, m);
                if (!std::isfinite(w.x()) || !std::isfinite(w.y()) || !std::isfinite(w.z())) {
                    s.bWorldNonFinite = true;
                    continue;
                }
                s.vMin = openvdb::math::minComponent(s.vMin, openvdb::Vec3d(w));
                s.vMax = openvdb::math::maxComponent(s.vMax, openvdb::Vec3d(w));
            }
            return s;
        },
        [](VertexPass a, const VertexPass& b) {
            a.bLocalNonFinite = a.bLocalNonFinite || b.bLocalNonFinite;
            a.bWorldNonFinite = a.bWorldNonFinite || b.bWorldNonFinite;
            a.vMin = openvdb::math::minComponent(a.vMin, b.vMin);
            a.vMax = openvdb::math::maxComponent(a.vMax, b.vMax);
            return a;
        });
}

}  // namespace

LevelSetSurvey getLevelSetSurvey(const mudbox::Geometry& cGeometry, bool bBand) {
    LevelSetSurvey cSurvey;
    const mudbox::Mesh* pMesh = cGeometry.CurrentLevel();
    if (!pMesh || pMesh->FaceCount() == 0) return cSurvey;
    cSurvey.iVertices = pMesh->VertexCount();
    cSurvey.iFaces = pMesh->FaceCount();
    const mudbox::Matrix m = cGeometry.Transformation()->ForwardMatrix();

    const FacePass cFaces = surveyFaces(*pMesh, m, bBand);
    if (cFaces.bOutside) {
        cSurvey.sFault = cornerMessage();
        return cSurvey;
    }
    const VertexPass cVertices = surveyVertices(*pMesh, m);
    if (cVertices.bLocalNonFinite || !isFiniteMatrix(m)) {
        cSurvey.sFault = nonFiniteMessage();
        return cSurvey;
    }
    // Finite points that leave the floats in world space lie beyond every index range.
    cSurvey.vMin = cVertices.bWorldNonFinite ? openvdb::Vec3d(-kInfinity) : cVertices.vMin;
    cSurvey.vMax = cVertices.bWorldNonFinite ? openvdb::Vec3d(kInfinity) : cVertices.vMax;
    cSurvey.dArea = 0.5 * cFaces.dTwiceArea;
    cSurvey.dEdgeTurn = cFaces.dEdgeTurn;
    cSurvey.dCornerAngle = cFaces.dCornerAngle;
    return cSurvey;
}

namespace {

// The band's bound in voxels: over the faces, along the edges and round the vertices,
// and of the box.
struct BandParts {
    double dFaces, dEdges, dBox;
};

BandParts getBandParts(const LevelSetSurvey& s, double h) {
    // Voxel centres within the band's half width lie within w of the surface, and their
    // unit cells within w plus half a diagonal; a whole diagonal leaves room for
    // OpenVDB's rounding at the band's edge.
    const double w = kLevelSetHalfWidth + std::sqrt(3.0);
    BandParts c;
    c.dFaces = 2.0 * w * s.dArea / (h * h);
    c.dEdges = 0.5 * w * w * s.dEdgeTurn / h + w * w * w / 3.0 * s.dCornerAngle;
    c.dBox = 1.0;
    for (int k = 0; k < 3; ++k) c.dBox *= std::max(0.0, s.vMax[k] - s.vMin[k]) / h + 2.0 * w + 1.0;
    return c;
}

// Peak bytes of converting the input at h, its level set included.
double conversionBytes(const LevelSetSurvey& s, double h) {
    const BandParts c = getBandParts(s, h);
    const double dBytes = std::min(kFaceVoxelBytes * c.dFaces + kEdgeVoxelBytes * c.dEdges, kEdgeVoxelBytes * c.dBox);
    return std::isnan(dBytes) ? kInfinity : dBytes;
}

}  // namespace

double getBandVoxels(const LevelSetSurvey& s, double h) {
    const BandParts c = getBandParts(s, h);
    const double dVoxels = std::min(c.dFaces + c.dEdges, c.dBox);
    return std::isnan(dVoxels) ? kInfinity : dVoxels;
}

bool isInIndexRange(const openvdb::Vec3d& vMin, const openvdb::Vec3d& vMax, double dVoxelSize) {
    if (!(dVoxelSize > 0.0) || !std::isfinite(dVoxelSize)) return false;
    const double dRoom = kLevelSetHalfWidth + kIndexRoom;
    for (int k = 0; k < 3; ++k) {
        const double dLow = std::fabs(vMin[k] / dVoxelSize), dHigh = std::fabs(vMax[k] / dVoxelSize);
        // Written so that NaN fails.
        if (!(dLow + dRoom <= kIndexLimit && dHigh + dRoom <= kIndexLimit)) return false;
    }
    return true;
}

std::uint64_t getLevelSetWorkBytes(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize,
                                   int iResults) {
    // Conversions run one after the other, each beside the level sets made before it;
    // then every result is meshed beside all of them (a split first copies them all).
    // A result's surface lies on its inputs' surfaces.
    double dKept = 0.0, dPeak = 0.0, dSurface = 0.0;
    for (const LevelSetSurvey* pInput : aInputs) {
        const double dConversion = conversionBytes(*pInput, dVoxelSize);
        const double dLists =
            kFaceBytes * static_cast<double>(pInput->iFaces) + kVertexBytes * static_cast<double>(pInput->iVertices);
        dPeak = std::max(dPeak, dKept + dConversion + dLists);
        dKept += kKeptShare * dConversion;
        dSurface += dConversion;
    }
    const double dResults = static_cast<double>(std::max(iResults, 1));
    dPeak = std::max(dPeak, dResults * (dKept + kMeshingShare * dSurface));
    const double dBytes = kFixedBytes + dPeak;
    // Beyond what any machine has, and NaN, read as the largest amount.
    if (!(dBytes < 1.8e19)) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(dBytes);
}

QString getLevelSetWorkFault(std::initializer_list<const mudbox::Geometry*> aSources, double dVoxelSize,
                             int iResults, const mudbox::Geometry* pTool) {
    std::vector<const mudbox::Geometry*> aGeometries;
    if (pTool) aGeometries.push_back(pTool);
    aGeometries.insert(aGeometries.end(), aSources.begin(), aSources.end());
    std::vector<LevelSetSurvey> aSurveys;
    aSurveys.reserve(aGeometries.size());
    for (const mudbox::Geometry* pGeometry : aGeometries) {
        aSurveys.push_back(getLevelSetSurvey(*pGeometry));
        const LevelSetSurvey& s = aSurveys.back();
        // An object without faces is the empty set: each command carries on with it.
        if (s.iFaces == 0) continue;  // nothing to check; it adds nothing to the work
        if (!s.sFault.isEmpty()) return s.sFault;
        if (!isInIndexRange(s.vMin, s.vMax, dVoxelSize)) return rangeMessage();
    }
    std::vector<const LevelSetSurvey*> aInputs;
    for (const LevelSetSurvey& s : aSurveys) aInputs.push_back(&s);
    if (!isMemoryAvailable(getLevelSetWorkBytes(aInputs, dVoxelSize, iResults))) return getMemoryMessage();
    return QString();
}

bool refuseLevelSetWork(std::initializer_list<const mudbox::Geometry*> aSources, double dVoxelSize, int iResults,
                        const mudbox::Geometry* pTool) {
    const QString sFault = getLevelSetWorkFault(aSources, dVoxelSize, iResults, pTool);
    if (sFault.isEmpty()) return false;
    showErrorBox(sFault);
    return true;
}

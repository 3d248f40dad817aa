#include "ziderarez/levelsetcheck.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>
#include <limits>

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
const unsigned int kGrain = 4096u;

QString cornerMessage() { return QString::fromUtf8(msg::kObjectCornerOutside); }
QString nonFiniteMessage() { return QString::fromUtf8(msg::kObjectNotFinite); }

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

// Reads the faces of a mesh of N corners a face for the survey: corners first (checked
// against the vertex count), world points only where a bound needs them. The corner
// count is fixed at compile time: corners are counted round a face in the inner loops.
template <unsigned int N>
class FaceReader {
public:
    FaceReader(const mudbox::Mesh& cMesh, const mudbox::Matrix& m)
        : m_cMesh(cMesh), m_m(m), m_iVertices(cMesh.VertexCount()), m_iFaces(cMesh.FaceCount()) {}

    // False when a corner lies outside the mesh.
    bool indices(unsigned int f, unsigned int* aIndex) const {
        for (unsigned int k = 0; k < N; ++k) {
            aIndex[k] = m_cMesh.FaceVertexIndex(f, k);
            if (aIndex[k] >= m_iVertices) return false;
        }
        return true;
    }
    openvdb::Vec3d point(unsigned int v) const { return openvdb::Vec3d(getWorldPoint(m_cMesh.VertexPosition(v), m_m)); }
    // The face across side k (corner k to corner k + 1), or -1 when there is none.
    int neighbour(unsigned int f, unsigned int k) const {
        const int g = N == 3 ? m_cMesh.TriangleAdjacency(f, k) : m_cMesh.QuadAdjacency(f, k);
        return g >= 0 && static_cast<unsigned int>(g) < m_iFaces ? g : -1;
    }

private:
    const mudbox::Mesh& m_cMesh;
    const mudbox::Matrix& m_m;
    const unsigned int m_iVertices, m_iFaces;
};

// The corner opposite side k within the triangle that holds it (a quad is the two
// triangles 0 1 2 and 0 2 3, as the level-set conversion splits it).
template <unsigned int n>
unsigned int oppositeCorner(unsigned int k) {
    if (n == 3) return (k + 2) % 3;
    return (k == 0 || k == 3) ? 2u : 0u;
}

// The first side of a face (corners aIndex) that joins vertices a and b either way, or
// n when none does.
template <unsigned int n>
unsigned int sideOf(const unsigned int* aIndex, unsigned int a, unsigned int b) {
    for (unsigned int j = 0; j < n; ++j) {
        const unsigned int c = aIndex[j], d = aIndex[(j + 1) % n];
        if ((c == a && d == b) || (c == b && d == a)) return j;
    }
    return n;
}

// The direction from the edge a b into its triangle (towards o), scaled by |b - a|²,
// or zero when the triangle has no extent across the edge.
openvdb::Vec3d intoTriangle(const openvdb::Vec3d& a, const openvdb::Vec3d& b, const openvdb::Vec3d& o) {
    const openvdb::Vec3d e = b - a, d = o - a;
    const double ee = e.dot(e);
    const openvdb::Vec3d u = d * ee - e * d.dot(e);
    return u.lengthSqr() > 1e-18 * ee * ee * ee ? u : openvdb::Vec3d(0.0);
}

// acos(x) for x in [0, 1] within 2e-8 (a minimax polynomial times sqrt(1 - x)): a few
// multiplications where the library's acos costs far more, for every edge and vertex.
double acosUnit(double x) {
    const double p = 1.5707963050 +
                     x * (-0.2145988016 +
                          x * (0.0889789874 +
                               x * (-0.0501743046 +
                                    x * (0.0308918810 + x * (-0.0170881256 + x * (0.0066700901 - x * 0.0012624911))))));
    return std::sqrt(1.0 - x) * p;
}
// asin(s) for s in [0, 1/2] from above: its series to s³, the rest bounded by 0.1 s⁵.
double asinSmall(double s) { return s * (1.0 + s * s * (1.0 / 6.0 + 0.1 * s * s)); }
// Room above the polynomial's error and the rounding, so that the bounds stay bounds.
const double kAcosRoom = 1e-7;

// The angle of directions from which an edge between two triangles is nearest: π less
// the angle between the triangles' directions u and v across it (of any length), from
// above; π when either has no extent across it.
double edgeTurn(const openvdb::Vec3d& u, const openvdb::Vec3d& v) {
    const double uv = u.lengthSqr() * v.lengthSqr();
    if (!(uv > 0.0) || !std::isfinite(uv)) return kPi;
    const double dDot = -u.dot(v);
    if (dDot > 0.0) {
        // A gentle turn, the usual case, by its sine.
        const double dSine2 = u.cross(v).lengthSqr() / uv;
        if (dSine2 <= 0.25) return asinSmall(std::sqrt(dSine2)) + kAcosRoom;
    }
    const double c = std::max(-1.0, std::min(1.0, dDot / std::sqrt(uv)));
    return std::min(kPi, (c >= 0.0 ? acosUnit(c) : kPi - acosUnit(-c)) + kAcosRoom);
}

// Edge-turn sum of side k of face f (corners aIndex, points p): the whole edge's term
// when f and the face across are each other's neighbours there and f is the lower of
// the two (the higher adds nothing), half of it otherwise (the face across brings the
// other half), π times the length for a side without a face across.
template <unsigned int n>
double sideTurn(const FaceReader<n>& r, unsigned int f, const unsigned int* aIndex, const openvdb::Vec3d* p,
                unsigned int k) {
    const unsigned int k1 = (k + 1) % n;
    const openvdb::Vec3d &a = p[k], &b = p[k1];
    const int g = r.neighbour(f, k);
    unsigned int d[4];
    const unsigned int j = g >= 0 && r.indices(static_cast<unsigned int>(g), d) ? sideOf<n>(d, aIndex[k], aIndex[k1]) : n;
    if (j == n) return kPi * (b - a).length();
    const bool bPaired = static_cast<unsigned int>(g) != f &&
                         r.neighbour(static_cast<unsigned int>(g), j) == static_cast<int>(f) &&
                         sideOf<n>(aIndex, d[j], d[(j + 1) % n]) == k;
    if (bPaired && static_cast<unsigned int>(g) < f) return 0.0;
    const double dLength = (b - a).length();
    if (dLength == 0.0) return 0.0;
    const openvdb::Vec3d u = intoTriangle(a, b, p[oppositeCorner<n>(k)]);
    const openvdb::Vec3d v = intoTriangle(a, b, r.point(d[oppositeCorner<n>(j)]));
    return (bPaired ? 1.0 : 0.5) * edgeTurn(u, v) * dLength;
}

// This corner's share of a bound of the solid angle from which its vertex is nearest.
// That angle lies in the directions at or beyond a right angle from every edge at the
// vertex, whose solid angle is 2π less the perimeter of the edges' convex hull on the
// unit sphere; the perimeter is at least four times the radius of the least cap that
// holds the edges, which is at least acos(|Σ e| / count) (for any weights of the
// edges). The walk goes round the fan of faces through the neighbours. The fan's corner
// on its lowest face takes the whole bound and the others none: a walk that meets a
// lower face ends there, before reading it. A fan that does not close within kMaxFan
// faces, or a vertex without edges, takes the whole sphere for each corner whose walk
// meets no lower face (at least the lowest one's).
template <unsigned int n>
double cornerAngle(const FaceReader<n>& r, unsigned int f, const unsigned int* aIndex, const openvdb::Vec3d* p,
                   unsigned int k) {
    const unsigned int v = aIndex[k], iClose = aIndex[(k + 1) % n];
    // At face iCur, corner iCorner, the walk leaves across the side towards vertex iTo;
    // the far ends of the fan's edges beyond the first face's are kept for its end.
    unsigned int cur[4] = {aIndex[0], aIndex[1], aIndex[2], n == 4 ? aIndex[3] : 0u};
    unsigned int iCur = f, iCorner = k, iTo = aIndex[(k + n - 1) % n];
    unsigned int aFar[kMaxFan];
    int iFan = 1, iFar = 0;
    bool bClosed = false;
    for (;;) {
        const unsigned int iNext = (iCorner + 1) % n, iPrev = (iCorner + n - 1) % n;
        unsigned int iSide;
        if (cur[iNext] == iTo) iSide = iCorner;
        else if (cur[iPrev] == iTo) iSide = iPrev;
        else break;
        const int g = r.neighbour(iCur, iSide);
        if (g < 0) break;
        if (static_cast<unsigned int>(g) == f) {
            // Back at the first face, through its other side at the vertex.
            bClosed = iTo == iClose;
            break;
        }
        if (static_cast<unsigned int>(g) < f) return 0.0;
        if (iFan == kMaxFan || !r.indices(static_cast<unsigned int>(g), cur)) break;
        unsigned int iFound = 0, iCount = 0;
        for (unsigned int j = 0; j < n; ++j)
            if (cur[j] == v) {
                iFound = j;
                ++iCount;
            }
        if (iCount != 1) break;
        const unsigned int iA = cur[(iFound + 1) % n], iB = cur[(iFound + n - 1) % n];
        if (iA != iTo && iB != iTo) break;
        iCur = static_cast<unsigned int>(g);
        iCorner = iFound;
        iTo = iA == iTo ? iB : iA;
        // Each edge once: the first face's two are counted at the end.
        if (iTo != iClose) aFar[iFar++] = iTo;
        ++iFan;
    }
    if (!bClosed) return 4.0 * kPi;

    const openvdb::Vec3d& q = p[k];
    openvdb::Vec3d vSum(0.0);
    int iEdges = 0;
    auto addEdge = [&](const openvdb::Vec3d& o) {
        const openvdb::Vec3d e = o - q;
        const double l = e.length();
        if (l > 0.0 && std::isfinite(l)) {
            vSum += e * (1.0 / l);
            ++iEdges;
        }
    };
    addEdge(p[(k + 1) % n]);
    addEdge(p[(k + n - 1) % n]);
    for (int i = 0; i < iFar; ++i) addEdge(r.point(aFar[i]));
    if (iEdges == 0) return 4.0 * kPi;
    // 2π - 4 acos(m) = 4 asin(m).
    const double dMean = std::max(0.0, std::min(1.0, vSum.length() / iEdges));
    if (dMean <= 0.5) return 4.0 * (asinSmall(dMean) + kAcosRoom);
    return std::max(0.0, 2.0 * kPi - 4.0 * (acosUnit(dMean) - kAcosRoom));
}

template <unsigned int n>
FacePass surveyFaces(const mudbox::Mesh& cMesh, const mudbox::Matrix& m, bool bBand) {
    const FaceReader<n> r(cMesh, m);
    return tbb::parallel_reduce(
        tbb::blocked_range<unsigned int>(0u, cMesh.FaceCount(), kGrain), FacePass(),
        [&](const tbb::blocked_range<unsigned int>& range, FacePass s) {
            unsigned int aIndex[4];
            openvdb::Vec3d p[4];
            for (unsigned int f = range.begin(); f != range.end() && !s.bOutside; ++f) {
                if (!r.indices(f, aIndex)) {
                    s.bOutside = true;
                    break;
                }
                if (!bBand) continue;
                for (unsigned int k = 0; k < n; ++k) p[k] = r.point(aIndex[k]);
                s.dTwiceArea += (p[1] - p[0]).cross(p[2] - p[0]).length();
                if (n == 4) {
                    s.dTwiceArea += (p[2] - p[0]).cross(p[3] - p[0]).length();
                    // The fold along the diagonal between the quad's two triangles.
                    s.dEdgeTurn += edgeTurn(intoTriangle(p[0], p[2], p[1]), intoTriangle(p[0], p[2], p[3])) *
                                   (p[2] - p[0]).length();
                }
                for (unsigned int k = 0; k < n; ++k) {
                    s.dEdgeTurn += sideTurn(r, f, aIndex, p, k);
                    s.dCornerAngle += cornerAngle(r, f, aIndex, p, k);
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
    cSurvey.pGeometry = &cGeometry;
    const mudbox::Mesh* pMesh = cGeometry.CurrentLevel();
    if (!pMesh || pMesh->FaceCount() == 0) return cSurvey;
    cSurvey.iVertices = pMesh->VertexCount();
    cSurvey.iFaces = pMesh->FaceCount();
    const mudbox::Matrix m = cGeometry.Transformation()->ForwardMatrix();

    const FacePass cFaces = pMesh->Type() == mudbox::Topology::typeTriangular ? surveyFaces<3>(*pMesh, m, bBand)
                                                                                : surveyFaces<4>(*pMesh, m, bBand);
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
    if (bBand) {
        cSurvey.dArea = 0.5 * cFaces.dTwiceArea;
        cSurvey.dEdgeTurn = cFaces.dEdgeTurn;
        cSurvey.dCornerAngle = cFaces.dCornerAngle;
    } else {
        cSurvey.dArea = cSurvey.dEdgeTurn = cSurvey.dCornerAngle = kInfinity;
    }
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

#include "ziderarez/levelsetcheck.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/errorbox.h"
#include "common/memorybudget.h"
#include "common/vectorhelpers.h"

namespace {

// Peak bytes per surface voxel (surface area over voxel area). Measured as the rise of
// the resident set: a whole ZoraZore took 290 to 325 on spheres of quads and of
// triangles, a turned box and a torus of 0.35 to 5.6 million surface voxels; a union of
// two overlapping spheres 210 to 240 per input surface voxel. Each passed under an
// address-space cap of exactly the estimate below. The figures leave a fifth or more
// to spare:
// - one conversion, its level set included;
const double kConversionBytes = 360.0;
// - a level set kept after its conversion (OpenVDB counts 73 of its own; the rest is
//   what the allocator keeps around it);
const double kLevelSetBytes = 100.0;
// - meshing a level set into a host mesh, the mesh included (a sphere has 1.5 quads
//   per surface voxel, other shapes up to 1.73).
const double kMeshingBytes = 220.0;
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

QString cornerMessage() { return QStringLiteral("The object has faces with corners outside its mesh."); }
QString nonFiniteMessage() { return QStringLiteral("The object has vertices at non-finite positions."); }
QString rangeMessage() { return QStringLiteral("The object is too large or too far from the origin for this density."); }

bool isFiniteMatrix(const mudbox::Matrix& cMatrix) {
    for (const auto& aRow : cMatrix.m)
        for (float f : aRow)
            if (!std::isfinite(f)) return false;
    return true;
}

// Twice the area of the triangle, in double.
double twiceArea(const openvdb::Vec3s& a, const openvdb::Vec3s& b, const openvdb::Vec3s& c) {
    const openvdb::Vec3d u = openvdb::Vec3d(b) - openvdb::Vec3d(a), v = openvdb::Vec3d(c) - openvdb::Vec3d(a);
    return u.cross(v).length();
}

struct FacePass {
    bool bOutside = false;
    double dTwiceArea = 0.0;
};

FacePass surveyFaces(const mudbox::Mesh& cMesh, const mudbox::Matrix& m) {
    const unsigned int iVertices = cMesh.VertexCount();
    const unsigned int iCorners = cMesh.Type() == mudbox::Topology::typeTriangular ? 3u : 4u;
    return tbb::parallel_reduce(
        tbb::blocked_range<unsigned int>(0u, cMesh.FaceCount(), kGrain), FacePass(),
        [&](const tbb::blocked_range<unsigned int>& r, FacePass s) {
            for (unsigned int f = r.begin(); f != r.end() && !s.bOutside; ++f) {
                unsigned int aCorner[4];
                for (unsigned int c = 0; c < iCorners; ++c) {
                    aCorner[c] = cMesh.FaceVertexIndex(f, c);
                    if (aCorner[c] >= iVertices) s.bOutside = true;
                }
                if (s.bOutside) break;
                const openvdb::Vec3s p0 = getWorldPoint(cMesh.VertexPosition(aCorner[0]), m);
                const openvdb::Vec3s p1 = getWorldPoint(cMesh.VertexPosition(aCorner[1]), m);
                const openvdb::Vec3s p2 = getWorldPoint(cMesh.VertexPosition(aCorner[2]), m);
                s.dTwiceArea += twiceArea(p0, p1, p2);
                if (iCorners == 4) s.dTwiceArea += twiceArea(p0, p2, getWorldPoint(cMesh.VertexPosition(aCorner[3]), m));
            }
            return s;
        },
        [](FacePass a, const FacePass& b) {
            a.bOutside = a.bOutside || b.bOutside;
            a.dTwiceArea += b.dTwiceArea;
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

// Surface voxels of an input: its area over the voxel area, but no more than the band
// can hold when it fills the box.
double surfaceVoxels(const LevelSetSurvey& s, double h) {
    const double dBand = 2.0 * kLevelSetHalfWidth;
    double dBoxVoxels = 1.0;
    for (int k = 0; k < 3; ++k) dBoxVoxels *= std::max(0.0, s.vMax[k] - s.vMin[k]) / h + dBand + 1.0;
    return std::min(s.dArea / (h * h), dBoxVoxels / dBand);
}

}  // namespace

LevelSetSurvey getLevelSetSurvey(const mudbox::Geometry& cGeometry) {
    LevelSetSurvey cSurvey;
    const mudbox::Mesh* pMesh = cGeometry.CurrentLevel();
    if (!pMesh || pMesh->FaceCount() == 0) return cSurvey;
    cSurvey.iVertices = pMesh->VertexCount();
    cSurvey.iFaces = pMesh->FaceCount();
    const mudbox::Matrix m = cGeometry.Transformation()->ForwardMatrix();

    const FacePass cFaces = surveyFaces(*pMesh, m);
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
    return cSurvey;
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
        const double dVoxels = surfaceVoxels(*pInput, dVoxelSize);
        const double dLists =
            kFaceBytes * static_cast<double>(pInput->iFaces) + kVertexBytes * static_cast<double>(pInput->iVertices);
        dPeak = std::max(dPeak, dKept + kConversionBytes * dVoxels + dLists);
        dKept += kLevelSetBytes * dVoxels;
        dSurface += dVoxels;
    }
    const double dResults = static_cast<double>(std::max(iResults, 1));
    dPeak = std::max(dPeak, dResults * (dKept + kMeshingBytes * dSurface));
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

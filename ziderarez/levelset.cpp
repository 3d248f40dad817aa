// Level-set conversion shared by the voxel commands: density level to voxel size, host
// mesh to narrow-band level set, level set to a new quad geometry.
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <openvdb/util/NullInterrupter.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "ziderarez/levelsetcheck.h"
#include "ziderarez/ziderarezwindow.h"

double ZideRarez::getVoxelSize(int iDensityLevel) {
    static const double aSizes[9] = {3.0, 2.0, 1.0, 0.5, 0.3, 0.15, 0.12, 0.1, 0.09};
    // Levels below 2 wrap to large values, so one test covers both ends.
    const unsigned int iIndex = static_cast<unsigned int>(iDensityLevel) - 2u;
    return iIndex > 8u ? 4.0 : aSizes[iIndex];
}

openvdb::FloatGrid::Ptr ZideRarez::geoToGrid(const mudbox::Geometry& cGeometry,
                                             const openvdb::math::Transform& cTransform) {
    const mudbox::Mesh* pMesh = cGeometry.CurrentLevel();
    const unsigned int iVertexCount = pMesh ? pMesh->VertexCount() : 0;
    const unsigned int iFaceCount = pMesh ? pMesh->FaceCount() : 0;
    const bool bQuads = pMesh && pMesh->Type() != 0;
    // The commands refuse faulty input with a message before they get here; this keeps
    // it from OpenVDB on any other way in.
    if (iFaceCount > 0) {
        const LevelSetSurvey cSurvey = getLevelSetSurvey(cGeometry);
        if (!cSurvey.sFault.isEmpty() || !isInIndexRange(cSurvey.vMin, cSurvey.vMax, cTransform.voxelSize()[0]))
            return nullptr;
    }

    const mudbox::Matrix m = cGeometry.Transformation()->ForwardMatrix();
    std::vector<openvdb::Vec3s> aPoints(iVertexCount);
    for (unsigned int i = 0; i < iVertexCount; ++i) aPoints[i] = getWorldPoint(pMesh->VertexPosition(i), m);

    openvdb::util::NullInterrupter cInterrupter;
    if (bQuads) {
        std::vector<openvdb::Vec4I> aQuads(iFaceCount);
        for (unsigned int f = 0; f < iFaceCount; ++f)
            aQuads[f] = openvdb::Vec4I(pMesh->FaceVertexIndex(f, 0), pMesh->FaceVertexIndex(f, 1),
                                       pMesh->FaceVertexIndex(f, 2), pMesh->FaceVertexIndex(f, 3));
        return openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(cInterrupter, cTransform, aPoints, aQuads,
                                                                  kLevelSetHalfWidth);
    }
    std::vector<openvdb::Vec3I> aTriangles(iFaceCount);
    for (unsigned int f = 0; f < iFaceCount; ++f)
        aTriangles[f] = openvdb::Vec3I(pMesh->FaceVertexIndex(f, 0), pMesh->FaceVertexIndex(f, 1),
                                       pMesh->FaceVertexIndex(f, 2));
    return openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(cInterrupter, cTransform, aPoints, aTriangles,
                                                              kLevelSetHalfWidth);
}

namespace {

// Drops the shells of the mesh that enclose less than a voxel's volume (a sheet of a
// flat object, a speck of a tiny one, a sliver or cavity where two surfaces graze):
// artefacts of the voxels, not a shape the voxel size can hold. Points and quads of the
// other shells keep their order; nothing changes when every shell stays.
void dropSubVoxelShells(const openvdb::FloatGrid& cGrid, std::vector<openvdb::Vec3s>& aPoints,
                        std::vector<openvdb::Vec4I>& aQuads) {
    const std::size_t iPoints = aPoints.size();
    std::vector<unsigned int> aParent(iPoints);
    std::iota(aParent.begin(), aParent.end(), 0u);
    auto root = [&](unsigned int v) {
        while (aParent[v] != v) v = aParent[v] = aParent[aParent[v]];
        return v;
    };
    for (const openvdb::Vec4I& q : aQuads)
        for (int k = 1; k < 4; ++k) {
            const unsigned int a = root(q[0]), b = root(q[k]);
            if (a != b) aParent[std::max(a, b)] = std::min(a, b);
        }
    // Six times the volume each shell encloses, by the host's winding (volumeToMesh's
    // reversed), from the shell's first point so that far shells keep their precision.
    std::vector<double> aVolume(iPoints, 0.0);
    for (const openvdb::Vec4I& q : aQuads) {
        const unsigned int r = root(q[0]);
        const openvdb::Vec3d o(aPoints[r]);
        const openvdb::Vec3d a = openvdb::Vec3d(aPoints[q[3]]) - o, b = openvdb::Vec3d(aPoints[q[2]]) - o,
                             c = openvdb::Vec3d(aPoints[q[1]]) - o, d = openvdb::Vec3d(aPoints[q[0]]) - o;
        aVolume[r] += a.dot(b.cross(c)) + a.dot(c.cross(d));
    }
    const double h = cGrid.voxelSize()[0];
    const double dVoxel6 = 6.0 * h * h * h;
    std::vector<unsigned int> aShellOf(iPoints, 0u);
    std::vector<unsigned int> aRoots;
    for (unsigned int v = 0; v < iPoints; ++v) {
        const unsigned int r = root(v);
        if (r == v) {
            aShellOf[v] = static_cast<unsigned int>(aRoots.size());
            aRoots.push_back(v);
        }
    }
    std::vector<std::uint8_t> aDrop(aRoots.size(), 0);
    bool bAny = false;
    for (std::size_t i = 0; i < aRoots.size(); ++i)
        if (std::fabs(aVolume[aRoots[i]]) < dVoxel6) aDrop[i] = bAny = true;
    if (!bAny) return;

    std::vector<unsigned int> aNewIndex(iPoints, ~0u);
    std::size_t iKept = 0;
    for (unsigned int v = 0; v < iPoints; ++v)
        if (!aDrop[aShellOf[root(v)]]) {
            aNewIndex[v] = static_cast<unsigned int>(iKept);
            aPoints[iKept++] = aPoints[v];
        }
    aPoints.resize(iKept);
    std::size_t iQuads = 0;
    for (const openvdb::Vec4I& q : aQuads)
        if (!aDrop[aShellOf[root(q[0])]])
            aQuads[iQuads++] = openvdb::Vec4I(aNewIndex[q[0]], aNewIndex[q[1]], aNewIndex[q[2]], aNewIndex[q[3]]);
    aQuads.resize(iQuads);
}

}  // namespace

mudbox::Geometry* ZideRarez::gridToGeo(const openvdb::FloatGrid& cGrid, QString sName, mudbox::Vector& vCentroid) {
    // Owned here until returned: a geometry or mesh that is not returned is deleted.
    std::unique_ptr<mudbox::Node> pNode(mudbox::Geometry::CreateInstances(1));
    mudbox::Geometry* pGeometry = dynamic_cast<mudbox::Geometry*>(pNode.get());
    if (!pGeometry) return nullptr;
    pGeometry->SetName(sName);

    std::vector<openvdb::Vec3s> aPoints;
    std::vector<openvdb::Vec4I> aQuads;
    openvdb::tools::volumeToMesh(cGrid, aPoints, aQuads, 0.0);
    dropSubVoxelShells(cGrid, aPoints, aQuads);
    if (aPoints.size() < 3) return nullptr;

    std::unique_ptr<mudbox::Mesh> pMesh(mudbox::TheKernel()->Scene()->CreateMesh(mudbox::Topology::typeQuadric));
    mudbox::SubdivisionLevel* pLevel = dynamic_cast<mudbox::SubdivisionLevel*>(pMesh.get());
    if (!pLevel) return nullptr;
    const unsigned int iPointCount = static_cast<unsigned int>(aPoints.size());
    const unsigned int iQuadCount = static_cast<unsigned int>(aQuads.size());
    pMesh->SetVertexCount(iPointCount);
    pMesh->SetFaceCount(iQuadCount);

    float fX = 0.0f, fY = 0.0f, fZ = 0.0f;
    for (const openvdb::Vec3s& p : aPoints) {
        fX += p.x();
        fY += p.y();
        fZ += p.z();
    }
    const float fCount = static_cast<float>(iPointCount);
    const mudbox::Vector vMean(fX / fCount, fY / fCount, fZ / fCount);
    vCentroid = vMean;

    // Each element is written once, so blocks run side by side; the first touches of the
    // mesh's fresh memory are then shared out too.
    mudbox::Mesh& cMesh = *pMesh;
    tbb::parallel_for(tbb::blocked_range<unsigned int>(0u, iPointCount, 16384u),
                      [&](const tbb::blocked_range<unsigned int>& r) {
                          for (unsigned int i = r.begin(); i != r.end(); ++i) {
                              const openvdb::Vec3s& p = aPoints[i];
                              cMesh.SetVertexPosition(i, mudbox::Vector(p.x() - vMean.x, p.y() - vMean.y, p.z() - vMean.z));
                          }
                      });
    // volumeToMesh winds its quads the other way round from the host's outward faces.
    tbb::parallel_for(tbb::blocked_range<unsigned int>(0u, iQuadCount, 16384u),
                      [&](const tbb::blocked_range<unsigned int>& r) {
                          for (unsigned int f = r.begin(); f != r.end(); ++f) {
                              const openvdb::Vec4I& q = aQuads[f];
                              cMesh.SetFaceVertexIndex(f, 0, q[3]);
                              cMesh.SetFaceVertexIndex(f, 1, q[2]);
                              cMesh.SetFaceVertexIndex(f, 2, q[1]);
                              cMesh.SetFaceVertexIndex(f, 3, q[0]);
                          }
                      });
    // The lists are no longer needed; give their memory back before the host's updates.
    std::vector<openvdb::Vec3s>().swap(aPoints);
    std::vector<openvdb::Vec4I>().swap(aQuads);
    pMesh->RecalculateAdjacency();
    pMesh->RecalculateNormals();

    pGeometry->AddLevel(pLevel, false);
    pMesh.release();
    pGeometry->SetCurrentLevel(pLevel);
    pNode.release();
    return pGeometry;
}

#include "ziderarez/levelset.h"

#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <openvdb/util/NullInterrupter.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "ziderarez/levelsetcheck.h"

double getVoxelSize(int iDensityLevel) {
    static const double aSizes[9] = {3.0, 2.0, 1.0, 0.5, 0.3, 0.15, 0.12, 0.1, 0.09};
    // Levels below 2 wrap to large values, so one test covers both ends.
    const unsigned int iIndex = static_cast<unsigned int>(iDensityLevel) - 2u;
    return iIndex > 8u ? 4.0 : aSizes[iIndex];
}

openvdb::FloatGrid::Ptr geoToGrid(const mudbox::Geometry& cGeometry, const openvdb::math::Transform& cTransform) {
    const mudbox::Mesh* pMesh = cGeometry.CurrentLevel();
    // The commands refuse faulty input with a message before they get here, from their
    // own survey; this keeps it from OpenVDB on any other way in.
    if (!pMesh || pMesh->FaceCount() == 0) return emptyLevelSet(cTransform);
    return geoToGrid(cGeometry, cTransform, getLevelSetSurvey(cGeometry, false));
}

openvdb::FloatGrid::Ptr geoToGrid(const mudbox::Geometry& cGeometry, const openvdb::math::Transform& cTransform,
                                  const LevelSetSurvey& cSurvey) {
    const mudbox::Mesh* pMesh = cGeometry.CurrentLevel();
    // OpenVDB gives its own transform to a grid made of nothing.
    if (!pMesh || pMesh->FaceCount() == 0) return emptyLevelSet(cTransform);
    if (!cSurvey.sFault.isEmpty() || !isInIndexRange(cSurvey.vMin, cSurvey.vMax, cTransform.voxelSize()[0]))
        return nullptr;

    const WorldMesh w = getWorldMesh(cGeometry);
    openvdb::util::NullInterrupter cInterrupter;
    // Any face type but triangles is read as quads.
    if (pMesh->Type() != mudbox::Topology::typeTriangular)
        return openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(cInterrupter, cTransform, w.aPoints, w.aQuads,
                                                                  kLevelSetHalfWidth);
    return openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(cInterrupter, cTransform, w.aPoints, w.aTriangles,
                                                              kLevelSetHalfWidth);
}

openvdb::FloatGrid::Ptr emptyLevelSet(const openvdb::math::Transform& cTransform) {
    openvdb::FloatGrid::Ptr pGrid =
        openvdb::FloatGrid::create(kLevelSetHalfWidth * static_cast<float>(cTransform.voxelSize()[0]));
    pGrid->setTransform(cTransform.copy());
    pGrid->setGridClass(openvdb::GRID_LEVEL_SET);
    return pGrid;
}

namespace {

// Drops the shells of the mesh that enclose less than a voxel's volume (a sheet of a
// flat object, a speck of a tiny one, a sliver or cavity where two surfaces graze),
// unless an input had a shell like it there: the rest are artefacts of the voxels, not
// a shape the voxel size can hold. Points and quads of the other shells keep their
// order; nothing changes when every shell stays.
void dropNewSubVoxelShells(const openvdb::FloatGrid& cGrid, const InputShells& cInputs,
                           std::vector<openvdb::Vec3s>& aPoints, std::vector<openvdb::Vec4I>& aQuads) {
    const MeshShells s = getMeshShells(aPoints, aQuads, -1.0);  // volumeToMesh winds inwards
    const double h = cGrid.voxelSize()[0];
    std::vector<std::uint8_t> aDrop(s.aShells.size(), 0);
    bool bAny = false;
    for (std::size_t i = 0; i < s.aShells.size(); ++i)
        if (std::fabs(s.aShells[i].dVolume) < h * h * h && !cInputs.hadShellLike(s.aShells[i], h))
            aDrop[i] = bAny = true;
    if (!bAny) return;

    std::vector<unsigned int> aNewIndex(aPoints.size(), ~0u);
    std::size_t iKept = 0;
    for (std::size_t v = 0; v < aPoints.size(); ++v)
        if (!aDrop[s.aShellOf[v]]) {
            aNewIndex[v] = static_cast<unsigned int>(iKept);
            aPoints[iKept++] = aPoints[v];
        }
    aPoints.resize(iKept);
    std::size_t iQuads = 0;
    for (const openvdb::Vec4I& q : aQuads)
        if (!aDrop[s.aShellOf[q[0]]])
            aQuads[iQuads++] = openvdb::Vec4I(aNewIndex[q[0]], aNewIndex[q[1]], aNewIndex[q[2]], aNewIndex[q[3]]);
    aQuads.resize(iQuads);
}

}  // namespace

mudbox::Geometry* gridToGeo(const openvdb::FloatGrid& cGrid, QString sName, mudbox::Vector& vCentroid,
                            const InputShells& cInputs) {
    // Owned here until returned: a geometry or mesh that is not returned is deleted.
    std::unique_ptr<mudbox::Node> pNode(mudbox::Geometry::CreateInstances(1));
    mudbox::Geometry* pGeometry = dynamic_cast<mudbox::Geometry*>(pNode.get());
    if (!pGeometry) return nullptr;
    pGeometry->SetName(sName);

    std::vector<openvdb::Vec3s> aPoints;
    std::vector<openvdb::Vec4I> aQuads;
    openvdb::tools::volumeToMesh(cGrid, aPoints, aQuads, 0.0);
    dropNewSubVoxelShells(cGrid, cInputs, aPoints, aQuads);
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

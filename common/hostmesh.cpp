/*
 * Turns plain position and face lists into a host mesh, wraps such a mesh as the only level of a
 * new geometry, and prices meshes in bytes for the memory checks. A tool builds with
 * buildHostMesh, passes the mesh to makeGeometryWithLevel, and holds the result as a
 * ResultGeometry until an operation takes it. UnusedResultDeleter then disposes of a result nobody
 * took.
 */
#include "common/hostmesh.h"

#include "common/meshhelpers.h"

std::unique_ptr<mudbox::Mesh> buildHostMesh(mudbox::Topology::FaceType eType,
                                            const mudbox::Store<mudbox::Vector>& aPositions,
                                            const mudbox::Store<FaceCornerInfo>& aFaces) {
    // Held in a unique_ptr from the start, so a host allocation error thrown by any later call
    // frees the half-built mesh.
    std::unique_ptr<mudbox::Mesh> pMesh(mudbox::TheKernel()->Scene()->CreateMesh(eType));
    if (!pMesh) return nullptr;
    // Only the first three corners of a FaceCornerInfo are read for triangles; the fourth is
    // ignored.
    const unsigned int iSides = getCornerCount(eType);
    const unsigned int iVertices = static_cast<unsigned int>(aPositions.ItemCount());
    const unsigned int iFaces = static_cast<unsigned int>(aFaces.ItemCount());
    pMesh->SetVertexCount(iVertices);
    pMesh->SetFaceCount(iFaces);
    for (unsigned int i = 0; i < iVertices; ++i) pMesh->SetVertexPosition(i, aPositions[i]);
    for (unsigned int f = 0; f < iFaces; ++f)
        for (unsigned int c = 0; c < iSides; ++c)
            pMesh->SetFaceVertexIndex(f, c, static_cast<unsigned int>(aFaces[f].corners[c]));
    pMesh->RecalculateAdjacency();
    pMesh->RecalculateNormals();
    return pMesh;
}

std::uint64_t getHostMeshBytes(std::uint64_t V, std::uint64_t F, mudbox::Topology::FaceType eType) {
    const std::uint64_t iCorners = getCornerCount(eType);
    // Per face, each corner costs 2*4 bytes for index and neighbour plus 16 for the update work,
    // plus one flag byte: a triangle costs 24+1+48 = 73 bytes, a quad 32+1+64 = 97.
    return V * (sizeof(mudbox::Vector) + 1 + sizeof(mudbox::PackedNormal)) + F * (2 * 4 * iCorners + 1) +
           F * iCorners * 16;
}

std::uint64_t getMeshListBytes(std::uint64_t V, std::uint64_t F) {
    // FaceCornerInfo is four 32-bit ints, so each face costs 16 bytes whether it is a triangle or
    // a quad.
    return V * sizeof(mudbox::Vector) + F * sizeof(FaceCornerInfo);
}

void UnusedResultDeleter::operator()(mudbox::Geometry* pGeometry) const {
    // Removed from the scene first, so the scene keeps no pointer to the geometry deleted on the
    // next line.
    mudbox::TheKernel()->Scene()->RemoveGeometry(pGeometry);
    delete pGeometry;
}

ResultGeometry makeGeometryWithLevel(const QString& sName, std::unique_ptr<mudbox::Mesh> pMesh) {
    std::unique_ptr<mudbox::Node> pNode(mudbox::Geometry::CreateInstances(1));
    auto* pLevel = dynamic_cast<mudbox::SubdivisionLevel*>(pMesh.get());
    // On this early return pMesh and pNode still own their objects, so both are freed here.
    if (!pLevel || !dynamic_cast<mudbox::Geometry*>(pNode.get())) return nullptr;
    ResultGeometry pGeometry(static_cast<mudbox::Geometry*>(pNode.release()));
    pGeometry->SetName(sName);
    pGeometry->AddLevel(pLevel, false);
    // Released only after AddLevel has returned, so if it throws, the mesh is still freed by
    // pMesh.
    pMesh.release();  // the geometry owns its level
    pGeometry->SetCurrentLevel(pLevel);
    return pGeometry;
}

// Moving plain mesh lists into the host: the one build sequence every tool uses.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include <mudbox/mudbox.h>

#include "common/facerecords.h"

// A new host mesh of the face type holding the positions and faces (three corners a
// face for triangles, four for quads), its two post-build updates done. Null when the
// host makes no mesh. Throws the host's allocation error when memory is refused.
std::unique_ptr<mudbox::Mesh> buildHostMesh(mudbox::Topology::FaceType eType,
                                            const mudbox::Store<mudbox::Vector>& aPositions,
                                            const mudbox::Store<FaceCornerInfo>& aFaces);

// Bytes a host mesh of V vertices and F faces of the face type holds once built: per
// vertex its position, selection flag and packed normal; per face its corners,
// neighbours and selection flag; and what its post-build updates work in, about four
// words a corner. The one size model every tool weighs its host meshes by.
std::uint64_t getHostMeshBytes(std::uint64_t V, std::uint64_t F, mudbox::Topology::FaceType eType);

// Bytes of a mesh of V vertices and F faces held as plain lists (positions and
// FaceCornerInfo records).
std::uint64_t getMeshListBytes(std::uint64_t V, std::uint64_t F);

// Deletes a result geometry that no operation took, first taking it out of the scene
// should an apply have failed half-way after adding it: nothing refers to it then.
struct UnusedResultDeleter {
    void operator()(mudbox::Geometry* pGeometry) const;
};
// Holds a new result geometry until an operation has it; release() then.
using ResultGeometry = std::unique_ptr<mudbox::Geometry, UnusedResultDeleter>;

// A new named geometry, not in the scene, whose only and current level is the mesh.
// Null, with the mesh released, when the host makes no geometry or the mesh cannot be
// a level.
ResultGeometry makeGeometryWithLevel(const QString& sName, std::unique_ptr<mudbox::Mesh> pMesh);

// Shells of meshes on plain lists (points joined through faces), and the shells a voxel
// command's inputs had: a result shell smaller than a voxel is kept only when an input
// had one like it at that place.
#pragma once

#include <initializer_list>
#include <vector>

#include <openvdb/openvdb.h>

#include <mudbox/mudbox.h>

// A geometry's current level in world space, as the level sets are made from it: quads
// for a quad mesh, triangles for a triangle mesh (the other list empty). Corners are read
// as they stand; the survey checks them first.
struct WorldMesh {
    std::vector<openvdb::Vec3s> aPoints;
    std::vector<openvdb::Vec4I> aQuads;
    std::vector<openvdb::Vec3I> aTriangles;
};
WorldMesh getWorldMesh(const mudbox::Geometry& cGeometry);

// One shell: its box and the volume it encloses (positive when its faces turn outwards,
// negative inside out, about zero for a sheet), in world space.
struct ShellExtent {
    openvdb::Vec3d vMin, vMax;
    double dVolume = 0.0;
};

// Every point's shell (an index into aShells) and the shells; a point of no face is a
// shell of its own with no volume.
struct MeshShells {
    std::vector<unsigned int> aShellOf;
    std::vector<ShellExtent> aShells;
};

// The shells of faces (openvdb::Vec3I or Vec4I corners, a quad as the triangles 0 1 2
// and 0 2 3) over the points. Volumes are taken by the corners' order times dWinding:
// 1 for the host's outward order, -1 for volumeToMesh's. Corners must index the points.
template <class Face>
MeshShells getMeshShells(const std::vector<openvdb::Vec3s>& aPoints, const std::vector<Face>& aFaces,
                         double dWinding);

// The shells a command's input geometries had, in world space: read on the first call
// to shells(), at most once, and only when a result needs them.
class InputShells {
public:
    InputShells() = default;  // no input: every small result shell is new
    InputShells(std::initializer_list<const mudbox::Geometry*> aInputs) : m_aInputs(aInputs) {}

    // True when an input had a shell like cShell (a result shell under one voxel of
    // dVoxelSize) at its place; see the definition for what counts as like.
    bool hadShellLike(const ShellExtent& cShell, double dVoxelSize) const;

private:
    const std::vector<ShellExtent>& shells() const;

    std::vector<const mudbox::Geometry*> m_aInputs;
    mutable bool m_bRead = false;
    mutable std::vector<ShellExtent> m_aShells;  // enclosing a volume, by vMin.x
};

// Union, difference and intersection of two narrow-band level sets, as the voxel
// commands combine their objects.
#pragma once

#include <vector>

#include <openvdb/openvdb.h>

// Kind of combination of objects A and B.
enum BoolType { BoolUnion = 0, BoolDifference = 1, BoolIntersection = 2 };

// Combines cA with cB in place: eType BoolUnion gives A ∪ B, BoolDifference A − B,
// BoolIntersection A ∩ B. Both are float level sets on the same transform; cA holds
// the result afterwards and cB is consumed (not to be used again).
//
// The combination is OpenVDB's csgUnion / csgDifference / csgIntersection with pruning
// on and cancelled tiles kept. Those take the voxelwise min or max of the two fields,
// so where the surfaces cross at a shallow angle the samples of the thin wedge between
// them can come apart from the rest of the result (single voxels, short runs along the
// crossing), and volumeToMesh closes each into a sliver shell of its own.
//
// Guarantee: a piece of the result that the combination cut loose from both inputs
// (bordered by voxels each input excludes), lying where both surfaces pass within two
// voxels, of at most 64 voxels and whose shells volumeToMesh would make less than one
// voxel of volume, has the sign of its voxels turned, so it no longer meshes. Pieces are
// told apart as volumeToMesh joins shells, so a turned piece shares no shell with the
// rest. The shells either input has of its own, however small, and all larger pieces
// stay as OpenVDB made them.
// Cost: one pass over the leaves both grids hold, a small search per seed.
void combineLevelSets(openvdb::FloatGrid& cA, openvdb::FloatGrid& cB, BoolType eType);

// The inside voxels (value below 0) of a level set that volumeToMesh puts into one shell
// with the inside voxel p although they share no face with it: corners of one cell whose
// edges it meets at one vertex. How combineLevelSets tells pieces apart, beside shared
// faces; open so that it can be checked against volumeToMesh itself.
std::vector<openvdb::Coord> getJoinedAcross(const openvdb::FloatGrid& cGrid, const openvdb::Coord& p);

// Union, difference and intersection of two narrow-band level sets, as the voxel
// commands combine their objects.
#pragma once

#include <openvdb/openvdb.h>

#include "ziderarez/ziderarezwindow.h"

// Combines cA with cB in place: eType BoolUnion gives A ∪ B, BoolDifference A − B,
// BoolIntersection A ∩ B. Both are float level sets on the same transform; cA holds
// the result afterwards and cB is consumed (not to be used again).
//
// The combination is OpenVDB's csgUnion / csgDifference / csgIntersection with pruning
// on and cancelled tiles kept. Where the two surfaces cross at a shallow angle, the
// samples of the thin wedge between them can come apart from the rest of the result
// (isolated voxels, short runs along the crossing), and volumeToMesh turns each into a
// closed sliver shell. Guarantee: the result holds no shell of less than one voxel of
// volume that the combination cut loose from both inputs. Such pieces have the sign
// of their few voxels turned; everything else, the shells either input already had
// (however small) and every larger piece, is left as OpenVDB made it.
void combineLevelSets(openvdb::FloatGrid& cA, openvdb::FloatGrid& cB, BoolType eType);

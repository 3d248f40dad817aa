// Checks that a voxel command's geometries can be turned into level sets, made before
// anything changes and before OpenVDB sees them.
//
// OpenVDB trusts its input: a corner index past the vertices reads outside the point
// list, a non-finite point or a coordinate past its 32-bit index range makes it spin or
// build garbage, and memory it cannot get ends the process (the allocation error is
// thrown again while its thread-local storage unwinds, past every handler). So each
// command surveys its inputs in one read-only linear pass each and refuses, with one
// error box, what OpenVDB could not take or the machine could not hold.
//
// Guarantees: the survey and the checks read the geometries only; they change nothing,
// allocate nothing in proportion to the mesh and start no OpenVDB work.
#pragma once

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <openvdb/openvdb.h>

#include <mudbox/mudbox.h>

#include "ziderarez/levelset.h"

// What one pass over a geometry's current level in world space finds.
struct LevelSetSurvey {
    // Why OpenVDB cannot be given the geometry at all, or empty: a face corner at or
    // past the vertex count, a vertex or the local-to-world matrix not finite. The other
    // fields are only meaningful when this is empty. A geometry without a level or
    // without faces has no fault (it converts to an empty level set) and iFaces 0.
    QString sFault;
    openvdb::Vec3d vMin{0.0}, vMax{0.0};  // world box of the vertices
    double dArea = 0.0;         // world surface area (a quad as two triangles)
    // What bounds the points within a distance w of the surface from above, whatever its
    // shape (thin needles and flat or folded sheets included): at most
    // 2·w·dArea + (w²/2)·dEdgeTurn + (w³/3)·dCornerAngle. dEdgeTurn sums, over the
    // edges of the faces as triangles, the edge length times a bound (never below) of the angle of directions
    // from which that edge is nearest (π for an open or folded edge, 0 for a flat one);
    // dCornerAngle sums a bound of the solid angle from which each vertex is nearest.
    double dEdgeTurn = 0.0;
    double dCornerAngle = 0.0;
    std::size_t iVertices = 0, iFaces = 0;
    const mudbox::Geometry* pGeometry = nullptr;  // the geometry surveyed

    // False for a quick survey: its band is taken as its whole box.
    bool isBandMeasured() const { return dArea < HUGE_VAL; }
};

// Surveys the geometry's current level; triangle meshes by three corners a face, any
// other face type by four. Linear in the vertices and faces, run in parallel. Without
// bBand only the fault, the box and the counts are found, at a fraction of the cost
// (dArea, dEdgeTurn and dCornerAngle are infinite, so the band's bound is the box's).
LevelSetSurvey getLevelSetSurvey(const mudbox::Geometry& cGeometry, bool bBand = true);

// True when the world box grown by the band, in voxels of dVoxelSize, stays well inside
// OpenVDB's 32-bit index coordinates (half their range, so that extents and the nodes
// around the box cannot overflow either). False for a voxel size that is not positive
// and finite.
bool isInIndexRange(const openvdb::Vec3d& vMin, const openvdb::Vec3d& vMax, double dVoxelSize);

// Voxels within the reach of an input's narrow band at dVoxelSize (the band's half width
// and a voxel diagonal), from above: the survey's bound, or the box grown by that reach
// when that is smaller. OpenVDB touches no voxel beyond them.
double getBandVoxels(const LevelSetSurvey& cSurvey, double dVoxelSize);

// Estimated peak bytes of a command's level-set work: the surveyed inputs converted in
// the given order at dVoxelSize, each level set kept to the end, then iResults results
// meshed into host meshes (2 for a split, which copies every level set first). Grows
// with the band's voxels (getBandVoxels) and with the input's size; calibrated on
// measured peaks with room to spare.
std::uint64_t getLevelSetWorkBytes(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize,
                                   int iResults = 1);

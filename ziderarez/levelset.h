// Level-set conversion shared by the voxel commands: density level to voxel size, host
// geometry to narrow-band level set, level set to a new quad geometry. Free of window
// state; the window keeps its own names for these (ziderarezwindow.h).
#pragma once

#include <QString>

#include <openvdb/openvdb.h>

#include <mudbox/mudbox.h>

#include "ziderarez/meshshells.h"

struct LevelSetSurvey;

// Half width of every narrow band, in voxels.
constexpr float kLevelSetHalfWidth = 3.0f;

// A local point taken to world space as the row vector (x, y, z, 1) times m, in 32-bit
// floats: the points a level set is made from.
inline openvdb::Vec3s getWorldPoint(const mudbox::Vector& p, const mudbox::Matrix& cMatrix) {
    const float(*m)[4] = cMatrix.m;
    return openvdb::Vec3s(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                          p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]);
}

// Voxel size of a density level: 3.0 for 2 down to 0.09 for 10; 4.0 for any other level.
double getVoxelSize(int iDensityLevel);

// The geometry's current level in world space as a level set on the transform: quads
// for any face type but triangles. Null for faces that the survey faults or a box out
// of index range; the empty level set without faces.
openvdb::FloatGrid::Ptr geoToGrid(const mudbox::Geometry& cGeometry, const openvdb::math::Transform& cTransform);
// The same, judged by cSurvey, a survey of the geometry as it stands (getLevelSetSurvey,
// levelsetcheck.h), instead of a survey of its own.
openvdb::FloatGrid::Ptr geoToGrid(const mudbox::Geometry& cGeometry, const openvdb::math::Transform& cTransform,
                                  const LevelSetSurvey& cSurvey);

// The empty set as a level set on the transform, as geoToGrid makes it from faces.
openvdb::FloatGrid::Ptr emptyLevelSet(const openvdb::math::Transform& cTransform);

// A new named quad geometry (not in the scene) centred on its centroid, which goes to
// vCentroid; null when the level set yields fewer than three points. Shells of less
// than a voxel's volume are left out unless cInputs had one like it there.
mudbox::Geometry* gridToGeo(const openvdb::FloatGrid& cGrid, QString sName, mudbox::Vector& vCentroid,
                            const InputShells& cInputs = InputShells());

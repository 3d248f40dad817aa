// The last two steps every voxel command shares: meshing its final level set and
// putting the mesh into the scene through a DynaGeo.
#pragma once

#include <QString>

#include <openvdb/openvdb.h>

#include <mudbox/mudbox.h>

#include "common/hostmesh.h"
#include "ziderarez/meshshells.h"

// The level set meshed into a new geometry named sName, with vPosition set to the
// centroid taken off its vertices; cInputs are the shells of the objects it was made
// from. Null, after the box "Your action didn't produce a mesh.", when no surface comes
// back.
ResultGeometry meshResult(const openvdb::FloatGrid& cGrid, const QString& sName, mudbox::Vector& vPosition,
                          const InputShells& cInputs);

// Runs a DynaGeo that adds the result at vPosition and replaces or sets aside the
// sources (pSourceB may be null). True once it has run: the scene keeps the result
// then, and pResult lets go of it. A null result ends in DynaGeo's own message.
bool addResult(ResultGeometry& pResult, const mudbox::Vector& vPosition, mudbox::Geometry* pSourceA,
               mudbox::Geometry* pSourceB, bool bReplace);

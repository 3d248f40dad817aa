// Free helpers that read a host geometry or mesh.
#pragma once

#include <mudbox/mudbox.h>

#include "common/facerecords.h"

// True when every side of every face of the current level has a neighbour face (a
// level without faces, or no level at all, counts as closed). Quad meshes are tested
// on four sides, any other face type on three.
bool isGeoClosed(const mudbox::Geometry& cGeometry);

// One record per face side, faces in order, sides in winding order. The caller owns
// the list; a null mesh gives an empty list. Throws the host's allocation error when
// memory is refused (the partial list is released).
mudbox::Store<EdgeMapInfo> getEdgeTable(mudbox::Mesh* pMesh);

// The geometry with this node id while it is in the scene; null for 0, a node that no
// longer lives or is no geometry, and a geometry that has left the scene.
mudbox::Geometry* getSceneGeometry(unsigned int iID);

// Mean of the world positions of the current level's vertices, summed in vertex order
// in 32-bit floats; (0, 0, 0) without any vertices or without a level.
mudbox::Vector getWorldSpaceCenter(const mudbox::Geometry& cGeometry);

// Free helpers that read a host geometry or mesh.
#pragma once

#include <mudbox/mudbox.h>

#include "common/facerecords.h"

// Corners (and sides) of a face of the face type: 4 for quads, 3 for any other type.
unsigned int getCornerCount(mudbox::Topology::FaceType eType);

// True when every side of every face of the current level has a neighbour face (a
// level without faces, or no level at all, counts as closed). Quad meshes are tested
// on four sides, any other face type on three.
bool isGeoClosed(const mudbox::Geometry& cGeometry);

// One record per face side, faces in order, sides in winding order. The caller owns
// the list; a null mesh gives an empty list. Throws the host's allocation error when
// memory is refused (the partial list is released).
mudbox::Store<EdgeMapInfo> getEdgeTable(mudbox::Mesh* pMesh);

// True when the geometry is one of the scene's geometries (false for null).
bool isInScene(const mudbox::Geometry* pGeometry);

// The first scene geometry, in scene order, with this node id; null for 0 and for an
// id that no geometry in the scene carries (deleted, or taken out of the scene).
mudbox::Geometry* getSceneGeometry(unsigned int iID);

// Mean of the world positions of the current level's vertices, summed in vertex order
// in 32-bit floats; (0, 0, 0) without any vertices or without a level.
mudbox::Vector getWorldSpaceCenter(const mudbox::Geometry& cGeometry);

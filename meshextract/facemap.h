// Renumbering of selected faces from several source meshes into one new mesh.
//
// Input: one SelectedFacePatch per source level that has selected faces, in scene
// order: the selection flag of each of its vertices and its selected faces (corners
// are the level's own vertex indices; a triangle's fourth corner is -1).
// Output: the vertex map (which source vertex becomes new vertex i) and the faces
// with their corners renumbered into it.
//
// Guarantees: the flagged vertices come first, grouped by patch in patch order, each
// group in ascending vertex index; every flagged vertex is taken, used or not. A
// corner whose vertex is not flagged still gets a vertex of its own: such vertices
// follow all flagged ones, in the order the faces first use them, so every corner
// points into the new mesh. Faces keep patch order and their order within a patch.
// A corner outside its patch's vertices (negative, or at or past the patch's vertex
// count) is refused before anything is read through it. Time and memory are linear
// in the patches' vertex and face counts.
#pragma once

#include <cstdint>
#include <vector>

#include <mudbox/array.h>

#include "common/facerecords.h"

// One entry of the vertex map: a vertex of a source level.
struct VertexMapInfo {
    std::int32_t geometryIndex;  // scene index of the source geometry
    std::int32_t vertexIndex;    // vertex index in that geometry's current level
};

// The selected part of one source level.
struct SelectedFacePatch {
    std::int32_t geometryIndex = 0;
    mudbox::Store<std::uint8_t> vertexSelected{"extract vertex flags"};  // one per vertex of the level
    mudbox::Store<FaceCornerInfo> faces{"extract source faces"};         // the selected faces only
};

// Fills aVertexMap and aFaces (both emptied first). iSides is 3 or 4. False when a
// corner lies outside its patch; the outputs are then left partial. Throws the host's
// allocation error when memory is refused; the outputs are then left partial too.
bool mapSelectedFaces(const std::vector<SelectedFacePatch>& aPatches, unsigned int iSides,
                      mudbox::Store<VertexMapInfo>& aVertexMap, mudbox::Store<FaceCornerInfo>& aFaces);

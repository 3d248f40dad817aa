// Thickening of an open surface into a closed shell.
//
// Input (ShellSource): the surface's V positions, its V packed vertex normals (three
// int16 components, unit length times 32767), its F faces (3 or 4 corners), and its
// borders: for quads the face across each side (negative on an open side), for
// triangles the surface's edge table. The thickness is in world units.
//
// Output (MeshLists): 2V positions and the faces of the shell, in this order:
//   - vertices 0..V-1: the surface moved along its normals by the thickness, each
//     coordinate p + (n * s) * thickness with n the packed component and s the float
//     nearest 1/32767; vertices V..2V-1: the surface exactly as given;
//   - the F faces unchanged, then the F faces shifted by V with the winding reversed
//     from the first corner ((a, d, c, b) resp. (a, c, b));
//   - walls, faces and sides in order: on a quad side x->y without a neighbour the quad
//     (y, x, x+V, y+V), none on a collapsed side (x = y) of a triangle held as a quad; on a triangle edge x->y that no edge y->x of the surface runs
//     back along, the triangles (y, x, y+V) and (x, x+V, y+V).
// Every wall runs its edges against the faces it meets, so a surface whose faces are
// consistently wound gives a closed, consistently wound shell. Linear time: the
// triangle border test looks up directed edges in a hash set.
#pragma once

#include <cstdint>

#include <mudbox/array.h>
#include <mudbox/math.h>
#include <mudbox/mesh.h>

#include "common/facerecords.h"

// A mesh as plain lists; a triangle's fourth corner is -1.
struct MeshLists {
    mudbox::Store<mudbox::Vector> positions{"extract positions"};
    mudbox::Store<FaceCornerInfo> faces{"extract faces"};
};

struct ShellSource {
    MeshLists mesh;
    bool quads = true;
    mudbox::Store<mudbox::PackedNormal> normals{"extract normals"};
    mudbox::Store<std::int32_t> neighbours{"extract neighbours"};  // quads: 4 per face
    mudbox::Store<EdgeMapInfo> edges{"extract edge table"};       // triangles
};

// Fills cShell (emptied first). Throws the host's allocation error when memory is
// refused.
void thickenShell(const ShellSource& cSource, float fThickness, MeshLists& cShell);

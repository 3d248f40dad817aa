// Making a face list a surface that can be thickened: one vertex per fan.
//
// Input: faces of iSides (3 or 4) corners over iVertices vertices, every corner in
// [0, iVertices).
//
// Two faces at a vertex u belong to one fan when a chain of faces around u links them,
// each step across an edge at u that exactly two faces use, in opposite directions.
// splitVertexFans gives every fan of u after the first its own new vertex: u keeps the
// fan of the first face (in face order) that uses it; the new vertices follow all
// existing ones, ordered by the vertex they copy, then by the first face of their fan.
//
// A quad whose last two corners are one vertex is a triangle held as a quad (the host's
// form): it has three corners and three sides here, and its last corner keeps
// following its third.
//
// Guarantees, for faces without other repeated corners (see mergeRepeatedCorners):
// afterwards every edge is used by one face, or by two faces in opposite directions, and the faces
// at each vertex form one fan: a consistently wound 2-manifold with border, whose
// shell is closed. An edge used by three or more faces, or by two in the same
// direction, is cut apart. Faces and vertices are left exactly as they were when no
// vertex has more than one fan. Time is linear in the corners but for sorting the
// corners at each vertex (its degree); memory is linear.
#pragma once

#include <cstddef>
#include <cstdint>

#include <mudbox/array.h>

#include "common/facerecords.h"

// Merges the repeated corners of every face, in place: its distinct corners are kept in
// the order they first come; a face left with fewer than three is removed; a quad left
// with three becomes a triangle held as a quad, (a, b, c, c). Faces keep their order.
void mergeRepeatedCorners(mudbox::Store<FaceCornerInfo>& aFaces, unsigned int iSides);

// The corners of a face of a list of iSides-cornered faces: 3 for a triangle held as a
// quad.
unsigned int getFaceSides(const FaceCornerInfo& cFace, unsigned int iSides);

// Renumbers the corners of aFaces in place and fills aCopiedFrom (emptied first) with
// the vertex that each new vertex copies: new vertex iVertices + i copies
// aCopiedFrom[i]; there is at most one new vertex per corner, and iVertices plus the
// corner count must stay below 2^31. Throws the host's allocation error when memory is refused; aFaces is
// then left unchanged.
void splitVertexFans(mudbox::Store<FaceCornerInfo>& aFaces, unsigned int iSides, std::size_t iVertices,
                     mudbox::Store<std::int32_t>& aCopiedFrom);

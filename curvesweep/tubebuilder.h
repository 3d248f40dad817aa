// The quad tube around a list of sweep points: one ring per point, quads between
// neighbouring rings, and either a seam (closed curve) or two flat caps (open curve).
#pragma once

#include <cstdint>

#include <mudbox/array.h>
#include <mudbox/math.h>

#include "common/facerecords.h"
#include "curvesweep/sweeppoints.h"

struct TubeSettings {
    int sides;            // vertices per ring; made even by getEvenSides
    int capDivisions;     // levels of each cap; at least 1 is used
    int rotationDegrees;  // turn of every ring about its tangent
    float surfaceOffset;  // shift of every ring along its point's normal
};

// The side count the form settles on: even counts from 4 up stay, an odd count goes to
// the even number below it, and anything below 6 that is not even and at least 4 is 4.
int getEvenSides(int iSides);

// The counts of a tube, in 64 bits so that they can be checked before it is built.
struct TubeSize {
    std::uint64_t vertices;
    std::uint64_t faces;
};

// The vertex and face counts getTubeMesh gives for iPoints sweep points (fewer than
// two count as two).
TubeSize getTubeSize(std::uint64_t iPoints, bool bClosed, const TubeSettings& cSettings);

// True when a tube of this size can be indexed by the 32-bit corners of its faces.
bool isTubeIndexable(const TubeSize& cSize);

// Appends the tube's vertices and quads (four indices each, wound counter-clockwise
// seen from outside) to the two lists, which are expected empty. Ring k's vertex s has
// index k * S + s; the cap vertices follow the rings, start cap first.
//
// Each point's position, normal and radius are used; its distance is not. Every ring
// lies across its tangent (the chord to the next point; the last point's, the chord
// before it) at the point's radius: it starts from the normal's direction across the
// tangent, whatever the normal's length or lean. Where the normal runs along the
// tangent, the ring takes the direction of its neighbour carried along the curve, and
// where no normal crosses the curve, any direction across it. The surface offset
// moves a ring along the normal as stored (offset * normal). An odd side count is
// lowered to an even one (quads cannot close a cap around an odd ring). Where two
// points share one place, the ring takes the direction of the nearest chord that has
// a length.
//
// The tube is closed and consistently wound. Its volume is positive, except where the
// points turn back by more than a right angle from one ring to the next while the
// radius grows a lot: the band between the two rings then twists through the curve.
//
// Returns false, leaving the lists alone, for fewer than two points or a tube that is
// not isTubeIndexable.
bool getTubeMesh(const mudbox::Store<SweepPoint>& aPoints, bool bClosed, const TubeSettings& cSettings,
                 mudbox::Store<mudbox::Vector>& aVertices, mudbox::Store<FaceCornerInfo>& aFaces);

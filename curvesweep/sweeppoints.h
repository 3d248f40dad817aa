// Sampling of a curve's control points into sweep points.
#pragma once

#include <cstddef>
#include <cstdint>

#include <mudbox/array.h>
#include <mudbox/math.h>

// One ring position of a sweep.
struct SweepPoint {
    mudbox::Vector position;
    // The surface normal carried here; interpolated and projected normals keep their
    // length (the tube takes the ring's direction from it and scales its surface
    // offset by it).
    mudbox::Vector normal;
    float radius;
    // Length along the curve from the first sweep point.
    float distance;
};

enum class SweepDistribution { Even, CurvePoints };

// Sweep points along the polyline through the control points (positions and their
// surface normals, in the same order), back to the first point when bClosed.
//
// CurvePoints: one point per control point (plus the closing point), with running
// chord-length distances. Even: the polyline resampled at an even spacing set by
// iDensity (1..100; a step of 100 / iDensity length units, at most the whole length);
// the first point sits on the first control point and the last on the curve's end,
// once (a repeated last control point adds no second point there). A closed curve is
// cut into at least three spacings, so that its points go round the loop rather than
// back and forth.
//
// Every radius is 0, and distances never decrease from one point to the next. Under
// Even, a single control point, a curve of no length (or of a length that is not
// finite) gives an empty list. No zero-length chord puts a non-finite value into the
// result. 32-bit float arithmetic throughout.
mudbox::Store<SweepPoint> getSweepPointList(const mudbox::Store<mudbox::Vector>& aPositions,
                                            const mudbox::Store<mudbox::Vector>& aNormals, bool bClosed,
                                            SweepDistribution eDistribution, int iDensity);

// The length of the polyline through the positions (back to the first when bClosed),
// summed chord by chord in 32-bit floats as getSweepPointList sums it: infinite when
// the sum overflows.
float getCurveLength(const mudbox::Store<mudbox::Vector>& aPositions, bool bClosed);

// Counts of sweep points stop here, far beyond what any machine holds.
const std::uint64_t kMostSweepPoints = std::uint64_t(1) << 40;

// An upper bound of the number of points getSweepPointList gives for iControlCount
// control points whose polyline is fLength long (getCurveLength), known before any
// point is made so that the cost of a sweep can be checked first. Where the density
// asks for more spacings than 32 bits count (the list then walks a single spacing, a
// tube that does not follow the curve), it is the count asked for, at most
// kMostSweepPoints: the work to refuse.
std::uint64_t getSweepPointCount(std::size_t iControlCount, float fLength, bool bClosed,
                                 SweepDistribution eDistribution, int iDensity);

// True when the positions do not all lie on one straight line (or one spot), allowing
// for rounding: some position stands off the line through the first position and the
// one farthest from it by more than 1e-5 times that distance. A closed curve through
// positions on one line runs out and back, round no loop.
bool isOffOneLine(const mudbox::Store<mudbox::Vector>& aPositions);

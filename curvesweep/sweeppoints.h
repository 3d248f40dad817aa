// Sampling of a curve's control points into sweep points.
#pragma once

#include <mudbox/array.h>
#include <mudbox/math.h>

// One ring position of a sweep.
struct SweepPoint {
    mudbox::Vector position;
    // The surface normal carried here; interpolated and projected normals keep their
    // length (the tube scales its radius by this vector).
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
// the first point sits on the first control point and the last on the curve's end.
//
// Every radius is 0. Under Even, a single control point, a curve of no length (or of
// a length that is not finite) gives an empty list. No zero-length chord puts a
// non-finite value into the result. 32-bit float arithmetic throughout.
mudbox::Store<SweepPoint> getSweepPointList(const mudbox::Store<mudbox::Vector>& aPositions,
                                            const mudbox::Store<mudbox::Vector>& aNormals, bool bClosed,
                                            SweepDistribution eDistribution, int iDensity);

// Clipping of one polygon ring to an axis-aligned rectangle.
//
// Input: one ring of (x, y) points, closed implicitly (the last point joins the first),
// in either winding, possibly crossing itself; a rectangle given by its lower and upper
// corners.
//
// Output: clipRingToRectangle returns one ring whose points all lie in the rectangle
// (borders included). It is the input cut back to the rectangle one side at a time:
// each stretch of the ring outside a side is replaced by the straight path along that
// side between where the ring leaves and where it comes back.
//
// Guarantees:
// - A ring whose points all lie in the rectangle (isRingInRectangle) comes back
//   unchanged, point for point, so whatever is built from it stays exactly the same.
// - Every point strictly inside the rectangle has the same winding number about the
//   output as about the input: the area the ring encloses there, self-crossings and
//   their sense included, is kept. Outside the rectangle the output encloses nothing.
// - A ring that leaves and comes back more than once may run back and forth along a
//   side; those stretches enclose no area. Consecutive repeated points are dropped.
// - Points far beyond the rectangle (any finite double) give finite output points.
//   A ring that does not reach into the rectangle gives a ring without area (possibly
//   empty).
// - The work is linear in the number of points.
// Throws std::bad_alloc only when the process is out of memory.
#pragma once

#include <array>
#include <vector>

// An axis-aligned rectangle of the plane: x from minX to maxX, y from minY to maxY.
struct RingRectangle {
    double minX, minY, maxX, maxY;
};

// True when every point of the ring lies in the rectangle, borders included.
bool isRingInRectangle(const std::vector<std::array<double, 2>>& aRing, const RingRectangle& cRectangle);

std::vector<std::array<double, 2>> clipRingToRectangle(const std::vector<std::array<double, 2>>& aRing,
                                                       const RingRectangle& cRectangle);

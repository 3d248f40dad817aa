// Triangulation of one polygon ring by ear clipping.
//
// Input: one ring of (x, y) points, in either winding, without holes. The ring is
// closed implicitly (the last point joins the first); a first point repeated at the
// end is tolerated.
//
// Output: a flat list of point indices, three per triangle, each index into the input
// ring; no point is added. Every triangle is wound counter-clockwise in (x, y) and has
// positive area, whatever the ring's own winding.
//
// Guarantees:
// - A simple polygon of N distinct points, no three of them on a line, gives N - 2
//   triangles that lie inside the ring, do not overlap and cover it exactly.
// - Collinear and repeated points are tolerated: they are left out of the triangles
//   (fewer than N - 2 then), the rest of the ring is still covered.
// - Any finite coordinates, from subnormal to near the largest double: each axis is
//   first scaled by a power of two, exactly, so that the ring's box has sides below
//   one and no test overflows or underflows.
// - Degenerate rings (fewer than three points, all points on one line, zero area,
//   a point that is not finite) give no triangles.
// - A ring and the same ring reversed give the same triangles: the points are taken
//   in one order whichever way the ring was drawn.
// - Every triangle is counter-clockwise in exact arithmetic: a turn whose sign rounding
//   could have decided counts as straight.
// - A ring that crosses itself a few times, as a hand-drawn curve does where its
//   stroke closes or in a figure eight, is taken apart at its crossings (also where a
//   point lies on another side and the ring passes through it) into loops that do not
//   cross; each loop is covered once whichever way it runs (the small corner at each
//   crossing is left out where the crossing point is not a ring point). A ring that
//   crosses itself all over (a scribble, a star polygon) still gives triangles over its
//   loops, some of them overlapping, and never hangs.
// - Work: the ring is walked clipping ears, each tested against the reflex corners near
//   it on a z-order curve (rings of up to 64 points: against all of them, tiny ones
//   against every point; a convex ring: not at all; once the walks on that curve grow
//   long, against a quadtree of the reflex corners),
//   and each repair round for a crossing ring takes a quarter of what is left or hands
//   over to the next, stronger repair. A ring that winds once round its box's centre
//   needs no crossing search, nor does a small one monotone in x whose two runs do not
//   cross. Smooth rings, combs, spirals and rings with a few crossings take about
//   n log n steps; rings whose ears are long needles among many reflex corners (points
//   at random radii) about n^1.5.
// Throws std::bad_alloc only when the process is out of memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

std::vector<std::uint32_t> triangulateRing(const std::vector<std::array<double, 2>>& aRing);

// Triangulation of one polygon ring by ear clipping.
//
// Input: one ring of (x, y) points, in either winding, without holes. The ring is
// closed implicitly (the last point joins the first); a first point repeated at the
// end is tolerated.
//
// Output: a flat list of point indices, three per triangle, each index into the input
// ring. Every triangle is wound counter-clockwise in (x, y) (positive signed area),
// whatever the ring's own winding.
//
// Guarantees:
// - A simple polygon of N distinct points, no three of them on a line, gives N - 2
//   triangles that lie inside the ring, do not overlap and cover it exactly.
// - Collinear and repeated points are tolerated: they are left out of the triangles
//   (fewer than N - 2 then), the rest of the ring is still covered.
// - Degenerate rings (fewer than three points, all points on one line, zero area)
//   give no triangles. A ring that crosses itself is cut into pieces along valid
//   diagonals and at local self-intersections; it gives triangles over most of its
//   area, never hangs and never crashes.
// - Ears are looked up through a z-order index once a ring has more than 80 points,
//   so rings of a few thousand points take milliseconds.
// Throws std::bad_alloc only when the process is out of memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

std::vector<std::uint32_t> triangulateRing(const std::vector<std::array<double, 2>>& aRing);

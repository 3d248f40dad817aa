// Clipping of a triangulated polygon ring to an axis-aligned rectangle, keeping what
// lies in the rectangle exactly as it was.
//
// Input: one ring of (x, y) points, closed implicitly (the last point joins the first),
// in either winding, possibly crossing itself; its triangles as a flat list of ring
// indices, three per triangle (as triangulateRing gives them); a rectangle given by its
// lower and upper corners.
//
// Output (ClippedPolygon): points, triangles (three point indices each) and walls (two
// point indices each, an edge of the polygon's outline):
// - the triangles cover exactly the part of the input triangles inside the rectangle:
//   each input triangle is cut back to the rectangle and fanned from its first corner,
//   keeping its winding; triangles outside the rectangle are left out;
// - the walls are every edge of the ring, closing edge included, cut back to the
//   rectangle, in ring order; then, for every cut triangle, each stretch of the
//   rectangle's border along which it was cut. Triangles and walls together outline a
//   closed region wherever the input's triangles and ring did.
// Nothing of the input is changed inside the rectangle, whatever the triangles are
// (overlapping, or leaving parts of a crossing ring uncovered): only the cut points are
// new. Points are not shared between pieces.
//
// Guarantees:
// - Every output point lies in the rectangle, borders included, and is finite for finite
//   input; no triangle or wall uses one point twice, and no wall has length zero.
// - The work is linear in the number of points and triangles.
// Throws std::bad_alloc only when the process is out of memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// An axis-aligned rectangle of the plane: x from minX to maxX, y from minY to maxY.
struct ClipRectangle {
    double minX, minY, maxX, maxY;
};

struct ClippedPolygon {
    std::vector<std::array<double, 2>> aPoints;
    std::vector<std::uint32_t> aTriangles;
    std::vector<std::uint32_t> aWalls;
};

// True when every point of the ring lies in the rectangle, borders included.
bool isRingInRectangle(const std::vector<std::array<double, 2>>& aRing, const ClipRectangle& cRectangle);

ClippedPolygon clipPolygonToRectangle(const std::vector<std::array<double, 2>>& aRing,
                                      const std::vector<std::uint32_t>& aTriangles, const ClipRectangle& cRectangle);

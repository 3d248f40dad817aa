// Clipping a triangulated ring to a rectangle: inside the rectangle the triangles cover
// what they covered and the walls run where the ring ran; outside it nothing is left;
// the cut edges are walled.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/polygonclip.h"
#include "geometry/triangulate.h"
#include "support/rings.h"

namespace {

using Point = std::array<double, 2>;
using Ring = std::vector<Point>;

// The tests read it as x from -2 to 3 and y from -1 to 2, a 5 by 3 box, which matches the area 15
// and the wall length 16 expected at the end.
const ClipRectangle kRectangle{-2.0, -1.0, 3.0, 2.0};

// Twice the signed area of triangle o, a, b: positive when b lies left of o to a, so o = (0,0), a
// = (1,0), b = (0,1) gives 1.
double cross(const Point& o, const Point& a, const Point& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (b[0] - o[0]) * (a[1] - o[1]);
}

// How many of the triangles hold p strictly inside (p on none of their edges).
int coverCount(const Ring& aPoints, const std::vector<std::uint32_t>& aTriangles, const Point& p) {
    int n = 0;
    for (std::size_t k = 0; k + 2 < aTriangles.size(); k += 3) {
        const Point &a = aPoints[aTriangles[k]], &b = aPoints[aTriangles[k + 1]], &c = aPoints[aTriangles[k + 2]];
        const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
        // All three signs must agree, so the count works for triangles of either winding, and a
        // zero on any edge leaves p uncounted.
        if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0)) ++n;
    }
    return n;
}

// Distance from p to the segment ab.
double segmentDistance(const Point& p, const Point& a, const Point& b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1], l = dx * dx + dy * dy;
    // A zero-length segment measures to a; clamping t to [0, 1] makes the nearest point an end
    // when the projection falls beyond the segment.
    double t = l > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

struct Case {
    std::string sName;
    Ring aRing;
};

// The cases cover a ring inside and touching the sides, one across a side, a loop around
// everything, coordinates near the float limit, a loop across two sides, a self-crossing bow tie,
// a comb whose teeth leave through the top, and a ring wholly outside.
std::vector<Case> cases() {
    return {
        {"inside", {{{-2, -1}}, {{3, -1}}, {{0.25, 2}}, {{-1.5, 0.125}}}},
        {"square across the right side", {{{0, 0}}, {{10, 0}}, {{10, 1}}, {{0, 1}}}},
        {"far loop around everything", rings::circle(64, 1e6, 0.5, 0.5)},
        {"points near the float limit", {{{-3e38, -3e38}}, {{3e38, -3e38}}, {{0.1, 3e38}}}},
        {"loop crossing two sides", rings::circle(40, 2.5, 3, 2)},
        {"bow tie", {{{-50, -40}}, {{60, 30}}, {{60, -40}}, {{-50, 30}}}},
        {"comb", {{{-1, -0.5}}, {{-1, 9}}, {{0, 9}}, {{0, 0}}, {{1, 0}}, {{1, 9}}, {{2, 9}}, {{2, -0.5}}}},
        {"beside the rectangle", {{{10, 10}}, {{20, 10}}, {{20, 20}}}},
    };
}

// Sample points away from the cases' edges and the rectangle's sides.
std::vector<Point> samples() {
    // The odd steps keep samples off the integer and quarter coordinates that the edges and sides
    // use, and the grid reaches past the rectangle on every side so that outside points are tested
    // too.
    std::vector<Point> a;
    for (double x = -4.0311; x < 5.0; x += 0.1731)
        for (double y = -3.0719; y < 4.0; y += 0.1137) a.push_back({{x, y}});
    return a;
}

bool strictlyInside(const Point& p) {
    return p[0] > kRectangle.minX && p[0] < kRectangle.maxX && p[1] > kRectangle.minY && p[1] < kRectangle.maxY;
}

// True only for a horizontal or vertical segment lying on one of the rectangle's four lines.
bool onSide(const Point& a, const Point& b) {
    return (a[0] == b[0] && (a[0] == kRectangle.minX || a[0] == kRectangle.maxX)) ||
           (a[1] == b[1] && (a[1] == kRectangle.minY || a[1] == kRectangle.maxY));
}

TEST(PolygonClipTest, InsideKeptOutsideDroppedCutsWalled) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.sName);
        const std::vector<std::uint32_t> aTriangles = triangulateRing(c.aRing);
        const ClippedPolygon cOut = clipPolygonToRectangle(c.aRing, aTriangles, kRectangle);
        EXPECT_TRUE(isRingInRectangle(cOut.aPoints, kRectangle));
        for (const Point& p : cOut.aPoints) EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
        ASSERT_EQ(cOut.aTriangles.size() % 3, 0u);
        ASSERT_EQ(cOut.aWalls.size() % 2, 0u);
        for (std::uint32_t i : cOut.aTriangles) ASSERT_LT(i, cOut.aPoints.size());
        for (std::uint32_t i : cOut.aWalls) ASSERT_LT(i, cOut.aPoints.size());

        // Cover, counted with overlaps.
        for (const Point& p : samples()) {
            // Outside the rectangle nothing may cover p; inside, p must be covered as many times
            // as the original triangles covered it, overlaps included.
            const int iExpected = strictlyInside(p) ? coverCount(c.aRing, aTriangles, p) : 0;
            ASSERT_EQ(coverCount(cOut.aPoints, cOut.aTriangles, p), iExpected) << p[0] << ", " << p[1];
        }
        // Every wall runs along a side or along a ring edge; every stretch of a ring edge
        // inside the rectangle is walled.
        const std::size_t n = c.aRing.size();
        auto onRing = [&](const Point& p) {
            for (std::size_t i = 0; i < n; ++i)
                if (segmentDistance(p, c.aRing[i], c.aRing[(i + 1) % n]) < 1e-9 * (1.0 + std::fabs(p[0]))) return true;
            return false;
        };
        for (std::size_t k = 0; k < cOut.aWalls.size(); k += 2) {
            const Point &a = cOut.aPoints[cOut.aWalls[k]], &b = cOut.aPoints[cOut.aWalls[k + 1]];
            EXPECT_NE(a, b);
            const Point m{{0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1])}};
            // The midpoint is also tested, so a wall joining points on two different ring edges
            // fails.
            EXPECT_TRUE(onSide(a, b) || (onRing(a) && onRing(m) && onRing(b))) << k;
        }
        for (std::size_t i = 0; i < n; ++i)
            for (double t = 0.013; t < 1.0; t += 0.0731) {
                const Point &a = c.aRing[i], &b = c.aRing[(i + 1) % n];
                const Point p{{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])}};
                if (!strictlyInside(p)) continue;
                bool bWalled = false;
                for (std::size_t k = 0; k < cOut.aWalls.size() && !bWalled; k += 2)
                    bWalled = segmentDistance(p, cOut.aPoints[cOut.aWalls[k]], cOut.aPoints[cOut.aWalls[k + 1]]) < 1e-9;
                EXPECT_TRUE(bWalled) << "edge " << i << " at " << t;
            }
    }
}

// A ring inside the rectangle keeps its points exactly, and a loop around it becomes
// the rectangle, walled on all four sides.
TEST(PolygonClipTest, ExactInsideAndWalledAround) {
    const Ring aInside = {{{-2, -1}}, {{3, -1}}, {{0.25, 2}}, {{-1.5, 0.125}}};
    ASSERT_TRUE(isRingInRectangle(aInside, kRectangle));
    const ClippedPolygon cInside = clipPolygonToRectangle(aInside, triangulateRing(aInside), kRectangle);
    // No point is moved or made new: each output point equals an input point exactly.
    for (const Point& p : cInside.aPoints) EXPECT_NE(std::find(aInside.begin(), aInside.end(), p), aInside.end());
    // One wall per ring edge, two indices each, so 8 for this ring of four points.
    EXPECT_EQ(cInside.aWalls.size(), 2 * aInside.size());
    // The rectangle test has no slack: a point 1e-7 past maxX is outside.
    EXPECT_FALSE(isRingInRectangle({{{3.0000001, 0}}}, kRectangle));

    const Ring aAround = rings::circle(7, 1e9);
    const ClippedPolygon cAround = clipPolygonToRectangle(aAround, triangulateRing(aAround), kRectangle);
    double fArea = 0.0, fWalls = 0.0;
    for (std::size_t k = 0; k < cAround.aTriangles.size(); k += 3)
        fArea += 0.5 * std::fabs(cross(cAround.aPoints[cAround.aTriangles[k]], cAround.aPoints[cAround.aTriangles[k + 1]],
                                       cAround.aPoints[cAround.aTriangles[k + 2]]));
    for (std::size_t k = 0; k < cAround.aWalls.size(); k += 2) {
        const Point &a = cAround.aPoints[cAround.aWalls[k]], &b = cAround.aPoints[cAround.aWalls[k + 1]];
        EXPECT_TRUE(onSide(a, b));
        fWalls += std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    // 15 is 5 by 3, the rectangle's area, and 16 is its perimeter, 2 times (5 + 3), so the loop
    // becomes exactly the rectangle with all four sides walled.
    EXPECT_NEAR(fArea, 15.0, 1e-9);
    EXPECT_NEAR(fWalls, 16.0, 1e-9);
}

}  // namespace

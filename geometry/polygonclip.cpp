#include "geometry/polygonclip.h"

#include <algorithm>

namespace {

using Point = std::array<double, 2>;

// A corner of a convex piece and the edge that leaves it: -1 for a stretch of an input
// edge, otherwise the rectangle side it runs along.
struct Corner {
    Point p;
    int iSide;
};

// One side of the rectangle: points with p[iAxis] on the kept side of dBound.
struct Side {
    int iAxis;
    double dBound;
    bool bKeepAbove;
    bool keeps(const Point& p) const { return bKeepAbove ? p[iAxis] >= dBound : p[iAxis] <= dBound; }
    // Where the edge from a to b, which has exactly one end kept, meets the side.
    Point meet(const Point& a, const Point& b) const {
        const int iOther = 1 - iAxis;
        const double t = (dBound - a[iAxis]) / (b[iAxis] - a[iAxis]);
        Point p;
        p[iAxis] = dBound;
        p[iOther] = a[iOther] + t * (b[iOther] - a[iOther]);
        return p;
    }
};

// Appends a corner; a repeat of the last point only takes over its leaving edge.
void append(std::vector<Corner>& aPiece, const Point& p, int iSide) {
    if (!aPiece.empty() && aPiece.back().p == p)
        aPiece.back().iSide = iSide;
    else
        aPiece.push_back(Corner{p, iSide});
}

void closeUp(std::vector<Corner>& aPiece) {
    while (aPiece.size() > 1 && aPiece.back().p == aPiece.front().p) aPiece.pop_back();
}

// Cuts a convex piece back to one side; the new edge along the side is tagged with it.
std::vector<Corner> clipToSide(const std::vector<Corner>& aPiece, const Side& cSide, int iSide) {
    std::vector<Corner> aOut;
    const std::size_t n = aPiece.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Corner& a = aPiece[i];
        const Corner& b = aPiece[(i + 1) % n];
        const bool bKeepA = cSide.keeps(a.p), bKeepB = cSide.keeps(b.p);
        if (bKeepA) append(aOut, a.p, a.iSide);
        if (bKeepA && !bKeepB) append(aOut, cSide.meet(a.p, b.p), iSide);
        if (!bKeepA && bKeepB) append(aOut, cSide.meet(a.p, b.p), a.iSide);
    }
    closeUp(aOut);
    return aOut;
}

Point clamp(const Point& p, const ClipRectangle& r) {
    return Point{{std::min(std::max(p[0], r.minX), r.maxX), std::min(std::max(p[1], r.minY), r.maxY)}};
}

std::uint32_t addPoint(ClippedPolygon& cOut, const Point& p) {
    cOut.aPoints.push_back(p);
    return static_cast<std::uint32_t>(cOut.aPoints.size() - 1);
}

// The ring edge from a to b cut back to the rectangle (Liang-Barsky); false when nothing
// of it lies inside. Ends inside stay exactly as they were.
bool clipEdge(const Point& a, const Point& b, const ClipRectangle& r, Point& p0, Point& p1) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    double t0 = 0.0, t1 = 1.0;
    const double aP[4] = {-dx, dx, -dy, dy};
    const double aQ[4] = {a[0] - r.minX, r.maxX - a[0], a[1] - r.minY, r.maxY - a[1]};
    for (int k = 0; k < 4; ++k) {
        if (aP[k] == 0.0) {
            if (aQ[k] < 0.0) return false;
            continue;
        }
        const double t = aQ[k] / aP[k];
        if (aP[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    p0 = t0 == 0.0 ? a : clamp(Point{{a[0] + t0 * dx, a[1] + t0 * dy}}, r);
    p1 = t1 == 1.0 ? b : clamp(Point{{a[0] + t1 * dx, a[1] + t1 * dy}}, r);
    return p0 != p1;
}

}  // namespace

bool isRingInRectangle(const std::vector<Point>& aRing, const ClipRectangle& r) {
    return std::all_of(aRing.begin(), aRing.end(), [&r](const Point& p) {
        return p[0] >= r.minX && p[0] <= r.maxX && p[1] >= r.minY && p[1] <= r.maxY;
    });
}

ClippedPolygon clipPolygonToRectangle(const std::vector<Point>& aRing, const std::vector<std::uint32_t>& aTriangles,
                                      const ClipRectangle& r) {
    ClippedPolygon cOut;
    const std::size_t n = aRing.size();
    const Side aSides[4] = {{0, r.minX, true}, {0, r.maxX, false}, {1, r.minY, true}, {1, r.maxY, false}};

    for (std::size_t i = 0; i < n; ++i) {
        Point p0, p1;
        if (!clipEdge(aRing[i], aRing[(i + 1) % n], r, p0, p1)) continue;
        const std::uint32_t a = addPoint(cOut, p0);
        cOut.aWalls.push_back(a);
        cOut.aWalls.push_back(addPoint(cOut, p1));
    }

    std::vector<std::uint32_t> aCutWalls;
    for (std::size_t k = 0; k + 2 < aTriangles.size(); k += 3) {
        if (aTriangles[k] >= n || aTriangles[k + 1] >= n || aTriangles[k + 2] >= n) continue;
        std::vector<Corner> aPiece;
        for (std::size_t c = 0; c < 3; ++c) append(aPiece, aRing[aTriangles[k + c]], -1);
        closeUp(aPiece);
        for (int s = 0; s < 4 && aPiece.size() >= 3; ++s) aPiece = clipToSide(aPiece, aSides[s], s);
        // Rounding in a later side's cut may nudge a point a hair past an earlier side.
        std::vector<Corner> aClamped;
        for (const Corner& c : aPiece) append(aClamped, clamp(c.p, r), c.iSide);
        closeUp(aClamped);
        if (aClamped.size() < 3) continue;

        const std::uint32_t iFirst = static_cast<std::uint32_t>(cOut.aPoints.size());
        for (const Corner& c : aClamped) cOut.aPoints.push_back(c.p);
        const std::uint32_t m = static_cast<std::uint32_t>(aClamped.size());
        for (std::uint32_t j = 1; j + 1 < m; ++j) {
            cOut.aTriangles.push_back(iFirst);
            cOut.aTriangles.push_back(iFirst + j);
            cOut.aTriangles.push_back(iFirst + j + 1);
        }
        for (std::uint32_t j = 0; j < m; ++j) {
            if (aClamped[j].iSide < 0) continue;
            aCutWalls.push_back(iFirst + j);
            aCutWalls.push_back(iFirst + (j + 1) % m);
        }
    }
    cOut.aWalls.insert(cOut.aWalls.end(), aCutWalls.begin(), aCutWalls.end());
    return cOut;
}

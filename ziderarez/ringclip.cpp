#include "ziderarez/ringclip.h"

#include <algorithm>

namespace {

using Point = std::array<double, 2>;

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

void appendDistinct(std::vector<Point>& aOut, const Point& p) {
    if (aOut.empty() || aOut.back() != p) aOut.push_back(p);
}

std::vector<Point> clipToSide(const std::vector<Point>& aRing, const Side& cSide) {
    std::vector<Point> aOut;
    aOut.reserve(aRing.size() + 4);
    const std::size_t n = aRing.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = aRing[(i + n - 1) % n];
        const Point& b = aRing[i];
        const bool bKeepA = cSide.keeps(a), bKeepB = cSide.keeps(b);
        if (bKeepA != bKeepB) appendDistinct(aOut, cSide.meet(a, b));
        if (bKeepB) appendDistinct(aOut, b);
    }
    while (aOut.size() > 1 && aOut.back() == aOut.front()) aOut.pop_back();
    return aOut;
}

}  // namespace

bool isRingInRectangle(const std::vector<Point>& aRing, const RingRectangle& r) {
    return std::all_of(aRing.begin(), aRing.end(), [&r](const Point& p) {
        return p[0] >= r.minX && p[0] <= r.maxX && p[1] >= r.minY && p[1] <= r.maxY;
    });
}

std::vector<Point> clipRingToRectangle(const std::vector<Point>& aRing, const RingRectangle& r) {
    if (isRingInRectangle(aRing, r)) return aRing;
    std::vector<Point> aOut = aRing;
    for (const Side& cSide : {Side{0, r.minX, true}, Side{0, r.maxX, false}, Side{1, r.minY, true},
                              Side{1, r.maxY, false}})
        aOut = clipToSide(aOut, cSide);
    // Rounding in a later side's cut may nudge a point a hair past an earlier side.
    std::vector<Point> aClamped;
    aClamped.reserve(aOut.size());
    for (const Point& p : aOut)
        appendDistinct(aClamped, Point{{std::min(std::max(p[0], r.minX), r.maxX), std::min(std::max(p[1], r.minY), r.maxY)}});
    while (aClamped.size() > 1 && aClamped.back() == aClamped.front()) aClamped.pop_back();
    return aClamped;
}

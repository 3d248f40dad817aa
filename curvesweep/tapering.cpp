#include "curvesweep/tapering.h"

#include <algorithm>
#include <cmath>

#include "common/vectorhelpers.h"

namespace {

// The floor of the smoothed factor, as a fraction of the smallest stop factor.
const float kFloorFraction = 0.01f;

}  // namespace

QVector<TaperStop> getTaperStopList(double dFirstFactor, const TaperRow (&aRows)[9], double dLastFactor) {
    QVector<TaperStop> aStops;
    aStops.append(TaperStop{0.0f, static_cast<float>(dFirstFactor)});
    QVector<float> aTaken;
    for (const TaperRow& row : aRows) {
        if (!row.on) continue;
        const float p = static_cast<float>(row.position / 100.0);
        if (p == 1.0f || aTaken.contains(p)) continue;
        aStops.append(TaperStop{p, static_cast<float>(row.factor)});
        aTaken.append(p);
    }
    aStops.append(TaperStop{1.0f, static_cast<float>(dLastFactor)});
    std::sort(aStops.begin(), aStops.end(),
              [](const TaperStop& a, const TaperStop& b) { return a.position < b.position; });
    return aStops;
}

void setTaperedRadii(mudbox::Store<SweepPoint>& aPoints, const QVector<TaperStop>& aStops, float fRadius,
                     bool bSmooth) {
    const std::size_t iCount = aPoints.ItemCount();
    if (iCount == 0 || aStops.size() < 2) return;
    const float fLength = aPoints.Last().distance;
    if (!(fLength > 0.0f) || !std::isfinite(fLength)) {
        for (SweepPoint& p : aPoints) p.radius = aStops[0].factor * fRadius;
        return;
    }

    // Where the spline dips to nothing between stops of very unequal spans, a ring
    // would pinch shut or turn inside out: only there is it held at a floor far below
    // any factor. Every other value is the spline's own.
    float fLowest = aStops[0].factor;
    for (const TaperStop& s : aStops) fLowest = std::min(fLowest, s.factor);
    const float fFloor = fLowest > 0.0f ? kFloorFraction * fLowest : fLowest;

    // Each point takes its factor from the pair of stops whose range holds its distance
    // (a point on a stop from the pair that ends there); the last pair also takes any
    // point that rounding puts beyond the end.
    const int iPairs = aStops.size() - 1;
    int i = -1;
    float x1 = 0.0f, x2 = 0.0f;
    mudbox::Vector p0, p1, p2, p3;
    for (SweepPoint& cPoint : aPoints) {
        const float d = cPoint.distance;
        while (i < 0 || (i + 1 < iPairs && d > x2)) {
            ++i;
            const TaperStop s1 = aStops[i];
            const TaperStop s2 = aStops[i + 1];
            // Beyond either end the neighbour stop is mirrored about the end stop.
            const TaperStop s0 = i == 0 ? TaperStop{s1.position - s2.position, s1.factor} : aStops[i - 1];
            const TaperStop s3 =
                i + 1 == iPairs ? TaperStop{(s2.position - s1.position) + 1.0f, s2.factor} : aStops[i + 2];
            x1 = s1.position * fLength;
            x2 = s2.position * fLength;
            p0 = mudbox::Vector(s0.position * fLength, s0.factor, 0.0f);
            p1 = mudbox::Vector(x1, s1.factor, 0.0f);
            p2 = mudbox::Vector(x2, s2.factor, 0.0f);
            p3 = mudbox::Vector(s3.position * fLength, s3.factor, 0.0f);
        }
        // Inside its pair's range the spline stays within what its stops give, so it
        // needs no bound above; only distances out of order would leave the range.
        // (Stops that a length underflows to one place take the second stop.)
        const float u = x2 > x1 ? std::clamp((d - x1) / (x2 - x1), 0.0f, 1.0f) : 1.0f;
        float f = bSmooth ? getCatmullRomPoint(p0, p1, p2, p3, 0.5f, u).y : u * (p2.y - p1.y) + p1.y;
        if (f <= fFloor) f = fFloor;
        cPoint.radius = f * fRadius;
    }
}

#include "curvesweep/tapering.h"

#include <algorithm>
#include <cmath>

#include "common/vectorhelpers.h"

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

    const int iStops = aStops.size();
    std::size_t j = 0;
    for (int i = 0; i + 1 < iStops; ++i) {
        const TaperStop s1 = aStops[i];
        const TaperStop s2 = aStops[i + 1];
        // Beyond either end the neighbour stop is mirrored about the end stop.
        const TaperStop s0 = i == 0 ? TaperStop{s1.position - s2.position, s1.factor} : aStops[i - 1];
        const TaperStop s3 = i + 2 == iStops ? TaperStop{(s2.position - s1.position) + 1.0f, s2.factor}
                                             : aStops[i + 2];
        const float x0 = s0.position * fLength, x1 = s1.position * fLength;
        const float x2 = s2.position * fLength, x3 = s3.position * fLength;
        const mudbox::Vector p0(x0, s0.factor, 0.0f), p1(x1, s1.factor, 0.0f);
        const mudbox::Vector p2(x2, s2.factor, 0.0f), p3(x3, s3.factor, 0.0f);
        for (;;) {
            const float u = (aPoints[j].distance - x1) / (x2 - x1);
            const float f = bSmooth ? getCatmullRomPoint(p0, p1, p2, p3, 0.5f, u).y : u * (s2.factor - s1.factor) + s1.factor;
            aPoints[j].radius = f * fRadius;
            if (j + 1 == iCount) break;
            ++j;
            if (aPoints[j].distance > x2) break;
        }
    }
}

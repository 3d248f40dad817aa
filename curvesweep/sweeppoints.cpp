#include "curvesweep/sweeppoints.h"

#include <algorithm>
#include <cmath>

#include "common/vectorhelpers.h"

using mudbox::Store;
using mudbox::Vector;

namespace {

bool isZeroVector(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A zero chord has no direction; callers fall back to a neighbouring chord.
Vector getChordDirection(const Vector& vFrom, const Vector& vTo) {
    Vector v = vTo - vFrom;
    return isZeroVector(v) ? Vector() : v.Normalized();
}

// The normal without its component along the unit direction d.
Vector getProjectedNormal(const Vector& d, const Vector& vNormal) {
    return getCrossProduct(getCrossProduct(d, vNormal), d);
}

}  // namespace

Store<SweepPoint> getSweepPointList(const Store<Vector>& aPositions, const Store<Vector>& aNormals, bool bClosed,
                                    SweepDistribution eDistribution, int iDensity) {
    const std::size_t iControlCount = std::min(aPositions.ItemCount(), aNormals.ItemCount());
    Store<SweepPoint> aRaw("SweepPoint");
    for (std::size_t i = 0; i < iControlCount; ++i) {
        SweepPoint p;
        p.position = aPositions[i];
        p.normal = aNormals[i];
        p.radius = 0.0f;
        p.distance = i == 0 ? 0.0f : aRaw[i - 1].distance + getDistance3D(aPositions[i - 1], aPositions[i]);
        aRaw.Add(p);
    }
    if (bClosed && iControlCount > 0) {
        SweepPoint p;
        p.position = aPositions[0];
        p.normal = aNormals[0];
        p.radius = 0.0f;
        p.distance = aRaw.Last().distance + getDistance3D(aPositions[iControlCount - 1], aPositions[0]);
        aRaw.Add(p);
    }
    if (eDistribution == SweepDistribution::CurvePoints) return aRaw;

    Store<SweepPoint> aResult("SweepPoint");
    if (aRaw.ItemCount() < 2) return aResult;
    const float fLength = aRaw.Last().distance;
    // Without a length there is no spacing to walk with.
    if (!(fLength > 0.0f) || !std::isfinite(fLength)) return aResult;

    float fStep = 100.0f / static_cast<float>(std::clamp(iDensity, 1, 100));
    if (!(fStep < fLength)) fStep = fLength;
    const float fQuotient = fLength / fStep;
    int iSegments = 1;
    if (std::isfinite(fQuotient) && fQuotient < 2147483648.0f) iSegments = static_cast<int>(fQuotient);
    if (iSegments < 2) iSegments = 1;
    const float fSpacing = fLength / static_cast<float>(iSegments);

    // Directions of the first and last chords that have a length, for the projected
    // end normals when an end chord has none.
    const std::size_t iLastChord = aRaw.ItemCount() - 2;
    Vector dFirst, dLast;
    for (std::size_t k = 0; k <= iLastChord && isZeroVector(dFirst); ++k)
        dFirst = getChordDirection(aRaw[k].position, aRaw[k + 1].position);
    for (std::size_t k = iLastChord + 1; k-- > 0 && isZeroVector(dLast);)
        dLast = getChordDirection(aRaw[k].position, aRaw[k + 1].position);

    float fWalked = 0.0f;
    float fCarry = 0.0f;
    for (std::size_t k = 0; k <= iLastChord; ++k) {
        const SweepPoint a = aRaw[k];
        const SweepPoint b = aRaw[k + 1];
        const Vector d = getChordDirection(a.position, b.position);
        const float fChord = b.distance - a.distance;
        Vector nA = a.normal;
        if (k == 0) {
            SweepPoint first = a;
            if (!bClosed) {
                first.normal = getProjectedNormal(isZeroVector(d) ? dFirst : d, a.normal);
                nA = first.normal;
            }
            aResult.Add(first);
        }
        auto addSample = [&](float t) {
            fWalked += fSpacing;
            const float u = t / fChord;
            SweepPoint p;
            p.position = a.position + d * t;
            p.normal = nA * (1.0f - u) + b.normal * u;
            p.radius = 0.0f;
            p.distance = fWalked;
            aResult.Add(p);
        };
        if (fCarry + fChord >= fSpacing) {
            float t = fSpacing - fCarry;
            addSample(t);
            while (fChord - t >= fSpacing) {
                const float tNext = t + fSpacing;
                if (!(tNext > t)) break;  // the spacing is below the offset's precision
                t = tNext;
                addSample(t);
            }
            fCarry = fChord - t;
            // Rounding can leave the final sample a hair beyond the end, where it is not
            // made: a whole spacing left over means exactly that, so it goes on the end.
            if (k == iLastChord && fCarry > 0.5f * fSpacing) {
                fWalked += fSpacing;
                SweepPoint p = b;
                p.distance = fWalked;
                aResult.Add(p);
            }
        } else if (k == iLastChord) {
            SweepPoint last = b;
            last.normal = getProjectedNormal(isZeroVector(d) ? dLast : d, b.normal);
            aResult.Add(last);
        } else {
            fCarry += fChord;
        }
    }
    return aResult;
}

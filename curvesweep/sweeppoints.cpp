#include "curvesweep/sweeppoints.h"

#include <algorithm>
#include <cmath>

#include "common/vectorhelpers.h"

using mudbox::Store;
using mudbox::Vector;

namespace {

// A zero chord has no direction; callers fall back to a neighbouring chord.
Vector getChordDirection(const Vector& vFrom, const Vector& vTo) { return getDirectionOrZero(vTo - vFrom); }

// The normal without its component along the unit direction d.
Vector getProjectedNormal(const Vector& d, const Vector& vNormal) {
    return getCrossProduct(getCrossProduct(d, vNormal), d);
}

// A closed curve needs three spacings to go round its loop: with fewer, its points
// would lie on one spot or run out and back along one line.
const int kClosedSegments = 3;

// The length of a curve (positive, finite) over its step, 100 / density at most the
// whole length: the spacings the density asks for, before truncation.
float getEvenQuotient(float fLength, int iDensity) {
    float fStep = 100.0f / static_cast<float>(std::clamp(iDensity, 1, 100));
    if (!(fStep < fLength)) fStep = fLength;
    return fLength / fStep;
}

// A quotient that 32 bits cannot count walks one spacing.
bool isCountable(float fQuotient) { return std::isfinite(fQuotient) && fQuotient < 2147483648.0f; }

// Even spacings on a curve of a positive, finite length.
int getEvenSegmentCount(float fLength, bool bClosed, int iDensity) {
    const float fQuotient = getEvenQuotient(fLength, iDensity);
    int iSegments = 1;
    if (isCountable(fQuotient)) iSegments = static_cast<int>(fQuotient);
    if (iSegments < 2) iSegments = 1;
    if (bClosed && iSegments < kClosedSegments) iSegments = kClosedSegments;
    return iSegments;
}

bool hasEvenSpacing(std::size_t iRawCount, float fLength) {
    return iRawCount >= 2 && fLength > 0.0f && std::isfinite(fLength);
}

}  // namespace

float getCurveLength(const Store<Vector>& aPositions, bool bClosed) {
    const std::size_t n = aPositions.ItemCount();
    float fLength = 0.0f;
    for (std::size_t i = 1; i < n; ++i) fLength = fLength + getDistance3D(aPositions[i - 1], aPositions[i]);
    if (bClosed && n > 0) fLength = fLength + getDistance3D(aPositions[n - 1], aPositions[0]);
    return fLength;
}

std::uint64_t getSweepPointCount(std::size_t iControlCount, float fLength, bool bClosed,
                                 SweepDistribution eDistribution, int iDensity) {
    const std::uint64_t iRaw = static_cast<std::uint64_t>(iControlCount) + (bClosed && iControlCount > 0 ? 1u : 0u);
    if (eDistribution == SweepDistribution::CurvePoints) return iRaw;
    if (!hasEvenSpacing(static_cast<std::size_t>(iRaw), fLength)) return 0;
    // A density that asks for more spacings than 32 bits count is walked as one spacing,
    // a tube that would not follow the curve: the count is then what was asked for, so
    // that the sweep is refused as the work it asks for.
    const float fQuotient = getEvenQuotient(fLength, iDensity);
    if (!isCountable(fQuotient))
        return fQuotient < static_cast<float>(kMostSweepPoints) ? static_cast<std::uint64_t>(fQuotient)
                                                                : kMostSweepPoints;
    // The first point and one per spacing (the end point stands in for a spacing that
    // rounding leaves short).
    return static_cast<std::uint64_t>(getEvenSegmentCount(fLength, bClosed, iDensity)) + 1u;
}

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
    // Without a length there is no spacing to walk with.
    const float fLength = aRaw.IsEmpty() ? 0.0f : aRaw.Last().distance;
    if (!hasEvenSpacing(aRaw.ItemCount(), fLength)) return aResult;

    const int iSegments = getEvenSegmentCount(fLength, bClosed, iDensity);
    const float fSpacing = fLength / static_cast<float>(iSegments);
    aResult.Reserve(static_cast<std::size_t>(iSegments) + 1u);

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
    // Samples made: never more than the spacings, whatever the rounding of the offsets.
    int iMade = 0;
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
            ++iMade;
            fWalked += fSpacing;
            const float u = t / fChord;
            SweepPoint p;
            p.position = a.position + d * t;
            p.normal = nA * (1.0f - u) + b.normal * u;
            p.radius = 0.0f;
            p.distance = fWalked;
            aResult.Add(p);
        };
        if (iMade < iSegments && fCarry + fChord >= fSpacing) {
            float t = fSpacing - fCarry;
            addSample(t);
            while (iMade < iSegments && fChord - t >= fSpacing) {
                const float tNext = t + fSpacing;
                if (!(tNext > t)) break;  // the spacing is below the offset's precision
                t = tNext;
                addSample(t);
            }
            fCarry = fChord - t;
            // Rounding can leave the final sample a hair beyond the end, where it is not
            // made: a whole spacing left over means exactly that, so it goes on the end.
            if (k == iLastChord && iMade < iSegments && fCarry > 0.5f * fSpacing) {
                ++iMade;
                fWalked += fSpacing;
                SweepPoint p = b;
                p.distance = fWalked;
                aResult.Add(p);
            }
        } else if (k == iLastChord && iMade < iSegments) {
            // Rounding left the last spacing short of the end. (Where every spacing is
            // made, the last sample already sits on the end, and a second ring there would
            // join it by a band of no length, turned inside out where their normals lean
            // differently.)
            SweepPoint last = b;
            last.normal = getProjectedNormal(isZeroVector(d) ? dLast : d, b.normal);
            last.distance = std::max(b.distance, fWalked);
            aResult.Add(last);
        } else {
            fCarry += fChord;
        }
    }
    return aResult;
}

bool isOffOneLine(const Store<Vector>& aPositions) {
    const std::size_t n = aPositions.ItemCount();
    if (n < 3) return false;
    const Vector a = aPositions[0];
    Vector vFar;
    float fFar = 0.0f;
    for (const Vector& p : aPositions) {
        const float f = getDistance3D(a, p);
        if (f > fFar) {
            fFar = f;
            vFar = p - a;
        }
    }
    if (!(fFar > 0.0f) || !std::isfinite(fFar)) return false;
    const Vector d = vFar.Normalized();
    const float fTolerance = 1e-5f * fFar;
    for (const Vector& p : aPositions)
        if (getCrossProduct(p - a, d).Length() > fTolerance) return true;
    return false;
}

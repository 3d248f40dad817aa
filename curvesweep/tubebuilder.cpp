#include "curvesweep/tubebuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/vectorhelpers.h"

using mudbox::Store;
using mudbox::Vector;

namespace {

// 32-bit float pi / 180.
const float kDegreesToRadians = 0.017453292f;

FaceCornerInfo quad(int a, int b, int c, int d) { return FaceCornerInfo{{a, b, c, d}}; }

// One ring tangent per point: along the chord to the next point (the last point uses
// the chord before it). A zero chord takes the nearest earlier tangent, or else the
// nearest later one.
Store<Vector> getRingTangents(const Store<SweepPoint>& aPoints) {
    const std::size_t n = aPoints.ItemCount();
    Store<Vector> aTangents("Vector");
    aTangents.SetItemCount(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t a = k + 1 < n ? k : n - 2;
        aTangents[k] = getDirectionOrZero(aPoints[a + 1].position - aPoints[a].position);
    }
    for (std::size_t k = 1; k < n; ++k)
        if (isZeroVector(aTangents[k])) aTangents[k] = aTangents[k - 1];
    for (std::size_t k = n - 1; k-- > 0;)
        if (isZeroVector(aTangents[k])) aTangents[k] = aTangents[k + 1];
    return aTangents;
}

// v scaled to unit length, or zero for a zero or non-finite v. Scaled down by its
// largest coordinate first, so that a normal near the float limits keeps its direction.
Vector getUnit(const Vector& v) {
    const float fLargest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(fLargest > 0.0f) || !std::isfinite(fLargest)) return Vector();
    const Vector w = v * (1.0f / fLargest);
    return w * (1.0f / w.Length());
}

// A normal that leans this little off the tangent (the sine of the angle) runs along
// it: its part across the tangent is too small to tell a direction from.
const float kAlongTangent = 1e-3f;

// The unit direction of n across the unit tangent t, or zero where n runs along t.
Vector getAcross(const Vector& n, const Vector& t) {
    const Vector u = getUnit(n);
    const Vector a = u - t * getDotProduct(u, t);
    return a.Length() > kAlongTangent ? getUnit(a) : Vector();
}

// The unit direction e across tFrom carried to tTo along the curve (parallel transport):
// turned about their common perpendicular by the angle between them.
Vector getCarried(const Vector& e, const Vector& tFrom, const Vector& tTo) {
    const Vector vAxis = getCrossProduct(tFrom, tTo);
    const float fSine = vAxis.Length();
    Vector v = e;
    // Without a common perpendicular the tangents are one line, across which e stands.
    if (fSine > 0.0f)
        v = getRodriguezRotation(e, vAxis * (1.0f / fSine), std::atan2(fSine, getDotProduct(tFrom, tTo)));
    const Vector a = getAcross(v, tTo);
    return isZeroVector(a) ? e : a;
}

// Any unit direction across the unit tangent t (along the axis farthest from it).
Vector getAnyAcross(const Vector& t) {
    const float ax = std::fabs(t.x), ay = std::fabs(t.y), az = std::fabs(t.z);
    Vector vAxis(0, 0, 1);
    if (ax <= ay && ax <= az)
        vAxis = Vector(1, 0, 0);
    else if (ay <= az)
        vAxis = Vector(0, 1, 0);
    return getUnit(vAxis - t * getDotProduct(vAxis, t));
}

// One unit direction per ring, across its tangent, from which the ring's radius
// vector starts: its point's normal without the part along the tangent. A ring whose
// normal runs along its tangent takes the direction of the ring before it carried
// along the curve (the first rings: of the first ring after them that has one); where
// no normal crosses the curve, the first ring takes any direction across it.
Store<Vector> getRingDirections(const Store<SweepPoint>& aPoints, const Store<Vector>& aTangents) {
    const std::size_t n = aPoints.ItemCount();
    Store<Vector> aDirections("Vector");
    aDirections.SetItemCount(n);
    std::size_t iFirst = n;
    for (std::size_t k = 0; k < n; ++k) {
        aDirections[k] = getAcross(aPoints[k].normal, aTangents[k]);
        if (iFirst == n && !isZeroVector(aDirections[k])) iFirst = k;
    }
    if (iFirst == n) {
        iFirst = 0;
        aDirections[0] = getAnyAcross(aTangents[0]);
    }
    for (std::size_t k = iFirst; k-- > 0;)
        aDirections[k] = getCarried(aDirections[k + 1], aTangents[k + 1], aTangents[k]);
    for (std::size_t k = iFirst + 1; k < n; ++k)
        if (isZeroVector(aDirections[k]))
            aDirections[k] = getCarried(aDirections[k - 1], aTangents[k - 1], aTangents[k]);
    return aDirections;
}

// Closes the ring that starts at iFirst with a flat cap of iLevels levels: each inner
// level moves every vertex of the ring before it radius / iLevels towards the centre;
// the last level is one quad (four sides) or a fan of quads around a centre vertex.
// The start cap faces back along the first tangent, the end cap forward.
void addCap(const SweepPoint& cPoint, bool bEnd, int iFirst, int S, int iLevels, float fOffset,
            Store<Vector>& aVertices, Store<FaceCornerInfo>& aFaces) {
    const Vector vCentre = cPoint.position + cPoint.normal * fOffset;
    const float fStep = cPoint.radius / static_cast<float>(iLevels);
    Store<int> aOuter("int"), aInner("int");
    for (int s = 0; s < S; ++s) aOuter.Add(iFirst + s);
    for (int i = 0; i < iLevels; ++i) {
        const Store<int>& p = aOuter;
        if (i < iLevels - 1) {
            for (int u = 0; u < S; ++u) {
                const Vector v = aVertices[p[u]];
                aInner.Add(static_cast<int>(aVertices.Add(v + getDirectionOrZero(vCentre - v) * fStep)));
            }
            const Store<int>& q = aInner;
            for (int u = 0; u + 1 < S; ++u)
                aFaces.Add(bEnd ? quad(p[u], p[u + 1], q[u + 1], q[u]) : quad(p[u], q[u], q[u + 1], p[u + 1]));
            aFaces.Add(bEnd ? quad(p[S - 1], p[0], q[0], q[S - 1]) : quad(p[S - 1], q[S - 1], q[0], p[0]));
            aOuter.Swap(aInner);
            aInner.Clear();
        } else if (S == 4) {
            aFaces.Add(bEnd ? quad(p[0], p[1], p[2], p[3]) : quad(p[0], p[3], p[2], p[1]));
        } else {
            const int c = static_cast<int>(aVertices.Add(vCentre));
            for (int u = 0; u < S - 2; u += 2)
                aFaces.Add(bEnd ? quad(c, p[u], p[u + 1], p[u + 2]) : quad(c, p[u + 2], p[u + 1], p[u]));
            aFaces.Add(bEnd ? quad(c, p[S - 2], p[S - 1], p[0]) : quad(c, p[0], p[S - 1], p[S - 2]));
        }
    }
}

}  // namespace

int getEvenSides(int iSides) {
    if (iSides >= 4 && iSides % 2 == 0) return iSides;
    return iSides < 6 ? 4 : iSides - 1;
}

TubeSize getTubeSize(std::uint64_t iPoints, bool bClosed, const TubeSettings& cSettings) {
    const std::uint64_t S = static_cast<std::uint64_t>(getEvenSides(cSettings.sides));
    const std::uint64_t D = static_cast<std::uint64_t>(std::max(1, cSettings.capDivisions));
    // Counts this large are refused anyway; the bound keeps the products below from wrapping.
    const std::uint64_t n = std::clamp<std::uint64_t>(iPoints, 2u, std::uint64_t(1) << 31);
    TubeSize c{n * S, (n - 1) * S};
    if (bClosed) {
        c.faces += S;
    } else {
        c.vertices += 2 * ((D - 1) * S + (S == 4 ? 0 : 1));
        c.faces += 2 * ((D - 1) * S + (S == 4 ? 1 : S / 2));
    }
    return c;
}

bool isTubeIndexable(const TubeSize& cSize) {
    const std::uint64_t iMost = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return cSize.vertices <= iMost && cSize.faces <= iMost;
}

bool getTubeMesh(const Store<SweepPoint>& aPoints, bool bClosed, const TubeSettings& cSettings,
                 Store<Vector>& aVertices, Store<FaceCornerInfo>& aFaces) {
    if (aPoints.ItemCount() < 2) return false;
    const TubeSize cSize = getTubeSize(aPoints.ItemCount(), bClosed, cSettings);
    if (!isTubeIndexable(cSize)) return false;
    const int n = static_cast<int>(aPoints.ItemCount());
    const int S = getEvenSides(cSettings.sides);
    const int D = std::max(1, cSettings.capDivisions);
    const float fOffset = cSettings.surfaceOffset;
    const float fStepAngle = (360.0f / static_cast<float>(S)) * kDegreesToRadians;
    const float fRotationAngle = static_cast<float>(cSettings.rotationDegrees) * kDegreesToRadians;

    aVertices.Reserve(aVertices.ItemCount() + static_cast<std::size_t>(cSize.vertices));
    aFaces.Reserve(aFaces.ItemCount() + static_cast<std::size_t>(cSize.faces));

    const Store<Vector> aTangents = getRingTangents(aPoints);
    const Store<Vector> aDirections = getRingDirections(aPoints, aTangents);
    for (int k = 0; k < n; ++k) {
        const SweepPoint& pt = aPoints[k];
        const Vector& t = aTangents[k];
        Vector r = aDirections[k] * pt.radius;
        if (cSettings.rotationDegrees != 0) r = getRodriguezRotation(r, t, fRotationAngle);
        const Vector o = pt.normal * fOffset;
        aVertices.Add(pt.position + r + o);
        for (int s = 1; s < S; ++s) {
            r = getRodriguezRotation(r, t, fStepAngle);
            aVertices.Add(pt.position + r + o);
        }
    }

    for (int k = 0; k + 1 < n; ++k) {
        const int b = k * S;
        for (int s = 0; s + 1 < S; ++s) aFaces.Add(quad(b + S + s, b + s, b + s + 1, b + S + s + 1));
        aFaces.Add(quad(b + 2 * S - 1, b + S - 1, b, b + S));
    }

    if (bClosed) {
        const int L = (n - 1) * S;
        for (int s = 0; s + 1 < S; ++s) aFaces.Add(quad(s, L + s, L + s + 1, s + 1));
        aFaces.Add(quad(S - 1, n * S - 1, L, 0));
    } else {
        addCap(aPoints[0], false, 0, S, D, fOffset, aVertices, aFaces);
        addCap(aPoints[n - 1], true, (n - 1) * S, S, D, fOffset, aVertices, aFaces);
    }
    return true;
}

// The tube around sweep points: counts, closedness and outward winding, ring and cap
// placement, and degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <mudbox/builders.h>

#include "common/vectorhelpers.h"
#include "curvesweep/tubebuilder.h"

using mudbox::Store;
using mudbox::Vector;

namespace {

struct Tube {
    Store<Vector> v;
    Store<FaceCornerInfo> f;
};

Tube build(const Store<SweepPoint>& aPoints, bool bClosed, int iSides, int iDivisions, int iRotation = 0,
           float fOffset = 0.0f) {
    Tube t;
    EXPECT_TRUE(getTubeMesh(aPoints, bClosed, TubeSettings{iSides, iDivisions, iRotation, fOffset}, t.v, t.f));
    return t;
}

std::unique_ptr<mudbox::SubdivisionLevel> toMesh(const Tube& t) {
    std::vector<Vector> aV(t.v.begin(), t.v.end());
    std::vector<std::vector<unsigned int>> aF;
    for (const FaceCornerInfo& f : t.f)
        aF.push_back({unsigned(f.corners[0]), unsigned(f.corners[1]), unsigned(f.corners[2]), unsigned(f.corners[3])});
    return std::unique_ptr<mudbox::SubdivisionLevel>(
        mudbox::builders::MeshFromLists(aV, aF, mudbox::builders::Faces::Quads));
}

SweepPoint point(const Vector& p, const Vector& n, float r, float d) { return SweepPoint{p, n, r, d}; }

// An open arc climbing out of the xz plane, normals up, radius 1.5.
Store<SweepPoint> arc(int n) {
    Store<SweepPoint> a;
    for (int k = 0; k < n; ++k) {
        const float u = 2.0f * static_cast<float>(k) / static_cast<float>(n);
        a.Add(point(Vector(20.0f * std::cos(u), 0.3f * k, 20.0f * std::sin(u)), Vector(0, 1, 0), 1.5f, float(k)));
    }
    return a;
}

// A closed circle as "Curve Points" gives it: the last point repeats the first.
Store<SweepPoint> circle(int n) {
    Store<SweepPoint> a;
    for (int k = 0; k < n; ++k) {
        const float u = 6.2831853f * static_cast<float>(k % (n - 1)) / static_cast<float>(n - 1);
        a.Add(point(Vector(20.0f * std::cos(u), 0, 20.0f * std::sin(u)), Vector(0, 1, 0), 2.0f, float(k)));
    }
    return a;
}

Store<SweepPoint> straight(int n, float r0, float r1) {
    Store<SweepPoint> a;
    for (int k = 0; k < n; ++k) {
        const float s = static_cast<float>(k) / static_cast<float>(n - 1);
        a.Add(point(Vector(0, 0, 2.0f * k), Vector(0, 1, 0), r0 + (r1 - r0) * s, 2.0f * k));
    }
    return a;
}

Vector faceNormal(const Tube& t, const FaceCornerInfo& f) {
    const Vector* v = t.v.begin();
    return getCrossProduct(v[f.corners[2]] - v[f.corners[0]], v[f.corners[3]] - v[f.corners[1]]);
}

Vector faceCentre(const Tube& t, const FaceCornerInfo& f) {
    Vector c;
    for (int i = 0; i < 4; ++i) c += t.v[f.corners[i]];
    return c * 0.25f;
}

}  // namespace

TEST(TubeBuilder, CountsClosednessAndOutwardWinding) {
    struct Case {
        int n;
        bool bClosed;
        int S, D;
        unsigned int iVertices, iFaces;
    };
    const Case aCases[] = {
        {26, false, 8, 2, 226, 224}, {26, true, 8, 2, 208, 208}, {26, false, 4, 2, 112, 110},
        {26, false, 4, 1, 104, 102}, {10, false, 6, 3, 86, 84},  {2, false, 8, 1, 18, 16},
        {5, true, 4, 5, 20, 20},     {40, false, 64, 4, 2946, 2944},
        // Odd counts (an unfinished edit) become the even count below, at least 4.
        {26, false, 7, 2, 170, 168}, {26, false, 5, 2, 112, 110}, {26, false, 3, 2, 112, 110},
        {26, true, 9, 2, 208, 208},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << (c.bClosed ? " closed" : " open") << " S " << c.S
                                        << " D " << c.D);
        const TubeSettings cSettings{c.S, c.D, 30, 0.5f};
        const Tube t = build(c.bClosed ? circle(c.n) : arc(c.n), c.bClosed, c.S, c.D, 30, 0.5f);
        ASSERT_EQ(t.v.ItemCount(), c.iVertices);
        ASSERT_EQ(t.f.ItemCount(), c.iFaces);
        // Known before the tube is built.
        const TubeSize cSize = getTubeSize(static_cast<std::uint64_t>(c.n), c.bClosed, cSettings);
        EXPECT_EQ(cSize.vertices, c.iVertices);
        EXPECT_EQ(cSize.faces, c.iFaces);
        for (const FaceCornerInfo& f : t.f)
            for (int i : f.corners) ASSERT_TRUE(i >= 0 && unsigned(i) < t.v.ItemCount());
        auto pMesh = toMesh(t);
        EXPECT_TRUE(mudbox::builders::IsClosedAndConsistent(*pMesh));
        EXPECT_GT(mudbox::builders::SignedVolume(*pMesh), 0.0);
    }
}

TEST(TubeBuilder, EveryQuadOfAnOpenTubeFacesOutward) {
    for (int S : {4, 8}) {
        SCOPED_TRACE(S);
        const int n = 6, D = 3;
        const Tube t = build(straight(n, 2.0f, 1.0f), false, S, D);
        const Vector vForward(0, 0, 1);
        unsigned int f = 0;
        for (; f < unsigned((n - 1) * S); ++f) {  // tube: away from the axis
            const Vector c = faceCentre(t, t.f[f]);
            EXPECT_GT(getDotProduct(faceNormal(t, t.f[f]), Vector(c.x, c.y, 0)), 0.0f) << f;
        }
        const unsigned int iCapFaces = (t.f.ItemCount() - f) / 2;
        for (unsigned int i = 0; i < iCapFaces; ++i, ++f)  // start cap: back along the first tangent
            EXPECT_LT(getDotProduct(faceNormal(t, t.f[f]), vForward), 0.0f) << f;
        for (; f < t.f.ItemCount(); ++f)  // end cap: forward
            EXPECT_GT(getDotProduct(faceNormal(t, t.f[f]), vForward), 0.0f) << f;
    }
}

TEST(TubeBuilder, RingsStandAtRadiusAndOffsetAlongTheNormalTurnedByTheRotation) {
    const Store<SweepPoint> a = straight(3, 2.0f, 2.0f);  // along +z, normals +y
    const int S = 8;
    Tube t = build(a, false, S, 2, 0, -0.5f);
    for (int k = 0; k < 3; ++k) {
        const Vector p = a[k].position;
        EXPECT_EQ(t.v[k * S], p + Vector(0, 2, 0) + Vector(0, -0.5f, 0)) << k;
        // Counter-clockwise about the tangent: the next vertex lies toward -x.
        EXPECT_LT(t.v[k * S + 1].x, 0.0f);
        for (int s = 0; s < S; ++s) {
            const Vector r = t.v[k * S + s] - (p + Vector(0, -0.5f, 0));
            EXPECT_NEAR(r.Length(), 2.0f, 1e-5f);
            EXPECT_NEAR(r.z, 0.0f, 1e-5f);
        }
    }
    // A quarter turn about +z takes the start vertex from +y to -x on every ring.
    t = build(a, false, S, 2, 90, -0.5f);
    for (int k = 0; k < 3; ++k) {
        const Vector r = t.v[k * S] - (a[k].position + Vector(0, -0.5f, 0));
        EXPECT_NEAR(r.x, -2.0f, 1e-5f);
        EXPECT_NEAR(r.y, 0.0f, 1e-5f);
    }
}

TEST(TubeBuilder, CapsStepTowardsTheirCentresByTheirOwnRadius) {
    const int n = 4, S = 8, D = 2;
    const Store<SweepPoint> a = straight(n, 2.0f, 4.0f);
    const float fOffset = -1.0f;
    const Tube t = build(a, false, S, D, 0, fOffset);
    const Vector cStart = a[0].position + Vector(0, fOffset, 0);
    const Vector cEnd = a[n - 1].position + Vector(0, fOffset, 0);
    // Start cap: one inner ring at half the first radius, then its centre; then the end cap.
    int v = n * S;
    for (int s = 0; s < S; ++s, ++v) EXPECT_NEAR((t.v[v] - cStart).Length(), 1.0f, 1e-5f) << s;
    EXPECT_EQ(t.v[v++], cStart);
    for (int s = 0; s < S; ++s, ++v) EXPECT_NEAR((t.v[v] - cEnd).Length(), 2.0f, 1e-5f) << s;
    EXPECT_EQ(t.v[v++], cEnd);
    EXPECT_EQ(unsigned(v), t.v.ItemCount());
}

TEST(TubeBuilder, RepeatedPointsStayFiniteAndClosed) {
    Store<SweepPoint> a;
    const Vector aAt[] = {Vector(0, 0, 0), Vector(0, 0, 0), Vector(0, 0, 3), Vector(0, 0, 3), Vector(2, 0, 5),
                          Vector(2, 0, 5)};
    float d = 0;
    for (int k = 0; k < 6; ++k) {
        if (k) d += (aAt[k] - aAt[k - 1]).Length();
        a.Add(point(aAt[k], Vector(0, 1, 0), 1.0f, d));
    }
    const Tube t = build(a, false, 8, 2);
    for (const Vector& v : t.v) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    // Every ring keeps its full radius: none collapses for want of a direction.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR((t.v[k * 8 + 2] - aAt[k]).Length(), 1.0f, 1e-5f) << k;
    auto pMesh = toMesh(t);
    EXPECT_TRUE(mudbox::builders::IsClosedAndConsistent(*pMesh));
    EXPECT_GT(mudbox::builders::SignedVolume(*pMesh), 0.0);
}

TEST(TubeBuilder, FewerThanTwoPointsBuildNothing) {
    Store<Vector> v;
    Store<FaceCornerInfo> f;
    Store<SweepPoint> a;
    EXPECT_FALSE(getTubeMesh(a, false, TubeSettings{8, 2, 0, 0.0f}, v, f));
    a.Add(point(Vector(), Vector(0, 1, 0), 1.0f, 0.0f));
    EXPECT_FALSE(getTubeMesh(a, true, TubeSettings{8, 2, 0, 0.0f}, v, f));
    EXPECT_EQ(v.ItemCount(), 0u);
    EXPECT_EQ(f.ItemCount(), 0u);
}

TEST(TubeBuilder, CountsBeyondThirtyTwoBitCornersAreToldBeforehand) {
    const TubeSettings c8{8, 2, 0, 0.0f}, c100{100, 100, 0, 0.0f};
    // 2^31 - 1 is the last index a corner can hold; the counts do not wrap in 64 bits.
    const std::uint64_t iMost = 2147483647u;
    EXPECT_TRUE(isTubeIndexable(TubeSize{iMost, iMost}));
    EXPECT_FALSE(isTubeIndexable(TubeSize{iMost + 1, 1}));
    EXPECT_FALSE(isTubeIndexable(TubeSize{1, iMost + 1}));
    EXPECT_TRUE(isTubeIndexable(getTubeSize(200000000u, true, c8)));
    EXPECT_FALSE(isTubeIndexable(getTubeSize(300000000u, true, c8)));
    const TubeSize cHuge = getTubeSize(2147483648u, false, c100);
    EXPECT_EQ(cHuge.vertices, 214748364800u + 2u * (99u * 100u + 1u));
    EXPECT_FALSE(isTubeIndexable(cHuge));
    EXPECT_EQ(getTubeSize(0, false, c8).vertices, getTubeSize(2, false, c8).vertices);
}


TEST(TubeBuilder, ANormalAlongTheCurveTakesTheNeighbouringRingsDirectionCarriedAlong) {
    // Start vertex of every ring, radius 2: from the floor up a wall the corner's normal
    // (+y) runs along the next chord, so the corner takes the floor ring's +y turned
    // with the curve, -x; the first ring's normal runs along its chord, so it takes the
    // next ring's; a curve along its own normals takes one direction across it.
    struct Case {
        const char* sWhat;
        std::vector<Vector> aAt, aNormals, aStarts;
    };
    const Vector x(1, 0, 0), y(0, 1, 0);
    const Case aCases[] = {
        {"floor up a wall", {Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 10, 0), Vector(10, 20, 0)},
         {y, y, x * -1.0f, x * -1.0f}, {y, x * -1.0f, x * -1.0f, x * -1.0f}},
        {"first normal along its chord", {Vector(0, 0, 0), Vector(10, 0, 0), Vector(20, 0, 0)}, {x, y, y}, {y, y, y}},
        {"along its normals", {Vector(0, 0, 0), Vector(0, 10, 0), Vector(0, 20, 0)}, {y, y, y}, {x, x, x}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sWhat);
        Store<SweepPoint> a;
        for (std::size_t k = 0; k < c.aAt.size(); ++k) a.Add(point(c.aAt[k], c.aNormals[k], 2.0f, float(k)));
        const Tube t = build(a, false, 8, 2);
        for (std::size_t k = 0; k < c.aAt.size(); ++k) {
            const Vector r = t.v[k * 8] - c.aAt[k];
            EXPECT_NEAR((r - c.aStarts[k] * 2.0f).Length(), 0.0f, 1e-5f) << "ring " << k;
        }
        auto pMesh = toMesh(t);
        EXPECT_TRUE(mudbox::builders::IsClosedAndConsistent(*pMesh));
        EXPECT_GT(mudbox::builders::SignedVolume(*pMesh), 0.0);
    }
}

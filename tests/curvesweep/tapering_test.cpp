// Taper stops from the stop table, and the radius of each sweep point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "common/vectorhelpers.h"
#include "curvesweep/tapering.h"

namespace {

struct Rows {
    TaperRow a[9] = {};
    Rows() {
        for (int k = 0; k < 9; ++k) a[k] = TaperRow{false, 10 * (k + 1), 1.0};
    }
    Rows& on(int k, int iPosition, double dFactor) {
        a[k - 1] = TaperRow{true, iPosition, dFactor};
        return *this;
    }
};

// Points evenly spread over a curve of the given length (first at 0, last at the end).
mudbox::Store<SweepPoint> pointsAlong(float fLength, int iCount) {
    mudbox::Store<SweepPoint> a;
    for (int i = 0; i < iCount; ++i) {
        const float d = fLength * static_cast<float>(i) / static_cast<float>(iCount - 1);
        a.Add(SweepPoint{mudbox::Vector(d, 0, 0), mudbox::Vector(0, 1, 0), 0.0f, d});
    }
    return a;
}

mudbox::Store<SweepPoint> pointsAt(std::initializer_list<float> aDistances) {
    mudbox::Store<SweepPoint> a;
    for (float d : aDistances) a.Add(SweepPoint{mudbox::Vector(d, 0, 0), mudbox::Vector(0, 1, 0), 0.0f, d});
    return a;
}

}  // namespace

TEST(TaperStops, FirstAndLastFrameTheCheckedRowsInOrderOfPosition) {
    auto s = getTaperStopList(0.5, Rows().on(1, 60, 3.0).on(2, 30, 2.0).on(4, 5, 4.0).a, 1.5);
    ASSERT_EQ(s.size(), 5);
    const float aPositions[] = {0.0f, 0.05f, 0.3f, 0.6f, 1.0f};
    const float aFactors[] = {0.5f, 4.0f, 2.0f, 3.0f, 1.5f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s[i].position, aPositions[i]) << i;
        EXPECT_EQ(s[i].factor, aFactors[i]) << i;
    }
}

TEST(TaperStops, OnlyTheFirstRowAtAPositionCountsAndNoneAtTheEnd) {
    auto s = getTaperStopList(1.0, Rows().on(1, 30, 2.0).on(2, 30, 5.0).on(3, 100, 7.0).on(9, 30, 6.0).a, 1.0);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[1].position, 0.3f);
    EXPECT_EQ(s[1].factor, 2.0f);
    EXPECT_EQ(s[2].position, 1.0f);
    EXPECT_EQ(s[2].factor, 1.0f);

    // Unchecked rows count for nothing, whatever they hold.
    EXPECT_EQ(getTaperStopList(1.0, Rows().a, 1.0).size(), 2);
}

TEST(Tapering, DefaultsGiveTheRadiusEverywhere) {
    for (bool bSmooth : {false, true}) {
        auto a = pointsAlong(37.0f, 19);
        setTaperedRadii(a, getTaperStopList(1.0, Rows().a, 1.0), 10.0f, bSmooth);
        for (const SweepPoint& p : a) EXPECT_FLOAT_EQ(p.radius, 10.0f) << bSmooth;
    }
}

TEST(Tapering, LinearRunsStraightBetweenStops) {
    auto a = pointsAlong(50.0f, 11);
    setTaperedRadii(a, getTaperStopList(1.0, Rows().a, 2.0), 4.0f, false);
    EXPECT_EQ(a[0].radius, 4.0f);
    EXPECT_FLOAT_EQ(a[5].radius, 6.0f);
    EXPECT_FLOAT_EQ(a[10].radius, 8.0f);

    // Up to twice the radius at half the length, and back.
    a = pointsAlong(50.0f, 11);
    setTaperedRadii(a, getTaperStopList(1.0, Rows().on(5, 50, 2.0).a, 1.0), 4.0f, false);
    const float aExpected[] = {4.0f, 4.8f, 5.6f, 6.4f, 7.2f, 8.0f, 7.2f, 6.4f, 5.6f, 4.8f, 4.0f};
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(a[i].radius, aExpected[i], 1e-5f) << i;
}

TEST(Tapering, SmoothingFollowsTheSplineThroughMirroredEndNeighbours) {
    // Two stops: the neighbours mirrored about the ends make the curve point-symmetric
    // about its middle, which therefore sits halfway.
    auto a = pointsAlong(50.0f, 11);
    setTaperedRadii(a, getTaperStopList(1.0, Rows().a, 2.0), 4.0f, true);
    EXPECT_EQ(a[0].radius, 4.0f);
    EXPECT_NEAR(a[5].radius, 6.0f, 1e-4f);
    EXPECT_NEAR(a[10].radius, 8.0f, 1e-4f);

    // Three stops: each pair's segment runs through its neighbours, the mirrored ones at the ends.
    a = pointsAt({0.0f, 6.0f, 20.0f, 31.0f, 40.0f});
    setTaperedRadii(a, getTaperStopList(1.0, Rows().on(5, 50, 3.0).a, 2.0), 1.0f, true);
    // The stops as points (position, factor): (0, 1), (20, 3), (40, 2), with (-20, 1) and
    // (60, 2) mirrored beyond the ends. Centripetal knot spans (square roots of the chord
    // lengths): 4.47214 (20), 4.48327 (sqrt 404), 4.47493 (sqrt 401). Worked out by hand
    // in double precision: the end tangents (y) of the first segment are 1.00374 and
    // 0.49953, of the second 0.49860 and -0.49984, and the cubic Hermite curve through
    // them gives these radii at t = 6 / 20 and t = 11 / 20.
    EXPECT_EQ(a[0].radius, 1.0f);
    EXPECT_NEAR(a[1].radius, 1.54808f, 1e-4f);
    EXPECT_NEAR(a[2].radius, 3.0f, 1e-4f);
    EXPECT_NEAR(a[3].radius, 2.54882f, 1e-4f);
    EXPECT_NEAR(a[4].radius, 2.0f, 1e-4f);
}

TEST(Tapering, EachPointTakesThePairWhoseRangeHoldsIt) {
    // Stops at 0, 10 %, 20 % (factors 1, 1, 2) and 100 % (1) on a curve 10 long: the
    // 10-20 % pair holds no point, so the one at 50 % lies on the 20-100 % line.
    auto a = pointsAt({0.0f, 5.0f, 10.0f});
    setTaperedRadii(a, getTaperStopList(1.0, Rows().on(1, 10, 1.0).on(2, 20, 2.0).a, 1.0), 1.0f, false);
    EXPECT_EQ(a[0].radius, 1.0f);
    EXPECT_NEAR(a[1].radius, 2.0f - 3.0f / 8.0f, 1e-5f);
    EXPECT_NEAR(a[2].radius, 1.0f, 1e-5f);

    // A point on a stop takes the stop's own factor, from the pair that ends there.
    a = pointsAt({0.0f, 2.0f, 3.0f, 10.0f});
    setTaperedRadii(a, getTaperStopList(1.0, Rows().on(1, 20, 3.0).on(2, 30, 0.5).a, 1.0), 2.0f, false);
    EXPECT_FLOAT_EQ(a[1].radius, 6.0f);
    EXPECT_FLOAT_EQ(a[2].radius, 1.0f);
    EXPECT_FLOAT_EQ(a[3].radius, 2.0f);
}

TEST(Tapering, CloseStopsKeepEveryRadiusPositive) {
    // Nine stops a percent apart, their factors swinging between 0.1 and 10, and few
    // points: no pair may reach past its range to the next point.
    Rows r;
    for (int k = 1; k <= 9; ++k) r.on(k, k, k % 2 ? 10.0 : 0.1);
    const QVector<TaperStop> aStops = getTaperStopList(0.1, r.a, 10.0);
    for (bool bSmooth : {false, true}) {
        for (int iPoints : {3, 5, 12, 40, 400}) {
            SCOPED_TRACE(testing::Message() << iPoints << (bSmooth ? " smooth" : " linear"));
            auto a = pointsAlong(1000.0f, iPoints);
            setTaperedRadii(a, aStops, 10.0f, bSmooth);
            for (const SweepPoint& p : a) {
                // Linear stays between the factors; the spline above the floor.
                EXPECT_GE(p.radius, bSmooth ? 0.01f : 1.0f - 1e-4f) << p.distance;
                if (!bSmooth) {
                    EXPECT_LE(p.radius, 100.0f + 1e-3f) << p.distance;
                }
            }
            // Beyond the last close stop the line runs from 10 at 9 % to 10 at the end.
            if (!bSmooth) {
                for (const SweepPoint& p : a) {
                    if (p.distance > 90.0f) {
                        EXPECT_NEAR(p.radius, 100.0f, 1e-3f) << p.distance;
                    }
                }
            }
        }
    }
}

namespace {

// The factor the spline asks for at distance d of a curve fLength long: the pair of
// stops whose range holds d (the first that ends at or beyond it), with the outer
// stops mirrored about the ends.
float splineFactor(const QVector<TaperStop>& s, float fLength, float d) {
    const int iPairs = s.size() - 1;
    int i = 0;
    while (i + 1 < iPairs && d > s[i + 1].position * fLength) ++i;
    const TaperStop s0 = i == 0 ? TaperStop{s[0].position - s[1].position, s[0].factor} : s[i - 1];
    const TaperStop s3 = i + 1 == iPairs ? TaperStop{(s[i + 1].position - s[i].position) + 1.0f, s[i + 1].factor}
                                         : s[i + 2];
    auto at = [fLength](const TaperStop& t) { return mudbox::Vector(t.position * fLength, t.factor, 0.0f); };
    const float x1 = s[i].position * fLength, x2 = s[i + 1].position * fLength;
    return getCatmullRomPoint(at(s0), at(s[i]), at(s[i + 1]), at(s3), 0.5f, (d - x1) / (x2 - x1)).y;
}

}  // namespace

TEST(Tapering, TheSplineStandsWhereverItStaysAboveTheFloor) {
    // A sound taper that dips low between a wide first factor and two close stops:
    // the spline reaches 0.107 near a tenth of the length and keeps every value.
    auto a = pointsAlong(400.0f, 401);
    const QVector<TaperStop> aStops = getTaperStopList(6.67, Rows().on(1, 12, 1.17).on(2, 57, 1.72).a, 8.42);
    setTaperedRadii(a, aStops, 1.0f, true);
    float fLeast = a[0].radius;
    int iAltered = 0;
    for (const SweepPoint& p : a) {
        fLeast = std::min(fLeast, p.radius);
        if (p.radius != splineFactor(aStops, 400.0f, p.distance)) ++iAltered;
    }
    EXPECT_EQ(iAltered, 0);
    EXPECT_NEAR(fLeast, 0.107f, 5e-4f);

    // Factors 10, 5 and 0.1 at 0, 1 % and 100 %: after the short first span the spline
    // leaves 5 so steeply that it falls to about -6 on its way to 0.1; it is held at a
    // hundredth of the smallest factor, and rises again where the spline does.
    a = pointsAlong(1000.0f, 101);
    const QVector<TaperStop> aSteep = getTaperStopList(10.0, Rows().on(1, 1, 5.0).a, 0.1);
    setTaperedRadii(a, aSteep, 1.0f, true);
    fLeast = a[0].radius;
    for (const SweepPoint& p : a) fLeast = std::min(fLeast, p.radius);
    EXPECT_EQ(fLeast, 0.001f);
    EXPECT_EQ(a[0].radius, 10.0f);
    EXPECT_NEAR(a[100].radius, 0.1f, 1e-4f);
}

TEST(Tapering, RandomStopTablesKeepTheSplineAboveTheFloorAndNeverReachZero) {
    std::mt19937 rng(16021);
    auto uniform = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&rng](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    int iHeld = 0;
    for (int iCase = 0; iCase < 2000; ++iCase) {
        SCOPED_TRACE(iCase);
        Rows r;
        for (int k = 1; k <= 9; ++k)
            if (pick(0, 2) == 0) r.on(k, pick(1, 100), uniform(0.1, pick(0, 3) ? 10.0 : 100.0));
        const QVector<TaperStop> aStops = getTaperStopList(uniform(0.1, 10.0), r.a, uniform(0.1, 10.0));
        float fLowest = aStops[0].factor;
        for (const TaperStop& s : aStops) fLowest = std::min(fLowest, s.factor);
        const float fFloor = 0.01f * fLowest;
        const float fLength = static_cast<float>(pick(1, 1000));
        const float fRadius = static_cast<float>(uniform(0.1, 10.0));
        auto a = pointsAlong(fLength, pick(2, 400));
        setTaperedRadii(a, aStops, fRadius, true);
        for (const SweepPoint& p : a) {
            const float f = splineFactor(aStops, fLength, p.distance);
            if (f > fFloor) {
                ASSERT_EQ(p.radius, f * fRadius) << p.distance;
            } else {
                ++iHeld;
                ASSERT_EQ(p.radius, fFloor * fRadius) << p.distance;
            }
            ASSERT_GT(p.radius, 0.0f) << p.distance;
        }
    }
    // The tables reach the floor now and then, so both sides were tried.
    EXPECT_GT(iHeld, 0);
}

TEST(Tapering, ACurveWithoutLengthGetsTheFirstFactorNotNaN) {
    auto a = pointsAt({0.0f, 0.0f});
    setTaperedRadii(a, getTaperStopList(2.0, Rows().on(3, 40, 5.0).a, 3.0), 1.5f, true);
    for (const SweepPoint& p : a) EXPECT_EQ(p.radius, 3.0f);
}

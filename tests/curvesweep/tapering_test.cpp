// Taper stops from the stop table, and the radius of each sweep point.
#include <gtest/gtest.h>

#include <cmath>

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
    const float L = 40.0f;
    a = pointsAt({0.0f, 6.0f, 20.0f, 31.0f, 40.0f});
    setTaperedRadii(a, getTaperStopList(1.0, Rows().on(5, 50, 3.0).a, 2.0), 1.0f, true);
    using mudbox::Vector;
    const Vector s0(0, 1, 0), s1(0.5f * L, 3, 0), s2(L, 2, 0);
    const Vector before(-0.5f * L, 1, 0), after(1.5f * L, 2, 0);
    EXPECT_EQ(a[0].radius, 1.0f);
    EXPECT_FLOAT_EQ(a[1].radius, getCatmullRomPoint(before, s0, s1, s2, 0.5f, 6.0f / 20.0f).y);
    EXPECT_NEAR(a[2].radius, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(a[3].radius, getCatmullRomPoint(s0, s1, s2, after, 0.5f, 11.0f / 20.0f).y);
    EXPECT_NEAR(a[4].radius, 2.0f, 1e-4f);
}

TEST(Tapering, APairWithoutPointsSetsTheNextPointFromItsOwnLineAndTheLastPairHasTheEnd) {
    // Stops at 0, 10 % and 20 % (factors 1, 1, 2), then 1 at the end; points at 0, 50 %, 100 %.
    auto a = pointsAt({0.0f, 5.0f, 10.0f});
    setTaperedRadii(a, getTaperStopList(1.0, Rows().on(1, 10, 1.0).on(2, 20, 2.0).a, 1.0), 1.0f, false);
    EXPECT_EQ(a[0].radius, 1.0f);
    EXPECT_NEAR(a[1].radius, 5.0f, 1e-5f);  // the 10-20 % line continued to 50 %
    EXPECT_NEAR(a[2].radius, 1.0f, 1e-5f);
}

TEST(Tapering, ACurveWithoutLengthGetsTheFirstFactorNotNaN) {
    auto a = pointsAt({0.0f, 0.0f});
    setTaperedRadii(a, getTaperStopList(2.0, Rows().on(3, 40, 5.0).a, 3.0), 1.5f, true);
    for (const SweepPoint& p : a) EXPECT_EQ(p.radius, 3.0f);
}

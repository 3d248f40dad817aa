// Sweep points of a control-point polyline: "Curve Points" and "Even" distributions.
#include <gtest/gtest.h>

#include <QList>
#include <cmath>
#include <random>

#include "common/vectorhelpers.h"
#include "curvesweep/sweeppoints.h"

using mudbox::Vector;

namespace {

// Copies the QList points and normals into mudbox Stores so each test can pass brace lists, then
// returns getSweepPointList's result unchanged; the density defaults to 50.
mudbox::Store<SweepPoint> sweep(const QList<Vector>& aPoints, const QList<Vector>& aNormals, bool bClosed,
                                SweepDistribution eDistribution, int iDensity = 50) {
    mudbox::Store<Vector> aP, aN;
    for (const Vector& v : aPoints) aP.Add(v);
    for (const Vector& v : aNormals) aN.Add(v);
    return getSweepPointList(aP, aN, bClosed, eDistribution, iDensity);
}

// Gives n copies of v; n of zero or less gives an empty list.
QList<Vector> repeat(const Vector& v, int n) {
    QList<Vector> a;
    for (int i = 0; i < n; ++i) a << v;
    return a;
}

// False if any component is NaN or infinite.
bool isFinite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Compares axis by axis, so a failure reports which of x, y and z is off.
void expectNear(const Vector& a, const Vector& b, float fTolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

// Used where a normal is needed but its value does not matter to the check.
const Vector kUp(0.0f, 1.0f, 0.0f);

}  // namespace

TEST(SweepPoints, EvenStraightCurveOfFiftyUnitsAtDensityFiftyGivesTwentySixPoints) {
    const Vector nStart(0.6f, 0.8f, 0.0f), nEnd(0.0f, 0.0f, 1.0f);
    // At density 50 the step is 100 / 50 = 2, so 50 / 2 = 25 spacings give 26 samples at x = 0, 2,
    // …, 50, with the sample at i taking t = 2 i / 50 of the blend (0.04 for i = 1).
    auto a = sweep({Vector(0, 0, 0), Vector(50, 0, 0)}, {nStart, nEnd}, false, SweepDistribution::Even, 50);
    ASSERT_EQ(a.ItemCount(), 26u);
    for (unsigned int i = 0; i < 26; ++i) {
        SCOPED_TRACE(i);
        expectNear(a[i].position, Vector(2.0f * i, 0, 0));
        EXPECT_FLOAT_EQ(a[i].distance, 2.0f * i);
        EXPECT_EQ(a[i].radius, 0.0f);
    }
    // The open start keeps only the part of its normal across the curve.
    expectNear(a[0].normal, Vector(0, 0.8f, 0), 1e-6f);
    // Samples blend from it to the end normal, unnormalised; the last one is the end's own.
    expectNear(a[1].normal, Vector(0, 0.8f, 0) * 0.96f + nEnd * 0.04f, 1e-6f);
    // Compared exactly: the end normal is taken as given, not rebuilt from the blend.
    EXPECT_EQ(a[25].normal, nEnd);
    EXPECT_EQ(a[25].position, Vector(50, 0, 0));
}

TEST(SweepPoints, EvenStepFollowsTheDensityAndTheLength) {
    struct Case {
        float fLength;
        int iDensity;
        unsigned int iPoints;
    };
    // step = 100 / density, at most the length; N = length / step; N + 1 points.
    const Case aCases[] = {{250, 1, 3}, {250, 100, 251}, {250, 50, 126}, {80, 1, 2}, {1.5f, 50, 2}, {3, 50, 2}};
    // Traced: 250 at density 1 gives step 100 and N = 2; 80 at density 1 caps the step at 80, so N
    // = 1; 1.5 at density 50 caps the step at 1.5; 3 at density 50 gives step 2 and N = 1, since 3
    // / 2 is cut to 1.
    for (const Case& c : aCases) {
        SCOPED_TRACE(testing::Message() << c.fLength << " at " << c.iDensity);
        // The curve runs along z and kUp is across it, so the start normal keeps its full length.
        auto a = sweep({Vector(0, 0, 0), Vector(0, 0, c.fLength)}, repeat(kUp, 2), false, SweepDistribution::Even,
                       c.iDensity);
        ASSERT_EQ(a.ItemCount(), c.iPoints);
        EXPECT_EQ(a[0].position, Vector(0, 0, 0));
        // The last sample lands on the end even when the length is not a whole number of steps:
        // the length 3 at step 2 still ends at z = 3, not at 2.
        expectNear(a.Last().position, Vector(0, 0, c.fLength), 1e-3f);
        EXPECT_NEAR(a.Last().distance, c.fLength, 1e-3f);
    }
}

TEST(SweepPoints, ShortChordsCarryTheirLengthToTheNextSample) {
    // Chords 1.5, 0.5 and 3 at spacing 2.5: the first sample falls 0.5 into the third chord.
    const Vector n2(0, 1, 0), n3(0, 0, 1);
    auto a = sweep({Vector(0, 0, 0), Vector(1.5f, 0, 0), Vector(2, 0, 0), Vector(5, 0, 0)},
                   {Vector(0, 1, 0), Vector(0, 1, 0), n2, n3}, false, SweepDistribution::Even, 40);
    // Density 40 gives step 2.5 over a length of 5, so two spacings and three points.
    ASSERT_EQ(a.ItemCount(), 3u);
    expectNear(a[1].position, Vector(2.5f, 0, 0));
    EXPECT_FLOAT_EQ(a[1].distance, 2.5f);
    // The sample lies 0.5 into a chord 3 long, t = 1 / 6, so it takes 5 / 6 of that chord's start
    // normal and 1 / 6 of its end normal.
    expectNear(a[1].normal, n2 * (5.0f / 6.0f) + n3 * (1.0f / 6.0f), 1e-6f);
    expectNear(a[2].position, Vector(5, 0, 0));
    EXPECT_FLOAT_EQ(a[2].distance, 5.0f);
}

TEST(SweepPoints, CurvePointsAreTheControlPointsWithRunningLengths) {
    const QList<Vector> aPoints = {Vector(0, 0, 0), Vector(3, 4, 0), Vector(3, 4, 12)};
    const QList<Vector> aNormals = {Vector(0, 0, 1), Vector(0.6f, 0.8f, 0), Vector(1, 0, 0)};
    auto a = sweep(aPoints, aNormals, false, SweepDistribution::CurvePoints);
    ASSERT_EQ(a.ItemCount(), 3u);
    // Running chord lengths: 0, then 5 for the 3-4-5 chord, then 5 + 12.
    const float aDistances[] = {0, 5, 17};
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(a[i].position, aPoints[i]);
        EXPECT_EQ(a[i].normal, aNormals[i]);
        EXPECT_EQ(a[i].radius, 0.0f);
        EXPECT_FLOAT_EQ(a[i].distance, aDistances[i]);
    }

    // Closing the curve appends the first control point again, reached by the chord from (3, 4,
    // 12) back to the origin, 13 long.
    auto c = sweep(aPoints, aNormals, true, SweepDistribution::CurvePoints);
    ASSERT_EQ(c.ItemCount(), 4u);
    EXPECT_EQ(c[3].position, aPoints[0]);
    EXPECT_EQ(c[3].normal, aNormals[0]);
    EXPECT_FLOAT_EQ(c[3].distance, 17.0f + 13.0f);
}

TEST(SweepPoints, EvenClosedCurveStartsWithItsOwnNormalAndEndsBackAtTheStart) {
    const Vector n0(0.6f, 0.8f, 0);  // leans along the first chord
    auto a = sweep({Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 0, 10), Vector(0, 0, 10)}, {n0, kUp, kUp, kUp},
                   true, SweepDistribution::Even, 50);
    // The square's loop is 40 long; step 2 gives 20 spacings and 21 points.
    ASSERT_EQ(a.ItemCount(), 21u);
    // Unlike the open start, whose normal loses its part along the curve, the closed start keeps
    // n0 whole.
    EXPECT_EQ(a[0].normal, n0);
    expectNear(a[20].position, Vector(0, 0, 0));
    EXPECT_FLOAT_EQ(a[20].distance, 40.0f);
    EXPECT_EQ(a[20].normal, n0);
}

TEST(SweepPoints, CurvesWithoutLengthGiveNoEvenPoints) {
    // With no length, Even has nothing to walk, while CurvePoints still returns one point per
    // control point.
    EXPECT_EQ(sweep({}, {}, false, SweepDistribution::Even).ItemCount(), 0u);
    EXPECT_EQ(sweep({}, {}, true, SweepDistribution::CurvePoints).ItemCount(), 0u);
    EXPECT_EQ(sweep({Vector(1, 2, 3)}, {kUp}, false, SweepDistribution::Even).ItemCount(), 0u);
    EXPECT_EQ(sweep({Vector(1, 2, 3)}, {kUp}, false, SweepDistribution::CurvePoints).ItemCount(), 1u);
    // All on one spot: the walk would never advance.
    EXPECT_EQ(sweep(repeat(Vector(1, 2, 3), 3), repeat(kUp, 3), false, SweepDistribution::Even).ItemCount(), 0u);
    // Closing a single point adds only a chord of no length.
    EXPECT_EQ(sweep({Vector(1, 2, 3)}, {kUp}, true, SweepDistribution::Even).ItemCount(), 0u);
}

TEST(SweepPoints, RepeatedControlPointsKeepEveryValueFiniteAndAddNoEvenPoint) {
    const Vector n(0.6f, 0.8f, 0);
    const QList<Vector> aPoints = {Vector(0, 0, 0), Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 0, 0)};
    for (auto eDistribution : {SweepDistribution::Even, SweepDistribution::CurvePoints}) {
        auto a = sweep(aPoints, repeat(n, 4), false, eDistribution, 50);
        // The zero-length first and last chords must neither fail the run nor give NaN from
        // normalising a zero chord.
        ASSERT_GE(a.ItemCount(), 2u);
        for (const SweepPoint& p : a) {
            EXPECT_TRUE(isFinite(p.position) && isFinite(p.normal) && std::isfinite(p.distance));
            EXPECT_NE(p.normal, Vector());
        }
        EXPECT_EQ(a[0].position, Vector(0, 0, 0));
        EXPECT_EQ(a.Last().position, Vector(4, 0, 0));
        EXPECT_FLOAT_EQ(a.Last().distance, 4.0f);
    }
    // Under "Even" the start leans on the chord that has a length, and the repeats add
    // no point: the samples stand where they stand without them, the last on the end.
    auto a = sweep(aPoints, repeat(n, 4), false, SweepDistribution::Even, 50);
    // The first chord has no length, so the start normal loses its part along the next chord, (4,
    // 0, 0), instead.
    expectNear(a[0].normal, Vector(0, 0.8f, 0), 1e-6f);
    // The same curve without the repeats: positions and distances must match it exactly.
    auto b = sweep({Vector(0, 0, 0), Vector(4, 0, 0)}, repeat(n, 2), false, SweepDistribution::Even, 50);
    ASSERT_EQ(a.ItemCount(), b.ItemCount());
    for (unsigned int i = 0; i < a.ItemCount(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].distance, b[i].distance) << i;
    }
    // The end keeps the last control point's normal whole.
    EXPECT_EQ(a.Last().normal, n);
}

TEST(SweepPoints, EvenAlwaysEndsOnTheCurvesEnd) {
    // Lengths where adding up the spacing in 32 bits overshoots the end of the last chord.
    int iChecked = 0;
    // Lengths run from 296 to about 318 at density 1, a step of 100, so each gives two or three
    // whole spacings.
    for (int i = 800; i <= 860; ++i) {
        const float fLength = 0.37f * static_cast<float>(i);
        const Vector vEnd(fLength, 0, 0);
        auto a = sweep({Vector(0, 0, 0), vEnd}, {kUp, Vector(0, 0, 1)}, false, SweepDistribution::Even, 1);
        const unsigned int iSegments = static_cast<unsigned int>(fLength / 100.0f);
        ASSERT_EQ(a.ItemCount(), iSegments + 1) << fLength;
        EXPECT_NEAR(a.Last().position.x, fLength, 1e-3f) << fLength;
        EXPECT_NEAR(a.Last().distance, fLength, 1e-3f) << fLength;
        EXPECT_EQ(a.Last().normal, Vector(0, 0, 1)) << fLength;
        ++iChecked;
    }
    // The loop covers 800 to 860 inclusive, 61 lengths.
    EXPECT_EQ(iChecked, 61);

    // A bent polyline at several densities.
    const QList<Vector> aBent = {Vector(0, 0, 0), Vector(7.3f, 1.1f, 0), Vector(9.9f, 8.2f, 3.3f),
                                 Vector(20.7f, 8.9f, 1.2f), Vector(33.1f, 2.5f, 0.4f)};
    // Densities from the lowest to the highest, over chords of uneven length.
    for (int iDensity : {1, 7, 33, 50, 99, 100}) {
        auto a = sweep(aBent, repeat(kUp, 5), false, SweepDistribution::Even, iDensity);
        expectNear(a.Last().position, aBent.last(), 1e-3f);
    }
}

TEST(SweepPoints, DistancesNeverDecreaseAndTheCountIsKnownBeforehand) {
    // Random polylines, some with repeated points, some ending where they start.
    std::mt19937 rng(7);
    auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    for (int iCase = 0; iCase < 2000; ++iCase) {
        SCOPED_TRACE(iCase);
        const float fSize = std::pow(10.0f, uniform(-1.0f, 3.0f));
        QList<Vector> aPoints;
        // Between 2 and 11 control points, each after the first repeating the one before with a
        // chance of one in four.
        const int n = 2 + static_cast<int>(rng() % 10);
        for (int i = 0; i < n; ++i) {
            if (i > 0 && rng() % 4 == 0)
                aPoints << aPoints.last();
            else
                aPoints << Vector(uniform(-fSize, fSize), uniform(-fSize, fSize), uniform(-fSize, fSize));
        }
        // One curve in four ends where it starts, so a closed one of these also has a closing
        // chord of no length.
        if (rng() % 4 == 0) aPoints.last() = aPoints.first();
        const bool bClosed = rng() % 2 == 0;
        const int iDensity = 1 + static_cast<int>(rng() % 100);
        mudbox::Store<Vector> aP;
        for (const Vector& v : aPoints) aP.Add(v);
        const float fLength = getCurveLength(aP, bClosed);
        for (auto eDistribution : {SweepDistribution::Even, SweepDistribution::CurvePoints}) {
            auto a = sweep(aPoints, repeat(kUp, n), bClosed, eDistribution, iDensity);
            // The count from getSweepPointCount may be larger than the list built, never smaller.
            EXPECT_LE(a.ItemCount(), getSweepPointCount(n, fLength, bClosed, eDistribution, iDensity));
            if (a.IsEmpty()) continue;
            if (eDistribution == SweepDistribution::CurvePoints) {
                // Repeated control points give equal distances, so CurvePoints only needs them not
                // to fall, and its last distance must equal getCurveLength exactly.
                for (unsigned int i = 1; i < a.ItemCount(); ++i) ASSERT_GE(a[i].distance, a[i - 1].distance) << i;
                EXPECT_EQ(a.Last().distance, fLength);
                continue;
            }
            // Each spacing walked once, the last onto the end (within the rounding of
            // offsets and distances that grow by adding the spacing).
            for (unsigned int i = 1; i < a.ItemCount(); ++i) ASSERT_GT(a[i].distance, a[i - 1].distance) << i;
            const float fSpacing = fLength / static_cast<float>(a.ItemCount() - 1);
            // A closed curve's walk ends back on its first point.
            const Vector vEnd = bClosed ? aPoints.first() : aPoints.last();
            EXPECT_LT((a.Last().position - vEnd).Length(), 0.25f * fSpacing);
            EXPECT_NEAR(a.Last().distance, fLength, 2e-4f * fLength);
        }
    }
}

TEST(SweepPoints, TheLastSampleOnTheEndIsNotFollowedByASecondEndPoint) {
    // The last control point repeats: the spacings add up to the end already before the
    // chord of no length comes.
    auto a = sweep({Vector(0, 0, 0), Vector(10, 0, 0), Vector(11, 0, 8), Vector(11, 0, 8)}, repeat(kUp, 4), false,
                   SweepDistribution::Even, 50);
    // Chords 10 and sqrt(65), about 8.06, make 18.06; step 2 gives 9 spacings and 10 points, with
    // nothing added for the last chord.
    ASSERT_EQ(a.ItemCount(), 10u);
    expectNear(a.Last().position, Vector(11, 0, 8));
    for (unsigned int i = 1; i < a.ItemCount(); ++i) EXPECT_GT(a[i].distance, a[i - 1].distance) << i;

    // A closed curve whose last point is its first: it ends there once.
    auto c = sweep({Vector(0, 0, 0), Vector(10, 0, 0), Vector(11, 0, 2), Vector(0, 0, 0)}, repeat(kUp, 4), true,
                   SweepDistribution::Even, 50);
    // Chords 10, sqrt(5) and sqrt(125), about 23.4 in all, and a closing chord of no length: step
    // 2 gives 11 spacings and 12 points.
    ASSERT_EQ(c.ItemCount(), 12u);
    expectNear(c.Last().position, Vector(0, 0, 0));
    for (unsigned int i = 1; i < c.ItemCount(); ++i) EXPECT_GT(c[i].distance, c[i - 1].distance) << i;
}

TEST(SweepPoints, AShortClosedCurveIsCutIntoThreeSpacingsAtLeast) {
    struct Case {
        float fRadius;
        int iPoints, iDensity;
        unsigned int iSweepPoints;
    };
    // A circle's n-gon is 2 n r sin(pi / n) long: 1.53 and 125.4 here, one spacing at
    // most by the density alone. A long enough loop keeps its own spacing.
    const Case aCases[] = {{0.25f, 8, 50, 4}, {20.0f, 16, 1, 4}, {20.0f, 16, 3, 4}, {20.0f, 16, 50, 63}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(testing::Message() << c.fRadius << " at " << c.iDensity);
        QList<Vector> aCircle;
        for (int i = 0; i < c.iPoints; ++i) {
            // The angle of the i-th corner of the n-gon, a full turn being about 6.2831853.
            const float u = 6.2831853f * static_cast<float>(i) / static_cast<float>(c.iPoints);
            aCircle << Vector(c.fRadius * std::cos(u), 0, c.fRadius * std::sin(u));
        }
        auto a = sweep(aCircle, repeat(kUp, c.iPoints), true, SweepDistribution::Even, c.iDensity);
        ASSERT_EQ(a.ItemCount(), c.iSweepPoints);
        expectNear(a.Last().position, aCircle.first(), 1e-4f * c.fRadius);
        // The points lie on the loop, well apart (a spacing along it), each turning the
        // same way round.
        const float fSpacing = a.Last().distance / static_cast<float>(a.ItemCount() - 1);
        for (unsigned int i = 0; i + 1 < a.ItemCount(); ++i) {
            EXPECT_NEAR(a[i].position.Length(), c.fRadius, 0.1f * c.fRadius) << i;
            EXPECT_GT((a[i + 1].position - a[i].position).Length(), 0.5f * fSpacing) << i;
            // A positive y for every pair means each step turns the same way about the y axis.
            EXPECT_GT(getCrossProduct(a[i + 1].position, a[i].position).y, 0.0f) << i;
        }
    }
}

TEST(SweepPoints, CurveLengthIsTheWalksLengthAndOverflowsToInfinity) {
    mudbox::Store<Vector> a;
    for (const Vector& v : {Vector(0, 0, 0), Vector(3, 4, 0), Vector(3, 4, 12)}) a.Add(v);
    // The 3-4-5 chord and the 12-long chord make 17; closing adds 13 back to the origin.
    EXPECT_EQ(getCurveLength(a, false), 17.0f);
    EXPECT_EQ(getCurveLength(a, true), 30.0f);
    EXPECT_EQ(getCurveLength(mudbox::Store<Vector>(), true), 0.0f);
    mudbox::Store<Vector> b;
    b.Add(Vector(-3e38f, 0, 0));
    b.Add(Vector(3e38f, 0, 0));
    // Each point fits in a float, but their distance, 6e38, does not, so the sum becomes infinity.
    EXPECT_EQ(getCurveLength(b, false), INFINITY);
    // An infinite length gives no Even points, while CurvePoints counts its control points, one
    // more when closed: 5 then give 6.
    EXPECT_EQ(getSweepPointCount(2, INFINITY, false, SweepDistribution::Even, 50), 0u);
    EXPECT_EQ(getSweepPointCount(2, INFINITY, false, SweepDistribution::CurvePoints, 50), 2u);
    EXPECT_EQ(getSweepPointCount(5, 17.0f, true, SweepDistribution::CurvePoints, 50), 6u);
    // Density 100 is a step of 1, so 1e7 spacings and one point more.
    EXPECT_EQ(getSweepPointCount(2, 1e7f, false, SweepDistribution::Even, 100), 10000001u);
    // Spacings beyond 32 bits are walked as one, but counted as asked for.
    EXPECT_EQ(sweep({Vector(), Vector(3e9f, 0, 0)}, repeat(kUp, 2), false, SweepDistribution::Even, 100).ItemCount(),
              2u);
    // 3e9 exceeds the largest 32-bit signed integer, yet the count reports it whole.
    EXPECT_EQ(getSweepPointCount(2, 3e9f, false, SweepDistribution::Even, 100), 3000000000u);
    // A length whose count would not fit is reported as kMostSweepPoints.
    EXPECT_EQ(getSweepPointCount(2, 3e30f, false, SweepDistribution::Even, 100), kMostSweepPoints);
}

TEST(SweepPoints, PositionsOnOneLineAreToldFromALoop) {
    struct Case {
        const char* sWhat;
        QList<Vector> aPoints;
        bool bOff;
    };
    const Case aCases[] = {
        {"none", {}, false},
        {"one spot", repeat(Vector(1, 2, 3), 4), false},
        {"two points", {Vector(), Vector(5, 0, 0)}, false},
        {"out and back", {Vector(), Vector(30, 0, 0), Vector(10, 0, 0), Vector(30, 0, 0)}, false},
        {"a slanted line, rounded", {Vector(0.1f, 0.2f, 0.3f), Vector(1.1f, 2.2f, 3.3f), Vector(7.1f, 14.2f, 21.3f)},
         false},
        {"a thin triangle", {Vector(), Vector(100, 0, 0), Vector(50, 0.01f, 0)}, true},
        {"a square", {Vector(), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)}, true},
    };
    for (const Case& c : aCases) {
        mudbox::Store<Vector> a;
        for (const Vector& v : c.aPoints) a.Add(v);
        // Only points that leave every line through them count as off one line: a back-and-forth
        // walk or rounded collinear points do not, while a triangle 0.01 high does.
        EXPECT_EQ(isOffOneLine(a), c.bOff) << c.sWhat;
    }
}


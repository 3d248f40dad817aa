// Ear-clipping triangulation of one ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/rings.h"
#include "geometry/triangulate.h"

namespace {

using Ring = std::vector<std::array<double, 2>>;
using Tris = std::vector<std::uint32_t>;
using rings::reversed;
using rings::scaled;

const double kPi = 3.14159265358979323846;

double triArea(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c) {
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

bool insideRing(const Ring& r, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        if ((r[i][1] > y) != (r[j][1] > y) && x < (r[j][0] - r[i][0]) * (y - r[i][1]) / (r[j][1] - r[i][1]) + r[i][0])
            in = !in;
    return in;
}

// Proper crossing (interiors cross at one point) of segments ab and cd.
bool crossesProperly(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c,
                     const std::array<double, 2>& d) {
    double d1 = triArea(a, b, c), d2 = triArea(a, b, d), d3 = triArea(c, d, a), d4 = triArea(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

using Wide = long double;  // squares of 1e300 and of 1e-300 stay in range

Wide wideArea(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c) {
    return ((Wide(b[0]) - a[0]) * (Wide(c[1]) - a[1]) - (Wide(b[1]) - a[1]) * (Wide(c[0]) - a[0])) / 2;
}

Wide wideRingArea(const Ring& r) {
    Wide f = 0;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        f += (Wide(r[j][0]) - r[i][0]) * (Wide(r[j][1]) + r[i][1]);
    return f / 2;
}

// N - 2 triangles; at most that (collinear or repeated points); some; any number.
enum class Expect { kAll, kSomeLeftOut, kSelfCrossing, kAny };

struct Kind {
    std::string sName;
    Ring r;
    Expect eExpect;
};

// The contract on any ring: index triples into the ring, each triangle counter-
// clockwise with positive area; on a simple ring, areas that add up to the ring's.
// Returns the triangles' summed area.
Wide expectContract(const Ring& r, const Tris& t, Expect eExpect) {
    EXPECT_EQ(t.size() % 3, 0u);
    if (eExpect != Expect::kAny) {
        EXPECT_FALSE(t.empty());
    }
    Wide fSum = 0;
    std::size_t iFlat = 0;
    for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
        if (std::max({t[k], t[k + 1], t[k + 2]}) >= r.size()) {
            ADD_FAILURE() << "triangle " << k / 3 << " points outside the ring";
            return fSum;
        }
        const Wide f = wideArea(r[t[k]], r[t[k + 1]], r[t[k + 2]]);
        if (!(f > 0)) ++iFlat;
        fSum += f;
    }
    EXPECT_EQ(iFlat, 0u) << "triangles without positive area, of " << r.size() << " points";
    if (eExpect == Expect::kSelfCrossing || eExpect == Expect::kAny) return fSum;
    if (eExpect == Expect::kAll)
        EXPECT_EQ(t.size() / 3, r.size() - 2);
    else
        EXPECT_LE(t.size() / 3, r.size() - 2);
    const Wide fArea = std::fabs(wideRingArea(r));
    EXPECT_LE(std::fabs(fSum - fArea), 1e-9L * fArea) << double(fSum) << " against " << double(fArea);
    return fSum;
}

// The contract on a simple ring, N - 2 triangles, and each triangle inside the ring,
// its sides crossing no ring side.
void expectCovers(const Ring& r, const Tris& t) {
    expectContract(r, t, Expect::kAll);
    for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
        if (std::max({t[k], t[k + 1], t[k + 2]}) >= r.size()) return;
        const auto &a = r[t[k]], &b = r[t[k + 1]], &c = r[t[k + 2]];
        EXPECT_TRUE(insideRing(r, (a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3)) << "triangle " << k / 3;
        if (r.size() <= 200) {
            const std::array<double, 2>* side[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
            for (auto& s : side)
                for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
                    EXPECT_FALSE(crossesProperly(*s[0], *s[1], r[j], r[i])) << "triangle " << k / 3;
        }
    }
}

}  // namespace

TEST(Triangulate, SimpleRingsOfEitherWindingGiveNMinusTwoTrianglesInside) {
    struct Case {
        std::string sName;
        Ring r;
    };
    const Ring l{{{0, 0}}, {{4, 0}}, {{4, 1}}, {{1, 1}}, {{1, 3}}, {{0, 3}}};
    const std::vector<Case> aCases = {
        {"triangle", {{{0, 0}}, {{1, 0}}, {{0, 1}}}},
        {"square", {{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}}},
        {"circle of 40", rings::circle(40, 3.0)},
        {"L", l},
        {"star", rings::star(14, 5.0, 1.5)},
        {"comb", rings::comb(4 * 12 + 3)},
        {"spiral", rings::spiralBand(24, 2.5)},
        {"spiral of 100 points, indexed", rings::spiralBand(40, 2.5)},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sName);
        expectCovers(c.r, triangulateRing(c.r));
        expectCovers(reversed(c.r), triangulateRing(reversed(c.r)));
    }
}

TEST(Triangulate, RingsOfThousandsOfPoints) {
    const Ring aSpiral = rings::spiralBand(1000, 2.2);  // 4402 points
    expectCovers(aSpiral, triangulateRing(aSpiral));
    const Ring aStar = rings::star(3000, 10.0, 9.0);  // 3000 points
    expectCovers(aStar, triangulateRing(aStar));
}

TEST(Triangulate, CollinearAndRepeatedPointsAreLeftOutButTheRingIsCovered) {
    // A square with points on its sides, a doubled corner and its first point repeated
    // at the end: only the four corners make triangles.
    const Ring r{{{0, 0}}, {{1, 0}}, {{2, 0}}, {{2, 0}}, {{2, 1}}, {{2, 2}}, {{1, 2}}, {{0, 2}}, {{0, 1}}, {{0, 0}}};
    expectContract(r, triangulateRing(r), Expect::kSomeLeftOut);
    // An L with a spike that runs out and back along one line.
    const Ring s{{{0, 0}}, {{4, 0}}, {{4, 1}}, {{6, 1}}, {{4, 1}}, {{1, 1}}, {{1, 3}}, {{0, 3}}};
    expectContract(s, triangulateRing(s), Expect::kSomeLeftOut);
}

TEST(Triangulate, DegenerateRingsGiveNoTriangles) {
    const std::vector<Ring> aCases = {
        {},
        {{{1, 1}}},
        {{{0, 0}}, {{1, 1}}},
        {{{0, 0}}, {{1, 1}}, {{2, 2}}, {{3, 3}}, {{1.5, 1.5}}},  // all on one line
        {{{2, 2}}, {{2, 2}}, {{2, 2}}, {{2, 2}}},
        {{{0, 0}}, {{1, 0}}, {{std::nan(""), 1}}},
        {{{0, 0}}, {{1, 0}}, {{1, INFINITY}}},
    };
    for (const Ring& r : aCases) EXPECT_TRUE(triangulateRing(r).empty()) << r.size() << " points";
    Ring aLine;
    for (int i = 0; i < 500; ++i) aLine.push_back({{i * 0.5, i * 0.25}});
    EXPECT_TRUE(triangulateRing(aLine).empty());
}

TEST(Triangulate, SelfCrossingRingsEndWithValidTriangles) {
    // A figure eight, a bow tie, a pentagram drawn in one stroke, and a scribble of
    // points thrown at random: each ends with triangles over the ring's points, none
    // of them wound backwards.
    std::vector<Ring> aCases = {
        {{{0, 0}}, {{2, 2}}, {{4, 0}}, {{4, 2}}, {{2, 0}}, {{0, 2}}},
        {{{0, 0}}, {{2, 2}}, {{2, 0}}, {{0, 2}}},
    };
    Ring aPentagram;
    for (int i = 0; i < 5; ++i) aPentagram.push_back({{std::cos(4 * kPi * i / 5), std::sin(4 * kPi * i / 5)}});
    aCases.push_back(aPentagram);
    Ring aScribble;
    std::uint32_t iSeed = 12345;
    for (int i = 0; i < 3000; ++i) {
        iSeed = iSeed * 1664525u + 1013904223u;
        double x = (iSeed >> 8) % 10000 / 100.0;
        iSeed = iSeed * 1664525u + 1013904223u;
        double y = (iSeed >> 8) % 10000 / 100.0;
        aScribble.push_back({{x, y}});
    }
    aCases.push_back(aScribble);
    for (const Ring& r : aCases) expectContract(r, triangulateRing(r), Expect::kSelfCrossing);
}

TEST(Triangulate, EveryKindOfRingKeepsTheContract) {
    const Ring aCircle = rings::circle(600), aStar = rings::randomStar(1000);
    const Expect kAll = Expect::kAll, kSome = Expect::kSomeLeftOut, kCrossing = Expect::kSelfCrossing;
    const std::vector<Kind> aKinds = {
        {"convex", aCircle, kAll},
        {"concave", aStar, kAll},
        {"comb", rings::comb(401), kAll},
        {"leaning comb", rings::comb(401, 80.0), kAll},
        {"spiral", rings::spiral(2000), kAll},
        {"star", rings::star(1000), kAll},
        {"collinear runs", rings::collinearRuns(25), kSome},
        {"repeated points", rings::doubled(aStar), kSome},
        {"huge coordinates", scaled(aStar, 1e300), kAll},
        {"tiny coordinates", scaled(aStar, 1e-300), kAll},
        {"subnormal coordinates", scaled(rings::comb(101), 1e-320), kSome},
        {"at the limits of double", scaled(aCircle, 1.7e308), kAll},
        {"figure eight", rings::figureEight(2000), kCrossing},
        {"star polygon", rings::starPolygon(1001), kCrossing},
        {"scribble", rings::scribble(2000), kCrossing},
        {"closing overlap", rings::closingOverlap(2000), kCrossing},
        // Cured where a loop runs back along a line.
        {"loop along a line", {{{3, 2}}, {{2, 1}}, {{2, 0}}, {{3, 1}}, {{1, 1}}, {{1, 3}}, {{3, 1}}}, kCrossing},
    };
    for (const Kind& c : aKinds) {
        SCOPED_TRACE(c.sName);
        expectContract(c.r, triangulateRing(c.r), c.eExpect);
        SCOPED_TRACE("reversed");
        expectContract(reversed(c.r), triangulateRing(reversed(c.r)), c.eExpect);
    }
}

// A hand-drawn curve that crosses itself a few times: its loops are covered whichever
// way each runs, with next to nothing outside them.
TEST(Triangulate, LoopsOfASelfCrossingCurveAreCoveredEachWay) {
    struct Case {
        std::string sName;
        Ring r;
        Wide fArea;  // of the loops, each taken positive
    };
    const Ring aEight = rings::figureEight(2000);
    // The lobes meet at the origin, between points n/4 - 1 and n/4, and 3n/4 - 1 and 3n/4.
    const Ring aLeft(aEight.begin() + 500, aEight.begin() + 1500);
    Ring aRight(aEight.begin() + 1500, aEight.end());
    aRight.insert(aRight.end(), aEight.begin(), aEight.begin() + 500);
    const Ring aOverlap = rings::closingOverlap(2000);
    const std::vector<Case> aCases = {
        {"figure eight", aEight, std::fabs(wideRingArea(aLeft)) + std::fabs(wideRingArea(aRight))},
        {"closing overlap", aOverlap, std::fabs(wideRingArea(aOverlap))},
    };
    for (const Case& c : aCases) {
        for (const Ring& r : {c.r, reversed(c.r)}) {
            SCOPED_TRACE(c.sName);
            const Tris t = triangulateRing(r);
            Wide fSum = 0;
            std::size_t iOutside = 0;
            for (std::size_t k = 0; k < t.size(); k += 3) {
                const auto &a = r[t[k]], &b = r[t[k + 1]], &d = r[t[k + 2]];
                fSum += wideArea(a, b, d);
                if (!insideRing(r, (a[0] + b[0] + d[0]) / 3, (a[1] + b[1] + d[1]) / 3)) ++iOutside;
            }
            EXPECT_NEAR(double(fSum), double(c.fArea), 0.01 * double(c.fArea));
            EXPECT_LE(iOutside, t.size() / 3 / 100);
        }
    }
}

// Small rings of points on a coarse lattice: lines, repeats, touching and crossing
// sides in every combination, at scales from subnormal to huge. Each ends, with the
// contract kept, and a simple one is covered exactly by N - 2 triangles.
TEST(Triangulate, TangledLatticeRingsEndWithTheContractKept) {
    std::mt19937 cRandom(2024);
    auto isSimple = [](const Ring& r) {
        const std::size_t n = r.size();
        auto side = [](const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c) {
            const double f = triArea(a, b, c);
            return (f > 0) - (f < 0);
        };
        auto within = [](const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& p) {
            return p[0] >= std::min(a[0], b[0]) && p[0] <= std::max(a[0], b[0]) && p[1] >= std::min(a[1], b[1]) &&
                   p[1] <= std::max(a[1], b[1]);
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (side(r[(i + n - 1) % n], r[i], r[(i + 1) % n]) == 0) return false;
            for (std::size_t j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1) continue;
                const auto &a = r[i], &b = r[(i + 1) % n], &c = r[j], &d = r[(j + 1) % n];
                const int o1 = side(a, b, c), o2 = side(a, b, d), o3 = side(c, d, a), o4 = side(c, d, b);
                if ((o1 != o2 && o3 != o4) || (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) ||
                    (o3 == 0 && within(c, d, a)) || (o4 == 0 && within(c, d, b)))
                    return false;
            }
        }
        return true;
    };
    std::size_t iSimple = 0;
    for (int k = 0; k < 3000; ++k) {
        const int n = 3 + static_cast<int>(cRandom() % 12), iLattice = 2 + static_cast<int>(cRandom() % 6);
        const int iExponent = std::array<int, 4>{{0, 0, 1000, -1060}}[cRandom() % 4];  // exact scales
        Ring r;
        for (int i = 0; i < n; ++i)
            r.push_back({{std::ldexp(static_cast<double>(cRandom() % iLattice), iExponent),
                          std::ldexp(static_cast<double>(cRandom() % iLattice), iExponent)}});
        const bool bSimple = isSimple(r);
        iSimple += bSimple;
        SCOPED_TRACE("lattice ring " + std::to_string(k));
        expectContract(r, triangulateRing(r), bSimple ? Expect::kAll : Expect::kAny);
        if (HasFailure()) break;
    }
    EXPECT_GT(iSimple, 100u);  // the simple ones are checked exactly
}

namespace {

// The contract on any ring, and one region whichever way the ring runs.
Wide expectSameEachWay(const Ring& r) {
    const Wide fOn = expectContract(r, triangulateRing(r), Expect::kAny);
    const Wide fBack = expectContract(reversed(r), triangulateRing(reversed(r)), Expect::kAny);
    EXPECT_LE(std::fabs(fOn - fBack), 1e-3L * std::max(fOn, fBack)) << r.size() << " points";
    return fOn;
}

}  // namespace

TEST(Triangulate, SmallSelfCrossingRingsOfEverySizeKeepTheContractEachWay) {
    const std::vector<std::pair<std::string, Ring (*)(int)>> aKinds = {
        {"figure-eight", rings::centredEight},   {"figure-eight off its points", rings::figureEight},
        {"star polygon", rings::starPolygon}, {"random points in a box", [](int n) { return rings::scribble(n, static_cast<unsigned>(n)); }},
        {"random walk", rings::randomWalk},
    };
    for (const auto& [sName, make] : aKinds) {
        SCOPED_TRACE(sName);
        for (int n = 4; n <= 300; ++n) {
            expectSameEachWay(make(n));
            if (HasFailure()) return;
        }
    }
}

TEST(Triangulate, FigureEightsAreCoveredOnceOverBothLobes) {
    for (int n : {20, 28, 42, 64, 74, 84, 300, 40000}) {
        const Ring r = rings::centredEight(n);
        // The lobes meet at point 0 and point n / 2, which lie on each other's sides. No
        // overlap: at most the lobes; the corner cut off where they meet is small.
        const Ring aRight(r.begin(), r.begin() + n / 2 + 1);
        Ring aLeft(r.begin() + n / 2, r.end());
        aLeft.push_back(r[0]);
        const Wide fLobes = std::fabs(wideRingArea(aRight)) + std::fabs(wideRingArea(aLeft));
        const Wide fCovered = expectSameEachWay(r);
        EXPECT_LE(fCovered, fLobes * (1 + 1e-9L)) << n << " points";
        const double fStep = std::sin(2 * kPi / n);
        EXPECT_GE(fCovered, fLobes - 2 * fStep * fStep) << n << " points";
    }
}

TEST(Triangulate, EveryKindAndFixtureCoversOneRegionEachWay) {
    for (const rings::Kind& c : rings::kinds()) {
        SCOPED_TRACE(c.sName);
        expectSameEachWay(c.make(3000));
    }
    for (int n : {300, 2000, 20000}) expectSameEachWay(rings::randomWalk(n));
}

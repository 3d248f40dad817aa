// Rings of every kind a view curve can take, of about n points each, for the
// triangulation's tests and benchmarks. Random kinds are seeded, so every run sees the
// same ring.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rings {

using Ring = std::vector<std::array<double, 2>>;

constexpr double kPi = 3.14159265358979323846;

// Simple rings.

inline Ring circle(int n, double fRadius = 1.0, double fX = 0.0, double fY = 0.0) {
    Ring r;
    for (int i = 0; i < n; ++i)
        r.push_back({{fX + fRadius * std::cos(2 * kPi * i / n), fY + fRadius * std::sin(2 * kPi * i / n)}});
    return r;
}

// A circle whose points lie at random radii: reflex corners all round, and long thin
// ears that cross the box diagonally.
inline Ring randomStar(int n, unsigned int iSeed = 7) {
    std::mt19937 cRandom(iSeed);
    std::uniform_real_distribution<double> cRadius(0.2, 1.0);
    Ring r;
    for (int i = 0; i < n; ++i) {
        const double f = cRadius(cRandom);
        r.push_back({{f * std::cos(2 * kPi * i / n), f * std::sin(2 * kPi * i / n)}});
    }
    return r;
}

// Teeth off a strip, sheared by `fLean` per unit of height: leaning teeth reach over
// many others without touching them.
inline Ring comb(int n, double fLean = 0.0) {
    const int iTeeth = std::max(1, (n - 3) / 4);
    Ring r{{{0, 0}}, {{2.0 * iTeeth, 0}}};
    for (int k = iTeeth - 1; k >= 0; --k) {
        r.push_back({{2.0 * k + 2, 5}});
        r.push_back({{2.0 * k + 1, 5}});
        r.push_back({{2.0 * k + 1, 1}});
        r.push_back({{2.0 * k + 0.5, 1}});
    }
    r.pop_back();
    r.pop_back();
    r.push_back({{0, 5}});
    for (auto& p : r) p[0] += fLean * p[1];
    return r;
}

// A band wound round twice, with a small even wobble on every point, as drawn by hand.
inline Ring spiral(int n) {
    const int iSide = n / 2;
    Ring r;
    for (int k = 0; k < 2 * iSide; ++k) {
        const bool bOuter = k < iSide;
        const int i = bOuter ? k : 2 * iSide - 1 - k;
        const double t = 4.0 * kPi * i / iSide;
        const double f = (bOuter ? 4.0 : 1.0) + t + 0.1 * std::sin(37.0 * i);
        r.push_back({{f * std::cos(t), f * std::sin(t)}});
    }
    return r;
}

// A band wound round `fTurns` times, `iPerTurn` points a turn on each of its sides,
// with a small even wobble on every point, as drawn by hand.
inline Ring spiralBand(int iPerTurn, double fTurns) {
    Ring aOuter, aInner;
    const int n = static_cast<int>(iPerTurn * fTurns);
    for (int i = 0; i <= n; ++i) {
        const double t = 2 * kPi * i / iPerTurn;
        const double fWobble = 0.15 * std::sin(37.0 * i);
        const double fIn = 1.0 + t + fWobble, fOut = 4.0 + t + fWobble;
        aInner.push_back({{fIn * std::cos(t), fIn * std::sin(t)}});
        aOuter.push_back({{fOut * std::cos(t), fOut * std::sin(t)}});
    }
    Ring r = aOuter;
    for (int i = n; i >= 0; --i) r.push_back(aInner[static_cast<std::size_t>(i)]);
    return r;
}

// A bar with a notch in its top, each of its sides carrying `k` points in a line.
inline Ring collinearRuns(int k) {
    const std::array<std::array<double, 2>, 7> aCorners = {
        {{{0, 0}}, {{8, 0}}, {{8, 2}}, {{5, 2}}, {{4, 1}}, {{3, 2}}, {{0, 2}}}};
    Ring r;
    for (std::size_t i = 0; i < aCorners.size(); ++i) {
        const auto& a = aCorners[i];
        const auto& b = aCorners[(i + 1) % aCorners.size()];
        for (int j = 0; j < k; ++j) r.push_back({{a[0] + (b[0] - a[0]) * j / k, a[1] + (b[1] - a[1]) * j / k}});
    }
    return r;
}

// Spikes between two radii, two points per spike.
inline Ring star(int n, double fOuter = 10.0, double fInner = 9.0) {
    const int iSpikes = std::max(2, n / 2);
    Ring r;
    for (int i = 0; i < 2 * iSpikes; ++i) {
        const double f = i % 2 ? fInner : fOuter;
        r.push_back({{f * std::cos(kPi * i / iSpikes), f * std::sin(kPi * i / iSpikes)}});
    }
    return r;
}

// Self-crossing rings.

// Two lobes, one of them clockwise, crossing in the middle.
inline Ring figureEight(int n) {
    Ring r;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * (i + 0.5) / n;
        r.push_back({{std::cos(t), std::sin(t) * std::cos(t)}});
    }
    return r;
}

// (sin t, sin t cos t): a figure-eight whose point 0 sits on its crossing, the other
// branch passing through it.
inline Ring centredEight(int n) {
    Ring r;
    for (int k = 0; k < n; ++k)
        r.push_back({{std::sin(2 * kPi * k / n), std::sin(2 * kPi * k / n) * std::cos(2 * kPi * k / n)}});
    return r;
}

// The star polygon {p/q} with q = (p - 1) / 2 (p = n, made odd): every side crosses
// nearly every other.
inline Ring starPolygon(int n) {
    const int p = n | 1, q = (p - 1) / 2;
    Ring r;
    for (int i = 0; i < p; ++i) {
        const double t = 2 * kPi * ((static_cast<long long>(i) * q) % p) / p;
        r.push_back({{std::cos(t), std::sin(t)}});
    }
    return r;
}

// Points thrown at random into a square.
inline Ring scribble(int n, unsigned int iSeed = 12345) {
    std::mt19937 cRandom(iSeed);
    std::uniform_real_distribution<double> cCoordinate(0.0, 100.0);
    Ring r;
    for (int i = 0; i < n; ++i) {
        const double x = cCoordinate(cRandom);
        r.push_back({{x, cCoordinate(cRandom)}});
    }
    return r;
}

// Steps of a seeded random walk.
inline Ring randomWalk(int n) {
    std::mt19937 cRandom(static_cast<unsigned>(n) + 99u);
    std::normal_distribution<double> d(0.0, 1.0);
    Ring r;
    double x = 0.0, y = 0.0;
    for (int i = 0; i < n; ++i) {
        x += d(cRandom);
        y += d(cRandom);
        r.push_back({{x, y}});
    }
    return r;
}

// A circle drawn by hand past its start: the stroke begins outside, dips inside and
// comes back, and its end runs on across that start, so the ring crosses itself once
// where it closes, with a small loop that runs the other way.
inline Ring closingOverlap(int n) {
    const double fDip = 0.1;  // radians of the start's dip
    const double fTurn = 2 * kPi + 1.5 * fDip;
    Ring r;
    for (int i = 0; i < n; ++i) {
        const double t = fTurn * i / n;
        double f = 1.0;
        if (t < 2 * fDip)
            f = 1.05 - 0.05 * t / fDip;
        else if (t < 3 * fDip)
            f = 0.95 + 0.05 * (t - 2 * fDip) / fDip;
        r.push_back({{f * std::cos(t), f * std::sin(t)}});
    }
    return r;
}

// Changed copies.

inline Ring reversed(Ring r) {
    std::reverse(r.begin(), r.end());
    return r;
}

inline Ring scaled(Ring r, double f) {
    for (auto& p : r) p = {{p[0] * f, p[1] * f}};
    return r;
}

// Every point twice in a row.
inline Ring doubled(const Ring& r) {
    Ring a;
    for (const auto& p : r) a.insert(a.end(), {p, p});
    return a;
}

struct Kind {
    std::string sName;
    Ring (*make)(int);
    bool bSimple;
};

// Every kind, by name.
inline const std::vector<Kind>& kinds() {
    static const std::vector<Kind> aKinds = {
        {"convex", [](int n) { return circle(n); }, true},
        {"concave", [](int n) { return randomStar(n); }, true},
        {"comb", [](int n) { return comb(n); }, true},
        {"leaning_comb", [](int n) { return comb(n, 0.2 * n); }, true},
        {"spiral", spiral, true},
        {"star", [](int n) { return star(n); }, true},
        {"figure_eight", figureEight, false},
        {"star_polygon", starPolygon, false},
        {"scribble", [](int n) { return scribble(n); }, false},
        {"closing_overlap", closingOverlap, false},
    };
    return aKinds;
}

}  // namespace rings

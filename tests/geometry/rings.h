// Rings of every kind a view curve can take, of about n points each, for the
// triangulation's tests and benchmarks. Random kinds are seeded, so every run sees the
// same ring.
#pragma once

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

inline Ring circle(int n) {
    Ring r;
    for (int i = 0; i < n; ++i) r.push_back({{std::cos(2 * kPi * i / n), std::sin(2 * kPi * i / n)}});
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

struct Kind {
    std::string sName;
    Ring (*make)(int);
    bool bSimple;
};

// Every kind, by name.
inline const std::vector<Kind>& kinds() {
    static const std::vector<Kind> aKinds = {
        {"convex", circle, true},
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

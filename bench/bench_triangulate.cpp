// The view-curve triangulation on every kind of ring, and ZaroDuv on a long curve.
//
// BM_TriangulateKind/<kind>: rings of 10 000, N = 25 000, 4N = 100 000 points of one kind,
// timed back to back in each round. Counters: `ms_10k` (a long stroke), `ms_N`, `ms_4N`
// (the best round of each, as the machine may be shared) and `scaling`, the ratio of
// the last two (4 is linear, 16 quadratic).
// BM_TriangulateWorst100k: every kind at 100 000 points, the best of three runs each.
// Counter `worst_ms_100k`: the slowest kind; `ms_<kind>` each kind.
// BM_ZaroDuvLongCurve: "ZaroDuv with Curve" on a small ball with a figure-eight view
// curve of 100 000 points, from the press to the result in the scene. Counters
// `ms_press` (and `ms_press_cpu`, all threads), `ms_press_1000_points` (the same cut
// with a curve of 1 000 points), `ms_cutting_solid` (building the solid alone),
// `ms_triangulate` (its cap, with the host's lists), `ms_triangulate_ring` (the ring's
// triangulation alone) and `triangles` (the cap's).
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QSpinBox>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include "bench/benchsupport.h"
#include "tests/support/rings.h"
#include "geometry/triangulate.h"

namespace {

double triangulateSeconds(const rings::Ring& aRing) {
    const BenchClock::time_point t0 = BenchClock::now();
    benchmark::DoNotOptimize(triangulateRing(aRing));
    return secondsSince(t0);
}

constexpr int kN = 25000;

void BM_TriangulateKind(benchmark::State& state, const rings::Kind& cKind) {
    const rings::Ring aStroke = cKind.make(10000), aSmall = cKind.make(kN), aLarge = cKind.make(4 * kN);
    double fStroke = std::numeric_limits<double>::max(), fSmall = fStroke, fLarge = fStroke;
    for (auto _ : state) {
        const double s = triangulateSeconds(aStroke);
        const double a = triangulateSeconds(aSmall);
        const double b = triangulateSeconds(aLarge);
        fStroke = std::min(fStroke, s);
        fSmall = std::min(fSmall, a);
        fLarge = std::min(fLarge, b);
        state.SetIterationTime(s + a + b);
    }
    state.counters["ms_10k"] = 1000.0 * fStroke;
    state.counters["ms_N"] = 1000.0 * fSmall;
    state.counters["ms_4N"] = 1000.0 * fLarge;
    state.counters["scaling"] = fLarge / fSmall;
}

void BM_TriangulateWorst100k(benchmark::State& state) {
    std::vector<rings::Ring> aRings;
    for (const rings::Kind& c : rings::kinds()) aRings.push_back(c.make(100000));
    std::vector<double> aBest(aRings.size(), std::numeric_limits<double>::max());
    for (auto _ : state) {
        double fRound = 0.0;
        for (std::size_t k = 0; k < aRings.size(); ++k) {
            const double f = triangulateSeconds(aRings[k]);
            aBest[k] = std::min(aBest[k], f);
            fRound += f;
        }
        state.SetIterationTime(fRound);
    }
    double fWorst = 0.0;
    for (std::size_t k = 0; k < aRings.size(); ++k) {
        state.counters["ms_" + rings::kinds()[k].sName] = 1000.0 * aBest[k];
        fWorst = std::max(fWorst, 1000.0 * aBest[k]);
    }
    state.counters["worst_ms_100k"] = fWorst;
}

void BM_ZaroDuvLongCurve(benchmark::State& state) {
    namespace b = mudbox::builders;
    mudbox::Kernel* pKernel = mudbox::TheKernel();
    ZideRarez* pWindow = openZideRarez(5);
    QComboBox* pMirror = pWindow->findChild<QComboBox*>("cbo_zaroduv_mirror");
    pMirror->setCurrentIndex(pMirror->findText("None"));
    auto* pButton = pWindow->findChild<QAbstractButton*>("btn_zaroduv");

    // A ball of radius 5 and, round its middle, a figure eight 16 wide in the view
    // plane (the default camera looks down -z), of 100 000 points and, for scale, of
    // 1 000.
    const mudbox::Vector vCentre(20, 10, 0);
    mudbox::Geometry* pBall = b::AddGeometry(b::SphereMesh(5, 8, b::Faces::Quads), "Ball", vCentre);
    auto curve = [&](int n) {
        QList<mudbox::Vector> a;
        for (const auto& p : rings::figureEight(n))
            a << vCentre + mudbox::Vector(static_cast<float>(8.0 * p[0]), static_cast<float>(8.0 * p[1]), 0.0f);
        return b::AddViewCurve(a, true);
    };
    mudbox::MudboxCurve* pLong = curve(100000);
    mudbox::MudboxCurve* pShort = curve(1000);
    auto press = [&](mudbox::MudboxCurve* pCurve, double& fCpu) { return pressWithCurve(pButton, pCurve, pBall, fCpu); };
    QList<mudbox::Vector> aView;
    rings::Ring aRing;
    for (unsigned int i = 0; i < pLong->ControlPointCount(); ++i) {
        aView << pLong->ControlPointPosition(i);
        aRing.push_back({{aView.back().x, aView.back().y}});
    }

    double fPress = 0.0, fShort = 0.0, fCap = 0.0, fTriangulate = 0.0, fRing = 0.0, fCpu = 0.0;
    unsigned int iTriangles = 0;
    for (auto _ : state) {
        double c = 0.0, cShort = 0.0;
        const double f = press(pLong, c);
        const double g = press(pShort, cShort);
        if (f < 0.0 || g < 0.0) {
            state.SkipWithError("the cut did not reach the scene");
            break;
        }
        fPress += f;
        fCpu += c;
        fShort += g;
        BenchClock::time_point t0 = BenchClock::now();
        iTriangles = ZideRarez::triangulateViewCurve(aView).triangles.ItemCount();
        fTriangulate += secondsSince(t0);
        fRing += triangulateSeconds(aRing);
        t0 = BenchClock::now();
        delete ZideRarez::curveToMesh(aView, *pBall);
        fCap += secondsSince(t0);
        state.SetIterationTime(f);
    }
    delete ZideRarez::sZideRarez;
    pKernel->Reset();
    const double fRounds = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ms_press"] = 1000.0 * fPress / fRounds;
    state.counters["ms_press_cpu"] = 1000.0 * fCpu / fRounds;
    state.counters["ms_press_1000_points"] = 1000.0 * fShort / fRounds;
    state.counters["ms_cutting_solid"] = 1000.0 * fCap / fRounds;
    state.counters["ms_triangulate"] = 1000.0 * fTriangulate / fRounds;
    state.counters["ms_triangulate_ring"] = 1000.0 * fRing / fRounds;
    state.counters["triangles"] = iTriangles;
}

// Rings of 1000 and 4000 points: near-linear work keeps `scaling` near 4 (a
// quadratic scan would give 16).
void BM_TriangulateRingScaling(benchmark::State& state) {
    const rings::Ring aSmall = rings::spiral(1000), aLarge = rings::spiral(4000);
    double fSmall = 0.0, fLarge = 0.0;
    for (auto _ : state) {
        const double a = triangulateSeconds(aSmall);
        const double c = triangulateSeconds(aLarge);
        fSmall += a;
        fLarge += c;
        state.SetIterationTime(c);
    }
    state.counters["scaling"] = fSmall > 0.0 ? fLarge / fSmall : 0.0;
    state.counters["ms_4000"] = 1000.0 * fLarge / static_cast<double>(state.iterations());
}

// One benchmark per kind of ring.
[[maybe_unused]] const bool bRegistered = [] {
    for (const rings::Kind& c : rings::kinds())
        benchmark::RegisterBenchmark(("BM_TriangulateKind/" + c.sName).c_str(), BM_TriangulateKind, c)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(7);
    return true;
}();

}  // namespace

BENCHMARK(BM_TriangulateWorst100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZaroDuvLongCurve)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TriangulateRingScaling)->UseManualTime()->Unit(benchmark::kMillisecond);

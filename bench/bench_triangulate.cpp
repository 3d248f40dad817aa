// The view-curve triangulation on every kind of ring, and ZaroDuv on a long curve.
//
// BM_TriangulateKind/<kind>: rings of N = 25 000 and 4N points of one kind, timed back
// to back in each round. Counters: `ms_N`, `ms_4N` (mean per round) and `scaling`, the
// time for 4N over the time for N (4 is linear, 16 quadratic).
// BM_TriangulateWorst100k: every kind at 100 000 points, the best of three runs each.
// Counter `worst_ms_100k`: the slowest kind; `ms_<kind>` each kind.
// BM_ZaroDuvLongCurve: "ZaroDuv with Curve" on a small ball with a figure-eight view
// curve of 100 000 points, from the press to the result in the scene. Counters
// `ms_press` and `triangles` (the cap's).
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QSpinBox>
#include <algorithm>
#include <chrono>
#include <limits>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include "tests/ziderarez/rings.h"
#include "ziderarez/triangulate.h"
#include "ziderarez/ziderarez.h"
#include "ziderarez/ziderarezwindow.h"

namespace {

using Clock = std::chrono::steady_clock;

double triangulateSeconds(const rings::Ring& aRing) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(triangulateRing(aRing));
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

constexpr int kN = 25000;

void BM_TriangulateKind(benchmark::State& state, const rings::Kind& cKind) {
    const rings::Ring aSmall = cKind.make(kN), aLarge = cKind.make(4 * kN);
    double fSmall = 0.0, fLarge = 0.0;
    for (auto _ : state) {
        const double a = triangulateSeconds(aSmall);
        const double b = triangulateSeconds(aLarge);
        fSmall += a;
        fLarge += b;
        state.SetIterationTime(a + b);
    }
    const double fRounds = static_cast<double>(state.iterations());
    state.counters["ms_N"] = 1000.0 * fSmall / fRounds;
    state.counters["ms_4N"] = 1000.0 * fLarge / fRounds;
    state.counters["scaling"] = fSmall > 0.0 ? fLarge / fSmall : 0.0;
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
    pKernel->Reset();
    showZideRarez();
    ZideRarez* pWindow = ZideRarez::sZideRarez;
    pWindow->findChild<QSpinBox*>("spin_density")->setValue(5);
    QComboBox* pMirror = pWindow->findChild<QComboBox*>("cbo_zaroduv_mirror");
    pMirror->setCurrentIndex(pMirror->findText("None"));
    mudbox::Scene* pScene = pKernel->Scene();

    // A ball of radius 5 and, round its middle, a figure eight 16 wide in the view
    // plane (the default camera looks down -z).
    const mudbox::Vector vCentre(20, 10, 0);
    mudbox::Geometry* pBall = b::AddGeometry(b::SphereMesh(5, 8, b::Faces::Quads), "Ball", vCentre);
    QList<mudbox::Vector> aCurve;
    for (const auto& p : rings::figureEight(100000))
        aCurve << vCentre + mudbox::Vector(static_cast<float>(8.0 * p[0]), static_cast<float>(8.0 * p[1]), 0.0f);
    b::AddViewCurve(aCurve, true);
    auto* pButton = pWindow->findChild<QAbstractButton*>("btn_zaroduv");

    double fPress = 0.0;
    unsigned int iTriangles = 0;
    for (auto _ : state) {
        pScene->SetActiveGeometry(pBall);
        pKernel->Interface()->ClearMessages();
        const Clock::time_point t0 = Clock::now();
        pButton->click();
        const double f = std::chrono::duration<double>(Clock::now() - t0).count();
        if (pKernel->UndoCount() != 1) {
            state.SkipWithError("the cut did not reach the scene");
            break;
        }
        pKernel->Undo();
        pKernel->ClearHistory();
        fPress += f;
        state.SetIterationTime(f);
    }
    {
        QList<mudbox::Vector> aView;
        for (const auto& p : rings::figureEight(100000))
            aView << mudbox::Vector(static_cast<float>(p[0]), static_cast<float>(p[1]), 0.0f);
        iTriangles = ZideRarez::triangulateViewCurve(aView).triangles.ItemCount();
    }
    delete ZideRarez::sZideRarez;
    pKernel->Reset();
    state.counters["ms_press"] = 1000.0 * fPress / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["triangles"] = iTriangles;
}

// One benchmark per kind of ring.
[[maybe_unused]] const bool bRegistered = [] {
    for (const rings::Kind& c : rings::kinds())
        benchmark::RegisterBenchmark(("BM_TriangulateKind/" + c.sName).c_str(), BM_TriangulateKind, c)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    return true;
}();

}  // namespace

BENCHMARK(BM_TriangulateWorst100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZaroDuvLongCurve)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ZaroDuv with a loose, zoomed-out loop against a tight one.
//
// BM_ZaroDuvLooseLoop: a ball of radius 5 at density 8, cut once by a view loop of
// radius 5 and once by a loop of radius 500 (100 times the ball's), each loop's rim
// running through the ball's centre, from the press of "ZaroDuv with Curve" to the
// result in the scene. Counter `loose_over_tight`: loose press time / tight press time,
// the median of the rounds; only the part of a solid that can reach the target is
// voxelized, so it stays near 1.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <cmath>
#include <vector>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include "bench/benchsupport.h"

namespace {

// A closed view loop of radius fRadius whose leftmost point is vLeft.
mudbox::MudboxCurve* loop(const mudbox::Vector& vLeft, float fRadius) {
    QList<mudbox::Vector> aPoints;
    for (int i = 0; i < 720; ++i) {
        const float t = static_cast<float>(i) * 6.2831853f / 720.0f;
        aPoints << vLeft + mudbox::Vector(fRadius * (1.0f + std::cos(t)), fRadius * std::sin(t), 0.0f);
    }
    return mudbox::builders::AddViewCurve(aPoints, true);
}

void BM_ZaroDuvLooseLoop(benchmark::State& state) {
    namespace b = mudbox::builders;
    mudbox::Kernel* pKernel = mudbox::TheKernel();
    ZideRarez* pWindow = openZideRarez(8);
    QAbstractButton* pButton = pWindow->findChild<QAbstractButton*>("btn_zaroduv");

    const float fRadius = 5.0f;
    const mudbox::Vector vCentre(20, 10, 0);
    mudbox::Geometry* pBall = b::AddGeometry(b::SphereMesh(fRadius, 64, b::Faces::Quads), "Ball", vCentre);
    mudbox::MudboxCurve* pTight = loop(vCentre, fRadius);
    mudbox::MudboxCurve* pLoose = loop(vCentre, 100.0f * fRadius);

    auto press = [&](mudbox::MudboxCurve* pCurve) {
        double fCpu = 0.0;
        return pressWithCurve(pButton, pCurve, pBall, fCpu);
    };

    // The machine may be shared: each round times both back to back, alternating which
    // goes first, and the median of the rounds' ratios is reported.
    std::vector<double> aRatios;
    double fTight = 0.0, fLoose = 0.0;
    int iRound = 0;
    for (auto _ : state) {
        const bool bLooseFirst = iRound++ % 2 == 1;
        const double fL1 = bLooseFirst ? press(pLoose) : 0.0;
        const double fT = press(pTight);
        const double fL = bLooseFirst ? fL1 : press(pLoose);
        if (fT < 0.0 || fL < 0.0) {
            state.SkipWithError("a cut did not reach the scene");
            break;
        }
        fTight += fT;
        fLoose += fL;
        aRatios.push_back(fL / fT);
        state.SetIterationTime(fL);
    }
    delete ZideRarez::sZideRarez;
    pKernel->Reset();
    state.counters["loose_over_tight"] = median(aRatios);
    const double fIterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms_tight"] = 1000.0 * fTight / fIterations;
    state.counters["ms_loose"] = 1000.0 * fLoose / fIterations;
}

}  // namespace

BENCHMARK(BM_ZaroDuvLooseLoop)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

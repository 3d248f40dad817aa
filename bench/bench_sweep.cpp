// Curve Sweep: sweep points, tapering and tube building for N and 4N points at 64
// sides. Linear work keeps the time ratio near 4.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "curvesweep/sweeppoints.h"
#include "curvesweep/tapering.h"
#include "curvesweep/tubebuilder.h"

namespace {

// A wavy open curve of iControl control points, sampled at density 100 (one unit
// apart), so the sweep has about iPoints points.
void sweepOnce(int iPoints) {
    const int iControl = 64;
    mudbox::Store<mudbox::Vector> aP, aN;
    const float fLength = static_cast<float>(iPoints - 1);
    for (int i = 0; i < iControl; ++i) {
        const float s = fLength * static_cast<float>(i) / static_cast<float>(iControl - 1);
        aP.Add(mudbox::Vector(s, 0.5f * std::sin(0.01f * s), 0.0f));
        aN.Add(mudbox::Vector(0.0f, 0.0f, 1.0f));
    }
    mudbox::Store<SweepPoint> aPoints = getSweepPointList(aP, aN, false, SweepDistribution::Even, 100);
    TaperRow aRows[9] = {};
    aRows[4] = TaperRow{true, 50, 2.0};
    setTaperedRadii(aPoints, getTaperStopList(1.0, aRows, 1.0), 0.4f, true);
    mudbox::Store<mudbox::Vector> aVertices;
    mudbox::Store<FaceCornerInfo> aFaces;
    getTubeMesh(aPoints, false, TubeSettings{64, 2, 15, 0.1f}, aVertices, aFaces);
    benchmark::DoNotOptimize(aVertices.begin());
    benchmark::DoNotOptimize(aFaces.begin());
}

double secondsFor(int iPoints, int iRepeats) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < iRepeats; ++r) sweepOnce(iPoints);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / iRepeats;
}

void BM_SweepScaling(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double dSmall = 0.0, dLarge = 0.0;
    for (auto _ : state) {
        dSmall += secondsFor(n, 3);
        dLarge += secondsFor(4 * n, 3);
    }
    state.counters["scaling"] = dLarge / dSmall;
    state.counters["points"] = n;
}

}  // namespace

// Sizes keep every list below glibc's largest reused heap block (32 MB): bigger blocks
// come fresh from the system on each call, and their page faults then outweigh the sweep.
BENCHMARK(BM_SweepScaling)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

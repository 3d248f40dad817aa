// Object Align: one snap and its undo of every object of a scene of N and of 4N
// objects: `scaling` is time(4N) / time(N), about 4 while the work stays linear.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <mudbox/mudbox.h>

#include "benchsupport.h"
#include "common/operationframe.h"
#include "objectalign/alignedgeo.h"

namespace {

const int kObjects = 10000;

// Seconds of one snap of every object to the origin and its undo.
double timeOnce(const mudbox::Store<int>& aIds) {
    mudbox::Store<int> aMove("unknown");
    aMove.Reserve(aIds.ItemCount());
    for (int i : aIds) aMove.Add(i);
    mudbox::Kernel* pKernel = mudbox::TheKernel();
    const BenchClock::time_point t0 = BenchClock::now();
    runOperation<AlignedGeo>([&](AlignedGeo& op) { return op.alignToTarget(std::move(aMove), mudbox::Vector(), AlignXYZ); });
    pKernel->Undo();
    const double f = secondsSince(t0);
    pKernel->ClearHistory();
    return f;
}

// A fresh scene of iObjects geometries at distinct places; their ids to aIds.
void fillScene(int iObjects, mudbox::Store<int>& aIds) {
    mudbox::Kernel* pKernel = mudbox::TheKernel();
    pKernel->Reset();
    aIds.Clear();
    for (int i = 0; i < iObjects; ++i) {
        auto* g = dynamic_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1));
        g->Transformation()->SetPosition(mudbox::Vector(float(i), 1.0f, 2.0f));
        pKernel->Scene()->AddGeometry(g, false);
        aIds.Add(static_cast<int>(g->ID()));
    }
}

// Seconds of one snap of every object to the origin and its undo: the least of nine,
// the one least disturbed by other work on the machine.
double timeSnapAndUndo(const mudbox::Store<int>& aIds) {
    double f = timeOnce(aIds);
    for (int i = 1; i < 9; ++i) f = std::min(f, timeOnce(aIds));
    return f;
}

void BM_AlignSnapAndUndo(benchmark::State& state) {
    mudbox::Store<int> aIds("unknown");
    double fSmall = 0.0, fLarge = 0.0;
    int iRuns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillScene(kObjects, aIds);
        state.ResumeTiming();
        fSmall += timeSnapAndUndo(aIds);
        state.PauseTiming();
        fillScene(4 * kObjects, aIds);
        state.ResumeTiming();
        fLarge += timeSnapAndUndo(aIds);
        ++iRuns;
    }
    state.counters["scaling"] = fLarge / fSmall;
    state.counters["N"] = kObjects;
    state.counters["ms_4N"] = 1e3 * fLarge / iRuns;
    mudbox::TheKernel()->Reset();
}

BENCHMARK(BM_AlignSnapAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Edge tables grow by appending: the time for a mesh of 4N faces over the time for N
// faces, taken in the same run, stays near 4 when the growth is linear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <mudbox/builders.h>

#include "common/meshhelpers.h"

namespace {

double secondsFor(mudbox::Mesh* pMesh) {
    const auto tStart = std::chrono::steady_clock::now();
    mudbox::Store<EdgeMapInfo> aEdges = getEdgeTable(pMesh);
    benchmark::DoNotOptimize(aEdges.ItemCount());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
}

void BM_EdgeTableScaling(benchmark::State& state) {
    using mudbox::builders::Faces;
    // 62 500 and 250 000 triangles: both tables stay below the size at which the
    // allocator maps fresh pages for every block, so page faults do not swamp the ratio.
    std::unique_ptr<mudbox::Mesh> pSmall(mudbox::builders::GridMesh(1, 1, 125, 250, Faces::Triangles));
    std::unique_ptr<mudbox::Mesh> pLarge(mudbox::builders::GridMesh(1, 1, 250, 500, Faces::Triangles));
    secondsFor(pSmall.get());  // warm the allocator
    secondsFor(pLarge.get());
    double fSmall = 0.0, fLarge = 0.0;
    for (auto _ : state) {
        const double a = secondsFor(pSmall.get());
        const double b = secondsFor(pLarge.get());
        fSmall += a;
        fLarge += b;
        state.SetIterationTime(a + b);
    }
    state.counters["scaling"] = fSmall > 0.0 ? fLarge / fSmall : 0.0;
    state.counters["faces"] = static_cast<double>(pSmall->FaceCount());
}

BENCHMARK(BM_EdgeTableScaling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

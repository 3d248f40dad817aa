// The host's two post-build updates on quad grids of N and 4N faces, timed in the same
// run: linear work keeps the ratio near 4.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <mudbox/builders.h>

namespace {

double postBuildSeconds(mudbox::Mesh& m) {
    auto t0 = std::chrono::steady_clock::now();
    m.RecalculateAdjacency();
    m.RecalculateNormals();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_HostPostBuildScaling(benchmark::State& state) {
    namespace b = mudbox::builders;
    // 512 x 512 = 262144 quads, then four times as many.
    std::unique_ptr<mudbox::SubdivisionLevel> small(b::GridMesh(100.0f, 100.0f, 512, 512, b::Faces::Quads));
    std::unique_ptr<mudbox::SubdivisionLevel> large(b::GridMesh(100.0f, 100.0f, 1024, 1024, b::Faces::Quads));
    double fSmall = 0.0, fLarge = 0.0;
    for (auto _ : state) {
        double a = postBuildSeconds(*small);
        double c = postBuildSeconds(*large);
        fSmall += a;
        fLarge += c;
        state.SetIterationTime(a + c);
    }
    state.counters["scaling"] = fSmall > 0.0 ? fLarge / fSmall : 0.0;
    state.counters["faces_small"] = small->FaceCount();
    state.counters["ms_small"] = 1000.0 * fSmall / static_cast<double>(state.iterations());
    state.counters["ms_large"] = 1000.0 * fLarge / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_HostPostBuildScaling)->UseManualTime()->Unit(benchmark::kMillisecond);

// Extract (face duplication and thickening) on fully selected grids of N and 4N faces,
// in one run: `scaling` is time(4N) / time(N), about 4 while the work stays linear.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <memory>

#include <mudbox/builders.h>

#include "meshextract/meshextract.h"

namespace {

namespace mb = mudbox::builders;

const int kFaces = 50000;

// A grid of iFaces faces (triangles split each cell in two), every face selected.
mudbox::Geometry* addSelectedGrid(int iFaces, mb::Faces eFaces) {
    const int iCells = eFaces == mb::Faces::Quads ? iFaces : iFaces / 2;
    const int iCellsX = iFaces > kFaces ? 500 : 250;
    mudbox::Geometry* g = mb::AddGeometry(mb::GridMesh(10.0f, 10.0f, iCellsX, iCells / iCellsX, eFaces), "Grid");
    mb::SelectFaces(*g->CurrentLevel(), [](unsigned int) { return true; });
    return g;
}

// Seconds one Extract of the scene's selection takes.
double timeExtract() {
    const auto tStart = std::chrono::steady_clock::now();
    std::unique_ptr<mudbox::Mesh> pSurface = MeshExtract::duplicateSelectedFaces();
    std::unique_ptr<mudbox::Mesh> pShell = MeshExtract::thickenMesh(pSurface.get(), 0.1f);
    const auto tEnd = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(pShell.get());
    return std::chrono::duration<double>(tEnd - tStart).count();
}

// Keeps freed memory in the process while it lives. Otherwise glibc gives the larger
// size fresh pages on every run (each costs a page fault, dear in a virtual machine)
// while the smaller one reuses warm ones, and the ratio would time the allocator.
struct WarmHeap {
    WarmHeap() {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    ~WarmHeap() {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // glibc's defaults
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
    }
};

void BM_Extract(benchmark::State& state, mb::Faces eFaces) {
    WarmHeap cWarm;
    mudbox::Kernel* pKernel = mudbox::TheKernel();
    pKernel->Reset();
    mudbox::Scene* pScene = pKernel->Scene();
    mudbox::Geometry* pSmall = addSelectedGrid(kFaces, eFaces);
    mudbox::Geometry* pLarge = addSelectedGrid(4 * kFaces, eFaces);
    auto use = [pScene](mudbox::Geometry* pIn, mudbox::Geometry* pOut) {
        pScene->RemoveGeometry(pOut);
        pScene->AddGeometry(pIn, false);
    };
    use(pLarge, pSmall);
    timeExtract();  // grows the heap to the larger size once, untimed

    double fSmall = 0.0, fLarge = 0.0;
    for (auto _ : state) {
        use(pSmall, pLarge);
        fSmall += timeExtract();
        use(pLarge, pSmall);
        fLarge += timeExtract();
    }
    state.counters["scaling"] = fLarge / fSmall;
    state.counters["N"] = kFaces;
    pKernel->Reset();
}

BENCHMARK_CAPTURE(BM_Extract, quads, mb::Faces::Quads)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Extract, triangles, mb::Faces::Triangles)->Unit(benchmark::kMillisecond);

}  // namespace

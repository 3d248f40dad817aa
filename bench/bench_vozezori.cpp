// VozeZori against OpenVDB alone.
//
// BM_VozeZoriUnion: a union of two overlapping spheres of about 500 thousand quads
// each, from the press of "Union" to the result in the scene, against OpenVDB's own
// steps on the same world points in the same run (two mesh-to-level-set conversions,
// csgUnion, volumeToMesh). Counter `ratio`: press time / OpenVDB time, the median of
// five rounds.
#include <benchmark/benchmark.h>

#include <openvdb/tools/Composite.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <openvdb/util/NullInterrupter.h>

#include <QAbstractButton>
#include <QSpinBox>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include "bench/benchsupport.h"

namespace {

struct WorldMesh {
    std::vector<openvdb::Vec3s> aPoints;
    std::vector<openvdb::Vec4I> aQuads;
};

WorldMesh worldMesh(const mudbox::Geometry& g) {
    WorldMesh w;
    const mudbox::Mesh* m = g.CurrentLevel();
    const mudbox::Matrix mWorld = g.Transformation()->ForwardMatrix();
    for (unsigned int i = 0; i < m->VertexCount(); ++i) {
        const mudbox::Vector p = mWorld.Transform(m->VertexPosition(i));
        w.aPoints.emplace_back(p.x, p.y, p.z);
    }
    for (unsigned int f = 0; f < m->FaceCount(); ++f)
        w.aQuads.emplace_back(m->FaceVertexIndex(f, 0), m->FaceVertexIndex(f, 1), m->FaceVertexIndex(f, 2),
                              m->FaceVertexIndex(f, 3));
    return w;
}

// OpenVDB's own work for the same union.
void openVdbUnion(const WorldMesh& a, const WorldMesh& b, double dVoxelSize, std::size_t& iQuads) {
    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);
    openvdb::util::NullInterrupter cInterrupter;
    openvdb::FloatGrid::Ptr pA =
        openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(cInterrupter, *pTransform, a.aPoints, a.aQuads, 3.0f);
    openvdb::FloatGrid::Ptr pB =
        openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(cInterrupter, *pTransform, b.aPoints, b.aQuads, 3.0f);
    openvdb::tools::csgUnion(*pA, *pB, true, false);
    std::vector<openvdb::Vec3s> aPoints;
    std::vector<openvdb::Vec4I> aQuads;
    openvdb::tools::volumeToMesh(*pA, aPoints, aQuads, 0.0);
    iQuads = aQuads.size();
}

// The same, with its grids and lists released, as the press releases its own.
double openVdbUnionSeconds(const WorldMesh& a, const WorldMesh& b, double dVoxelSize, std::size_t& iQuads,
                           double& fCpu) {
    const BenchClock::time_point t0 = BenchClock::now();
    const double c0 = cpuSeconds();
    openVdbUnion(a, b, dVoxelSize, iQuads);
    fCpu = cpuSeconds() - c0;
    return secondsSince(t0);
}

void BM_VozeZoriUnion(benchmark::State& state) {
    namespace b = mudbox::builders;
    mudbox::Kernel* pKernel = mudbox::TheKernel();
    const int iDensity = static_cast<int>(state.range(0));
    ZideRarez* pWindow = openZideRarez(iDensity);
    auto button = [pWindow](const char* sName) { return pWindow->findChild<QAbstractButton*>(sName); };

    // 6 * 289^2 = 501126 quads each.
    mudbox::Geometry* pA = b::AddGeometry(b::SphereMesh(10.0f, 289, b::Faces::Quads), "A", mudbox::Vector(-4, 0, 0));
    mudbox::Geometry* pB = b::AddGeometry(b::SphereMesh(10.0f, 289, b::Faces::Quads), "B", mudbox::Vector(4, 0, 0));
    const WorldMesh cA = worldMesh(*pA), cB = worldMesh(*pB);
    mudbox::Scene* pScene = pKernel->Scene();

    // The machine may be shared: each round times both back to back, and the median
    // of the rounds' ratios is reported.
    std::vector<double> aRatios, aCpuRatios;
    double fPress = 0.0, fOpenVdb = 0.0;
    std::size_t iQuads = 0, iResultQuads = 0;
    int iRound = 0;
    for (auto _ : state) {
        for (auto [g, sButton] : {std::make_pair(pA, "btn_add_obj_A"), std::make_pair(pB, "btn_add_obj_B")}) {
            pScene->ClearGeometrySelection();
            pScene->SelectGeometry(g);
            button(sButton)->click();
        }
        // Alternate which runs first, so that neither gains from a warm cache.
        const bool bBaseFirst = iRound++ % 2 == 1;
        double fBaseCpu = 0.0;
        double fBase =
            bBaseFirst ? openVdbUnionSeconds(cA, cB, ZideRarez::getVoxelSize(iDensity), iQuads, fBaseCpu) : 0.0;
        const BenchClock::time_point t0 = BenchClock::now();
        const double c0 = cpuSeconds();
        button("btn_bool_union")->click();
        const double fThisCpu = cpuSeconds() - c0;
        const double fThis = secondsSince(t0);
        if (pKernel->UndoCount() != 1 || pScene->GeometryCount() != 1) {
            state.SkipWithError("the union did not reach the scene");
            break;
        }
        iResultQuads = pScene->Geometry(0)->CurrentLevel()->FaceCount();
        pKernel->Undo();
        pKernel->ClearHistory();

        if (!bBaseFirst) fBase = openVdbUnionSeconds(cA, cB, ZideRarez::getVoxelSize(iDensity), iQuads, fBaseCpu);
        fPress += fThis;
        fOpenVdb += fBase;
        aRatios.push_back(fBase > 0.0 ? fThis / fBase : 0.0);
        aCpuRatios.push_back(fBaseCpu > 0.0 ? fThisCpu / fBaseCpu : 0.0);
        state.SetIterationTime(fThis);
    }
    delete ZideRarez::sZideRarez;
    pKernel->Reset();
    state.counters["ratio"] = median(aRatios);
    state.counters["ratio_cpu"] = median(aCpuRatios);
    state.counters["faces_in"] = static_cast<double>(cA.aQuads.size());
    state.counters["faces_out"] = static_cast<double>(iResultQuads);
    state.counters["faces_out_openvdb"] = static_cast<double>(iQuads);
    state.counters["ms_press"] = 1000.0 * fPress / static_cast<double>(state.iterations());
    state.counters["ms_openvdb"] = 1000.0 * fOpenVdb / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_VozeZoriUnion)->Arg(8)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

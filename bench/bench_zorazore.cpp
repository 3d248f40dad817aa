// ZoraZore from the button press to the result in the scene, against OpenVDB's own
// meshToLevelSet + volumeToMesh on the same world-space points, in the same run.
//
// The machine may be shared, so each round times both back to back, alternating which
// goes first, and the counters report the median of the rounds: ratio (ours / baseline,
// wall time) and ratio_cpu (the same in CPU time of all threads, less swayed by other
// work on the machine). Also: ours_ms and baseline_ms (medians), quads (of the result),
// and ours_peak_MB / baseline_peak_MB: the largest rise of the process's resident set
// during one run (peak resident set, VmHWM, reset before each run through
// /proc/self/clear_refs, minus the resident set at the start, after malloc_trim). For
// ZoraZore that includes the result's host mesh, which stays in the scene; for the
// baseline its point and quad lists.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include "bench/benchsupport.h"

namespace {

// Resident set figures of this process, in kB, from /proc/self/status.
long statusKB(const char* sField) {
    std::ifstream in("/proc/self/status");
    std::string sLine;
    const std::string sKey = std::string(sField) + ":";
    while (std::getline(in, sLine))
        if (sLine.compare(0, sKey.size(), sKey) == 0) return std::stol(sLine.substr(sKey.size()));
    return 0;
}

struct Run {
    double dSeconds = 0.0, dCpu = 0.0, dPeakMB = 0.0;
};

// Measures one call: wall and CPU seconds and the rise of the peak resident set in MB.
template <class F>
Run measure(F&& f) {
    malloc_trim(0);
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const long iStart = statusKB("VmRSS");
    const double c0 = cpuSeconds();
    const BenchClock::time_point t0 = BenchClock::now();
    f();
    Run r;
    r.dSeconds = secondsSince(t0);
    r.dCpu = cpuSeconds() - c0;
    r.dPeakMB = (statusKB("VmHWM") - iStart) / 1024.0;
    return r;
}

// A closed quad sphere of 6 * divisions^2 faces, placed off the origin and turned, at a
// density whose result has over a million quads.
void BM_ZoraZore(benchmark::State& state) {
    const float fRadius = 22.0f;
    const int iDivisions = 160;
    const int iDensity = 10;  // voxel size 0.09: about 1.1 million quads
    mudbox::Kernel* pKernel = mudbox::TheKernel();
    showZideRarez();
    ZideRarez* pWindow = ZideRarez::sZideRarez;
    pWindow->findChild<QSpinBox*>("spin_density")->setValue(iDensity);
    pWindow->findChild<QCheckBox*>("chk_replace")->setChecked(true);
    QPushButton* pButton = pWindow->findChild<QPushButton*>("btn_zorazore");

    std::vector<double> aRatios, aCpuRatios, aOurs, aBase;
    double dOursPeak = 0, dBasePeak = 0;
    std::size_t iQuads = 0;
    int iRound = 0;
    for (auto _ : state) {
        pKernel->Reset();
        mudbox::Geometry* pSource = mudbox::builders::AddGeometry(
            mudbox::builders::SphereMesh(fRadius, iDivisions, mudbox::builders::Faces::Quads), "Ball",
            mudbox::Vector(12.0f, -3.0f, 40.0f));
        pSource->Transformation()->SetRotation(mudbox::Vector(20.0f, 35.0f, 0.0f));
        pKernel->Scene()->SetActiveGeometry(pSource);

        // The baseline's input: the same world-space points and quads.
        const mudbox::Mesh* pMesh = pSource->CurrentLevel();
        std::vector<openvdb::Vec3s> aPoints(pMesh->VertexCount());
        for (unsigned int i = 0; i < pMesh->VertexCount(); ++i) {
            const mudbox::Vector p = pSource->Transformation()->LocalToWorld(pMesh->VertexPosition(i), 1.0f);
            aPoints[i] = openvdb::Vec3s(p.x, p.y, p.z);
        }
        std::vector<openvdb::Vec4I> aQuads(pMesh->FaceCount());
        for (unsigned int f = 0; f < pMesh->FaceCount(); ++f)
            aQuads[f] = openvdb::Vec4I(pMesh->FaceVertexIndex(f, 0), pMesh->FaceVertexIndex(f, 1),
                                       pMesh->FaceVertexIndex(f, 2), pMesh->FaceVertexIndex(f, 3));

        auto ours = [&] { return measure([&] { pButton->click(); }); };
        auto baseline = [&] {
            std::vector<openvdb::Vec3s> aOutPoints;
            std::vector<openvdb::Vec4I> aOutQuads;
            return measure([&] {
                openvdb::math::Transform::Ptr pXform =
                    openvdb::math::Transform::createLinearTransform(ZideRarez::getVoxelSize(iDensity));
                openvdb::FloatGrid::Ptr pGrid =
                    openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*pXform, aPoints, aQuads, 3.0f);
                openvdb::tools::volumeToMesh(*pGrid, aOutPoints, aOutQuads, 0.0);
            });
        };
        // Alternate which runs first, so that neither gains from a warm cache.
        Run cOurs, cBase;
        if (iRound++ % 2 == 0) {
            cOurs = ours();
            cBase = baseline();
        } else {
            cBase = baseline();
            cOurs = ours();
        }
        if (pKernel->Scene()->GeometryCount() != 1 || pKernel->Scene()->ActiveGeometry() == pSource ||
            !pKernel->Interface()->Messages().isEmpty()) {
            state.SkipWithError("ZoraZore did not put its result in the scene");
            break;
        }
        iQuads = pKernel->Scene()->ActiveGeometry()->CurrentLevel()->FaceCount();
        aOurs.push_back(cOurs.dSeconds);
        aBase.push_back(cBase.dSeconds);
        aRatios.push_back(cBase.dSeconds > 0.0 ? cOurs.dSeconds / cBase.dSeconds : 0.0);
        aCpuRatios.push_back(cBase.dCpu > 0.0 ? cOurs.dCpu / cBase.dCpu : 0.0);
        dOursPeak = std::max(dOursPeak, cOurs.dPeakMB);
        dBasePeak = std::max(dBasePeak, cBase.dPeakMB);
        state.SetIterationTime(cOurs.dSeconds);
    }
    pKernel->Reset();
    delete ZideRarez::sZideRarez;
    if (aRatios.empty()) return;
    state.counters["ours_ms"] = 1000.0 * median(aOurs);
    state.counters["baseline_ms"] = 1000.0 * median(aBase);
    state.counters["ratio"] = median(aRatios);
    state.counters["ratio_cpu"] = median(aCpuRatios);
    state.counters["quads"] = static_cast<double>(iQuads);
    state.counters["ours_peak_MB"] = dOursPeak;
    state.counters["baseline_peak_MB"] = dBasePeak;
}
BENCHMARK(BM_ZoraZore)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// ZoraZore from the button press to the result in the scene, against OpenVDB's own
// meshToLevelSet + volumeToMesh on the same world-space points, in the same run.
//
// Counters: ours_ms and baseline_ms (mean per run), ratio (ours / baseline, summed over
// the runs; the two alternate so that load on the machine hits both alike), quads (of
// the result), and ours_peak_MB / baseline_peak_MB: the rise of the process's resident
// set during one run (peak resident set, VmHWM, reset before each run through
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
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include "ziderarez/ziderarez.h"
#include "ziderarez/ziderarezwindow.h"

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

// Measures one call: seconds taken and the rise of the peak resident set in MB.
template <class F>
void measure(F&& f, double& dSeconds, double& dPeakMB) {
    malloc_trim(0);
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const long iStart = statusKB("VmRSS");
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    dSeconds = std::chrono::duration<double>(t1 - t0).count();
    dPeakMB = (statusKB("VmHWM") - iStart) / 1024.0;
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

    double dOurs = 0, dBase = 0, dOursPeak = 0, dBasePeak = 0;
    std::size_t iQuads = 0;
    int iRun = 0;
    for (auto _ : state) {
        state.PauseTiming();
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

        double dOursRun = 0, dBaseRun = 0, dOursRunPeak = 0, dBaseRunPeak = 0;
        auto ours = [&] { measure([&] { pButton->click(); }, dOursRun, dOursRunPeak); };
        std::vector<openvdb::Vec3s> aOutPoints;
        std::vector<openvdb::Vec4I> aOutQuads;
        auto baseline = [&] {
            measure(
                [&] {
                    openvdb::math::Transform::Ptr pXform =
                        openvdb::math::Transform::createLinearTransform(ZideRarez::getVoxelSize(iDensity));
                    openvdb::FloatGrid::Ptr pGrid =
                        openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*pXform, aPoints, aQuads, 3.0f);
                    openvdb::tools::volumeToMesh(*pGrid, aOutPoints, aOutQuads, 0.0);
                },
                dBaseRun, dBaseRunPeak);
        };
        state.ResumeTiming();
        if (iRun % 2 == 0) {
            ours();
            baseline();
        } else {
            baseline();
            ours();
        }
        state.PauseTiming();
        if (pKernel->Scene()->GeometryCount() != 1 || pKernel->Scene()->ActiveGeometry() == pSource ||
            !pKernel->Interface()->Messages().isEmpty()) {
            state.SkipWithError("ZoraZore did not put its result in the scene");
            break;
        }
        iQuads = pKernel->Scene()->ActiveGeometry()->CurrentLevel()->FaceCount();
        dOurs += dOursRun;
        dBase += dBaseRun;
        dOursPeak = std::max(dOursPeak, dOursRunPeak);
        dBasePeak = std::max(dBasePeak, dBaseRunPeak);
        ++iRun;
        state.SetIterationTime(dOursRun);
        state.ResumeTiming();
    }
    pKernel->Reset();
    delete ZideRarez::sZideRarez;
    if (!iRun) return;
    state.counters["ours_ms"] = 1000.0 * dOurs / iRun;
    state.counters["baseline_ms"] = 1000.0 * dBase / iRun;
    state.counters["ratio"] = dOurs / dBase;
    state.counters["quads"] = static_cast<double>(iQuads);
    state.counters["ours_peak_MB"] = dOursPeak;
    state.counters["baseline_peak_MB"] = dBasePeak;
}
BENCHMARK(BM_ZoraZore)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

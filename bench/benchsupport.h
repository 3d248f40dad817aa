// Timing and set-up shared by the benchmarks.
#pragma once

#include <QAbstractButton>
#include <QSpinBox>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include <mudbox/mudbox.h>

#include "ziderarez/ziderarez.h"
#include "ziderarez/ziderarezwindow.h"

using BenchClock = std::chrono::steady_clock;

inline double secondsSince(BenchClock::time_point t0) {
    return std::chrono::duration<double>(BenchClock::now() - t0).count();
}

// CPU seconds of all the process's threads.
inline double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The middle value (the upper one of an even count); 0 for none.
inline double median(std::vector<double> a) {
    if (a.empty()) return 0.0;
    std::sort(a.begin(), a.end());
    return a[a.size() / 2];
}

// A fresh kernel and ZideRarez window at the density level.
inline ZideRarez* openZideRarez(int iDensity) {
    mudbox::TheKernel()->Reset();
    showZideRarez();
    ZideRarez::sZideRarez->findChild<QSpinBox*>("spin_density")->setValue(iDensity);
    return ZideRarez::sZideRarez;
}

// Presses the button with the curve selected alone and the target active, and undoes
// what it made. Returns the press's wall seconds (CPU seconds of all threads to fCpu),
// or a negative value when the press made no undoable result.
inline double pressWithCurve(QAbstractButton* pButton, mudbox::MudboxCurve* pCurve, mudbox::Geometry* pTarget,
                             double& fCpu) {
    mudbox::Kernel* pKernel = mudbox::TheKernel();
    mudbox::Scene* pScene = pKernel->Scene();
    while (pScene->SelectedCurveCount()) pScene->SelectCurve(pScene->SelectedCurve(0), false);
    pScene->SelectCurve(pCurve);
    pScene->SetActiveGeometry(pTarget);
    pKernel->Interface()->ClearMessages();
    const double c0 = cpuSeconds();
    const BenchClock::time_point t0 = BenchClock::now();
    pButton->click();
    const double f = secondsSince(t0);
    fCpu = cpuSeconds() - c0;
    const bool bDone = pKernel->UndoCount() == 1;
    if (bDone) pKernel->Undo();
    pKernel->ClearHistory();
    return bDone ? f : -1.0;
}

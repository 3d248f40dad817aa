// Helpers for presses run in a child process under an address-space cap.
#pragma once

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Address space of the process in bytes.
inline std::size_t addressSpace() {
    std::ifstream in("/proc/self/status");
    std::string sLine;
    while (std::getline(in, sLine))
        if (sLine.rfind("VmSize:", 0) == 0) return std::stoul(sLine.substr(7)) * 1024;
    return 0;
}

// Starts every worker thread of the task scheduler, each with its own allocator arena,
// so that none has to be made under a cap (a thread that cannot start ends the
// process).
inline void wakeAllWorkers() {
    const int n = tbb::this_task_arena::max_concurrency();
    tbb::parallel_for(0, 4 * n, [](int) {
        std::vector<char> a(4096);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)a;
    });
}

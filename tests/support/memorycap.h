// An address-space cap for tests that run a command short of memory. Set it only in a
// child process (a death test), so that it cannot touch the other tests.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Sanitizers reserve address space of their own, so a cap says nothing under them.
// GCC names them with macros, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// A figure of /proc/self/status in bytes ("VmSize": the address space, "VmRSS": the
// resident set, "VmHWM": its peak).
inline std::size_t statusBytes(const char* sField) {
    std::ifstream in("/proc/self/status");
    const std::string sKey = std::string(sField) + ":";
    std::string sLine;
    while (std::getline(in, sLine))
        if (sLine.rfind(sKey, 0) == 0) return std::stoul(sLine.substr(sKey.size())) * 1024;
    return 0;
}

inline std::size_t addressSpace() { return statusBytes("VmSize"); }

// Starts counting the resident set's peak (VmHWM) afresh.
inline void resetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Starts every worker thread of the task scheduler, each with its own allocator arena,
// so that none has to be made under the cap (a thread that cannot start ends the
// process).
inline void wakeAllWorkers() {
    const int n = tbb::this_task_arena::max_concurrency();
    tbb::parallel_for(0, 4 * n, [](int) {
        std::vector<char> a(4096);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)a;
    });
}

// Caps the address space at what the process holds now plus iSpare bytes.
inline void capAddressSpace(std::size_t iSpare) {
    wakeAllWorkers();
    malloc_trim(0);  // memory the allocator keeps would not count against the cap
    rlimit cLimit;
    getrlimit(RLIMIT_AS, &cLimit);
    cLimit.rlim_cur = addressSpace() + iSpare;
    setrlimit(RLIMIT_AS, &cLimit);
}

/*
 * Estimates how many bytes the process may still allocate, using Linux /proc files and the
 * address-space rlimit. Each query reads the files afresh; the only state is the flag that
 * countOnlyAddressSpace sets.
 */
#include "common/memorybudget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The largest value, so std::min in getAvailableMemory always picks the reading that succeeded.
const std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

// Set once and never cleared, so every later call in the process ignores system memory.
bool g_bOnlyAddressSpace = false;

std::uint64_t systemAvailable() {
    std::FILE* pFile = std::fopen("/proc/meminfo", "r");
    if (!pFile) return kUnknown;
    std::uint64_t iBytes = kUnknown;
    char aLine[256];
    while (std::fgets(aLine, sizeof aLine, pFile)) {
        unsigned long long iKiB = 0;
        // Lines without this key fail to match and are skipped. The value is in kibibytes, so 2048
        // kB gives 2097152 bytes.
        if (std::sscanf(aLine, "MemAvailable: %llu kB", &iKiB) == 1) {
            iBytes = static_cast<std::uint64_t>(iKiB) * 1024u;
            break;
        }
    }
    std::fclose(pFile);
    return iBytes;
}

std::uint64_t addressSpaceLeft() {
    rlimit cLimit{};
    // With no limit set there is nothing to subtract from, so this counts as unknown, not as zero.
    if (getrlimit(RLIMIT_AS, &cLimit) != 0 || cLimit.rlim_cur == RLIM_INFINITY) return kUnknown;
    std::FILE* pFile = std::fopen("/proc/self/statm", "r");
    if (!pFile) return kUnknown;
    unsigned long long iPages = 0;
    // The first statm field is the whole virtual size in pages, not just resident memory.
    const bool bRead = std::fscanf(pFile, "%llu", &iPages) == 1;
    std::fclose(pFile);
    if (!bRead) return kUnknown;
    const std::uint64_t iUsed = static_cast<std::uint64_t>(iPages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t iLimit = static_cast<std::uint64_t>(cLimit.rlim_cur);
    // Clamped at 0 when usage already exceeds the limit; for example, a 4 GiB limit with 3 GiB in
    // use leaves 1 GiB.
    return iLimit > iUsed ? iLimit - iUsed : 0;
}

}  // namespace

std::uint64_t getAvailableMemory() {
    // When both readings are unknown the result is UINT64_MAX, and isMemoryAvailable then accepts
    // any request.
    return g_bOnlyAddressSpace ? addressSpaceLeft() : std::min(systemAvailable(), addressSpaceLeft());
}

bool isMemoryAvailable(std::uint64_t iBytes) { return iBytes <= getAvailableMemory(); }

void countOnlyAddressSpace() { g_bOnlyAddressSpace = true; }

/*
 * Counts bytes registered process-wide against an optional limit, where zero means no limit.
 * Register adds bytes with a compare-and-swap loop and refuses a sum that would wrap or exceed the
 * limit; Unregister subtracts them.
 */
#include <atomic>

#include "mudbox/array.h"

namespace mudbox {

namespace {
// Plain atomics with constant initialization: usable from any static initializer.
std::atomic<std::size_t> g_iInUse{0};
std::atomic<std::size_t> g_iLimit{0};
}  // namespace

bool MemoryAccount::Register(std::size_t iBytes, const char*) {
    std::size_t iNow = g_iInUse.load();
    for (;;) {
        std::size_t iLimit = g_iLimit.load();
        if (iNow + iBytes < iNow) return false;
        if (iLimit != 0 && iNow + iBytes > iLimit) return false;
        // A failed exchange reloads iNow, so the checks run again on the current count.
        if (g_iInUse.compare_exchange_weak(iNow, iNow + iBytes)) return true;
    }
}

void MemoryAccount::Unregister(std::size_t iBytes) { g_iInUse.fetch_sub(iBytes); }

std::size_t MemoryAccount::InUse() { return g_iInUse.load(); }

void MemoryAccount::SetLimit(std::size_t iBytes) { g_iLimit.store(iBytes); }

std::size_t MemoryAccount::Limit() { return g_iLimit.load(); }

}  // namespace mudbox

// What a command may still allocate, so that work too large for the machine is refused
// before it starts rather than failing halfway (or ending the process inside a library
// that cannot pass the failure on).
#pragma once

#include <cstdint>

// Bytes this process can still be given: the lesser of the system's available memory
// (MemAvailable in /proc/meminfo) and, when an address-space limit is set, what that
// limit leaves beside the process's current address space. UINT64_MAX when neither
// can be read.
std::uint64_t getAvailableMemory();

// True when iBytes more fit in getAvailableMemory().
bool isMemoryAvailable(std::uint64_t iBytes);

// From now on in this process, count only what the address-space limit leaves, not
// what the rest of the machine has free. For tests that check that work fits under a
// cap, which must not hinge on what other processes hold at that moment.
void countOnlyAddressSpace();

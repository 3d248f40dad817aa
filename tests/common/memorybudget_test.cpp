#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/memorybudget.h"
#include "support/memorycap.h"

namespace {

TEST(MemoryBudget, ReportsWhatTheMachineHas) {
    const std::uint64_t iAvailable = getAvailableMemory();
    EXPECT_GT(iAvailable, std::uint64_t(16) << 20);
    EXPECT_TRUE(isMemoryAvailable(0));
    EXPECT_TRUE(isMemoryAvailable(iAvailable));
    EXPECT_FALSE(isMemoryAvailable(std::uint64_t(1) << 62));
}

// An address-space cap counts: set in a child process so the other tests keep theirs.
TEST(MemoryBudget, AddressSpaceCapLowersTheBudget) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve address space of their own";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto capped = [] {
        const std::uint64_t iBefore = getAvailableMemory();
        const std::uint64_t iHeadroom = std::uint64_t(512) << 20;
        capAddressSpace(iHeadroom);
        const std::uint64_t iAfter = getAvailableMemory();
        const bool bSound = iAfter <= iHeadroom && iAfter > iHeadroom / 2 && iAfter < iBefore &&
                            !isMemoryAvailable(std::uint64_t(1) << 30);
        std::fprintf(stderr, "%s\n", bSound ? "capped" : "not-capped");
        std::_Exit(0);
    };
    EXPECT_EXIT(capped(), ::testing::ExitedWithCode(0), "capped");
}

}  // namespace

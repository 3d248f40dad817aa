#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/errorbox.h"
#include "common/memorybudget.h"
#include "common/messages.h"
#include "support/hosttest.h"
#include "support/memorycap.h"

namespace {

// Other processes change what is free between two reads, so only what no machine can
// have is checked here; the cap below is what this process controls.
TEST(MemoryBudget, RefusesWhatNoMachineHas) {
    EXPECT_GT(getAvailableMemory(), 0u);
    EXPECT_FALSE(isMemoryAvailable(std::uint64_t(1) << 62));
}

// The one memory refusal: the memory message in one box when the work does not fit,
// nothing at all when it does.
class MemoryRefusal : public HostTest {};

TEST_F(MemoryRefusal, RefusesWithTheMemoryMessageOnlyWhatDoesNotFit) {
    EXPECT_FALSE(refuseUnlessMemoryAvailable(0));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(refuseUnlessMemoryAvailable(std::uint64_t(1) << 62));
    EXPECT_EQ(messages(), QStringList{msg::kNotEnoughMemory});
    ASSERT_EQ(kernel()->Interface()->Messages().size(), 1);
    EXPECT_EQ(kernel()->Interface()->Messages()[0].sTitle, QString(msg::kErrorTitle));
}

// An address-space cap counts: set in a child process so the other tests keep theirs.
TEST(MemoryBudget, AddressSpaceCapLowersTheBudget) {
    if (kSanitizedBuild) GTEST_SKIP() << "sanitizers reserve address space of their own";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto capped = [] {
        const std::uint64_t iHeadroom = std::uint64_t(512) << 20;
        capAddressSpace(iHeadroom);
        // At most the cap's headroom, whatever the rest of the machine has free.
        bool bSound = getAvailableMemory() <= iHeadroom && !isMemoryAvailable(std::uint64_t(1) << 30);
        // Counting the cap alone, the headroom is what is left.
        countOnlyAddressSpace();
        bSound = bSound && getAvailableMemory() > iHeadroom / 2 && getAvailableMemory() <= iHeadroom;
        std::fprintf(stderr, "%s\n", bSound ? "capped" : "not-capped");
        std::_Exit(0);
    };
    EXPECT_EXIT(capped(), ::testing::ExitedWithCode(0), "capped");
}

}  // namespace

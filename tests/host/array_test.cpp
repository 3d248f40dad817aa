// Host arrays under memory accounting.
#include <gtest/gtest.h>

#include "support/hosttest.h"

using mudbox::MemoryAccount;
using mudbox::Store;

// Capacity goes 0 → 1 → 3 → 7 → 15, each step being 2 × old + 1, and it grows only when an Add
// finds the block full: the fourth Add finds 3 full and goes to 7, and the eighth finds 7 full and
// goes to 15.
TEST_F(HostTest, StoreGrowsToTwiceCapacityPlusOne) {
    Store<int> s("growth");
    std::vector<std::size_t> aCapacities;
    for (int i = 0; i < 8; ++i) {
        s.Add(i);
        aCapacities.push_back(s.Capacity());
    }
    EXPECT_EQ(aCapacities, (std::vector<std::size_t>{1, 3, 3, 7, 7, 7, 7, 15}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s[i], i);
    // Appending an element of the store itself while it moves.
    Store<int> t;
    t.Add(41);
    // t[0] refers into t's own block, and these Adds cross the growths 1→3 and 3→7, so an element
    // of the store passed to Add must survive its block being replaced; all six must read 41.
    for (int i = 0; i < 5; ++i) t.Add(t[0]);
    EXPECT_EQ(t.ItemCount(), 6u);
    for (int v : t) EXPECT_EQ(v, 41);
}

TEST_F(HostTest, RefusedBlockThrowsAndLeaksNothing) {
    const std::size_t iBaseline = MemoryAccount::InUse();
    {
        Store<double> s("refused");
        // Seven Adds give capacity 1, 3, then 7, and only the block is charged to the account: 7
        // doubles.
        for (int i = 0; i < 7; ++i) s.Add(i);  // capacity 7
        EXPECT_EQ(MemoryAccount::InUse(), iBaseline + 7 * sizeof(double));
        // Room for the step to 15 (the old block is still held while it moves), not to 31.
        MemoryAccount::SetLimit(MemoryAccount::InUse() + 15 * sizeof(double));
        for (int i = 7; i < 15; ++i) s.Add(i);
        EXPECT_EQ(s.Capacity(), 15u);
        mudbox::Error* pCaught = nullptr;
        // The refusal is thrown as a pointer to the static s_cBadAlloc, so it is caught by pointer
        // and checked by address.
        try {
            s.Add(15.0);
        } catch (mudbox::Error* e) {
            pCaught = e;
        }
        EXPECT_EQ(pCaught, &mudbox::Error::s_cBadAlloc);
        // A refused growth changes nothing: count, capacity and all 15 values stay as they were.
        EXPECT_EQ(s.ItemCount(), 15u);
        EXPECT_EQ(s.Capacity(), 15u);
        for (int i = 0; i < 15; ++i) EXPECT_EQ(s[i], i);
        // A copy that does not fit leaves the target as it was.
        Store<double> c("copy");
        c.Add(-1.0);
        // s and c already hold 16 doubles, and a copy of s needs 15 more, past the 22 allowed.
        EXPECT_THROW(c = s, mudbox::Error*);
        ASSERT_EQ(c.ItemCount(), 1u);
        EXPECT_EQ(c[0], -1.0);
        // A limit of 0 means no limit, as AccountRefusesAboveLimitOnly shows, so later steps are
        // not limited.
        MemoryAccount::SetLimit(0);
    }
    EXPECT_EQ(MemoryAccount::InUse(), iBaseline);
}

// The limit is inclusive: InUse plus the size may equal it but not exceed it, and a refused
// Register leaves InUse unchanged.
TEST_F(HostTest, AccountRefusesAboveLimitOnly) {
    const std::size_t iNow = MemoryAccount::InUse();
    MemoryAccount::SetLimit(iNow + 100);
    EXPECT_EQ(MemoryAccount::Limit(), iNow + 100);
    EXPECT_FALSE(MemoryAccount::Register(101, "big"));
    EXPECT_EQ(MemoryAccount::InUse(), iNow);
    EXPECT_TRUE(MemoryAccount::Register(100, "fits"));
    MemoryAccount::Unregister(100);
    MemoryAccount::SetLimit(0);
    EXPECT_TRUE(MemoryAccount::Register(1u << 30, "unlimited"));
    MemoryAccount::Unregister(1u << 30);
    EXPECT_EQ(MemoryAccount::InUse(), iNow);
}

TEST_F(HostTest, StoreCopyMoveAndCount) {
    const std::size_t iBaseline = MemoryAccount::InUse();
    {
        Store<int> a("a");
        for (int i = 0; i < 5; ++i) a.Add(i * i);
        // A copy gets capacity equal to the count (5, not the 7 that growth gave a) and its own
        // block, so writing b[0] leaves a[0] at 0.
        Store<int> b(a);
        EXPECT_EQ(b.ItemCount(), 5u);
        EXPECT_EQ(b.Capacity(), 5u);
        b[0] = 99;
        EXPECT_EQ(a[0], 0);
        // Moving out leaves the source empty with no block; c takes the items, the last being 4 ×
        // 4 = 16.
        Store<int> c(std::move(a));
        EXPECT_TRUE(a.IsEmpty());
        EXPECT_EQ(a.Capacity(), 0u);
        EXPECT_EQ(c.ItemCount(), 5u);
        EXPECT_EQ(c.Last(), 16);
        b = std::move(c);
        EXPECT_EQ(b[0], 0);
        // SetItemCount grows with zero-valued items and shrinks by dropping the tail; Reserve then
        // sets capacity to exactly 50 and keeps the items, and Clear frees the block.
        b.SetItemCount(8);
        EXPECT_EQ(b[7], 0);
        b.SetItemCount(2);
        EXPECT_EQ(b.ItemCount(), 2u);
        b.Reserve(50);
        EXPECT_EQ(b.Capacity(), 50u);
        EXPECT_EQ(b[1], 1);
        b.Clear();
        EXPECT_EQ(b.Capacity(), 0u);
    }
    EXPECT_EQ(MemoryAccount::InUse(), iBaseline);
}

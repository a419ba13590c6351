/*
 * Checks that BlockPool hands freed blocks out again by size class and goes to the heap for blocks
 * that are too large. HeapBlocks serves as the measure: it must stand still while a map churns
 * through the pool, and rise with each large allocation. Each Deallocate repeats the size and
 * alignment given to Allocate.
 */
#include <gtest/gtest.h>

#include "engine/base/BlockPool.h"

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

using Engine::BlockPool;
using Engine::PoolAllocator;

TEST(BlockPool, FreedBlocksOfASizeAreHandedOutAgainAndChurnStopsTouchingTheHeap)
{
    BlockPool pool;
    void* a = pool.Allocate(40, 8);
    pool.Deallocate(a, 40, 8);
    EXPECT_EQ(pool.Allocate(48, 8), a) << "40 and 48 bytes share a size class";
    // The block at a is in use again, so the same size class has to supply another one.
    EXPECT_NE(pool.Allocate(40, 8), a);

    // Blocks are 16-byte aligned and never overlap.
    std::set<uintptr_t> starts;
    for (int i = 0; i < 100; ++i)
    {
        const auto p = reinterpret_cast<uintptr_t>(pool.Allocate(100, 16));
        EXPECT_EQ(p % 16, 0u);
        EXPECT_TRUE(starts.insert(p).second);
    }
    // The set is sorted by address, so comparing neighbours is enough to rule out any overlap.
    for (auto it = starts.begin(); std::next(it) != starts.end(); ++it)
    {
        EXPECT_GE(*std::next(it) - *it, 112u) << "a block of 100 bytes takes 112";
    }

    // A map whose entries come and go takes from the heap only while it grows to its largest.
    using Map = std::unordered_map<int, std::vector<int, PoolAllocator<int>>, std::hash<int>, std::equal_to<>,
                                   PoolAllocator<std::pair<const int, std::vector<int, PoolAllocator<int>>>>>;
    Map map(64, Map::hasher(), Map::key_equal(), Map::allocator_type(pool));
    auto churn = [&] {
        for (int i = 0; i < 50; ++i)
        {
            // The vector gets the pool explicitly, so that its elements come from there as well as
            // the map's nodes.
            auto& list = map.try_emplace(i, PoolAllocator<int>(pool)).first->second;
            list.assign(static_cast<size_t>(i % 7 + 1), i);
        }
        for (int i = 0; i < 50; ++i)
        {
            EXPECT_EQ(map.at(i).size(), static_cast<size_t>(i % 7 + 1));
            map.erase(i);
        }
    };
    churn();
    // Read after one full round: erasing gave the blocks back, so 20 more rounds of the same sizes
    // need nothing new.
    const uint64_t grown = pool.HeapBlocks();
    for (int round = 0; round < 20; ++round)
    {
        churn();
    }
    EXPECT_EQ(pool.HeapBlocks(), grown);
}

TEST(BlockPool, LargeAndOverAlignedBlocksComeFromTheHeapEachTime)
{
    BlockPool pool;
    const uint64_t before = pool.HeapBlocks();
    void* large = pool.Allocate(BlockPool::MAX_BLOCK + 1, 8);
    pool.Deallocate(large, BlockPool::MAX_BLOCK + 1, 8);
    void* again = pool.Allocate(BlockPool::MAX_BLOCK + 1, 8);
    pool.Deallocate(again, BlockPool::MAX_BLOCK + 1, 8);
    // Both allocations count, although the first block was already free when the second was
    // requested.
    EXPECT_EQ(pool.HeapBlocks(), before + 2);

    void* aligned = pool.Allocate(64, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    pool.Deallocate(aligned, 64, 64);
}

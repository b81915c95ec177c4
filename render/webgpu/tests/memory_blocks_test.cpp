/*
 * Checks how MemoryBlocks cuts allocations out of larger pieces of raw memory, with no GPU
 * involved. Each test sets up a FakeRaw and has it make the blocks, whose requests and releases
 * come back to the fake through two callbacks. The tests then compare the offsets and totals
 * handed out with what the fake recorded: the sizes asked for and the handles still live.
 */
#include "render/webgpu/memory_blocks.hpp"

#include <gtest/gtest.h>

#include <set>

namespace pennon_webgpu::memory_blocks_test {
namespace {

// Raw memory is counted by a fake, which can also refuse.
struct FakeRaw {
    std::vector<std::uint64_t> sizes;  // by handle - 1
    std::set<std::uint64_t> live;
    bool refuse = false;
    // Both callbacks hold this fake's address, so it must stay in place while the blocks can call
    // them; the tests declare it before the blocks.
    MemoryBlocks make(std::uint64_t min, std::uint64_t max) {
        return MemoryBlocks(
            min, max, 256,
            [this](std::uint32_t, std::uint64_t size) -> std::optional<MemoryBlocks::Raw> {
                if (refuse) return std::nullopt;
                sizes.push_back(size);
                // The handle is the count of requests so far, so handles start at 1 and none comes
                // twice, even after a release.
                live.insert(sizes.size());
                return MemoryBlocks::Raw{sizes.size(), nullptr};
            },
            [this](std::uint64_t memory) { live.erase(memory); });
    }
};

TEST(MemoryBlocks, BlocksGrowFromTheSmallestToTheLargestSize) {
    constexpr std::uint64_t MiB = 1 << 20;
    FakeRaw raw;
    auto blocks = raw.make(4 * MiB, 16 * MiB);
    std::vector<Allocation> held;
    for (int i = 0; i < 8; ++i) held.push_back(*blocks.allocate(0, 3 * MiB, 256, false));
    // 3 MiB pieces: one per 4 MiB block, two per 8, five per 16.
    EXPECT_EQ(raw.sizes, (std::vector<std::uint64_t>{4 * MiB, 8 * MiB, 16 * MiB}));
    EXPECT_EQ(blocks.report().reserved, 28 * MiB);
    // The eight pieces leave 1, 2 and 1 MiB free in the three blocks, so a ninth of 3 MiB needs a
    // new block.
    held.push_back(*blocks.allocate(0, 3 * MiB, 256, false));
    EXPECT_EQ(raw.sizes.back(), 16 * MiB);  // capped at the largest size
    EXPECT_EQ(blocks.report().allocated, 27 * MiB);
    for (auto& a : held) blocks.free(a);
    EXPECT_TRUE(raw.live.empty());
    EXPECT_EQ(blocks.report().reserved, 0u);
}

TEST(MemoryBlocks, LargeAndApartRequestsGetMemoryOfTheirOwn) {
    constexpr std::uint64_t MiB = 1 << 20;
    FakeRaw raw;
    auto blocks = raw.make(16 * MiB, 16 * MiB);
    auto big = *blocks.allocate(1, 17 * MiB, 256, false);
    auto apart = *blocks.allocate(1, 1024, 256, true);
    EXPECT_EQ(big.block, UINT32_MAX);
    EXPECT_EQ(apart.block, UINT32_MAX);
    EXPECT_EQ(raw.sizes, (std::vector<std::uint64_t>{17 * MiB, 1024}));
    blocks.free(big);
    blocks.free(apart);
    EXPECT_TRUE(raw.live.empty());
}

TEST(MemoryBlocks, RangesAreAlignedAndMergeWhenFreed) {
    FakeRaw raw;
    auto blocks = raw.make(1 << 16, 1 << 16);
    auto a = *blocks.allocate(0, 100, 4, false);
    auto b = *blocks.allocate(0, 100, 4096, false);
    auto c = *blocks.allocate(0, 100, 4, false);
    EXPECT_EQ(a.offset, 0u);
    EXPECT_EQ(b.offset, 4096u);
    // Asked for with alignment 4, yet held to the 256 that make() passes.
    EXPECT_EQ(c.offset % 256, 0u);
    EXPECT_NE(c.offset, a.offset);
    blocks.free(b);
    blocks.free(a);
    // b's range merged with the free space behind it takes an aligned 8 KiB piece.
    auto d = *blocks.allocate(0, 8192, 4096, false);
    // This piece spans 4096 to 12287, so c has to lie outside that range.
    EXPECT_EQ(d.offset, 4096u);
    auto e = *blocks.allocate(0, 256, 256, false);
    EXPECT_EQ(e.offset, 0u);  // a's range again
    blocks.free(e);
    EXPECT_EQ(raw.sizes.size(), 1u);
    blocks.free(c);
    blocks.free(d);
    EXPECT_TRUE(raw.live.empty());
}

TEST(MemoryBlocks, RefusedRawMemoryIsNoAllocation) {
    FakeRaw raw;
    auto blocks = raw.make(1 << 16, 1 << 16);
    raw.refuse = true;
    EXPECT_FALSE(blocks.allocate(0, 100, 4, false));
    EXPECT_EQ(blocks.report().reserved, 0u);
}

}  // namespace
}  // namespace pennon_webgpu::memory_blocks_test

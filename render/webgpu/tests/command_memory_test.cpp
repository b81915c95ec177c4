// The host memory of a command pool: pieces of every size and alignment,
// reallocation, reuse without the system allocator once warm, and a real pool
// on the software driver recording into it.
#include "render/webgpu/command_memory.hpp"
#include "render/webgpu/tests/gpu_fixture.hpp"
#include "render/webgpu/vk_internal.hpp"

#include <cstring>
#include <utility>
#include <vector>

namespace pennon_webgpu {
namespace {

struct Asked {
    std::size_t size, alignment;
};
// Sizes at the edges of the classes and past them, at alignments up to 256.
const std::vector<Asked> kCommandPieces = {{0, 8},      {1, 1},     {15, 8},    {16, 16},   {17, 8},    {200, 8},
                                           {256, 16},   {257, 8},   {511, 8},   {512, 16},  {513, 8},   {3000, 8},
                                           {16384, 16}, {16385, 8}, {70000, 8}, {24, 32},   {100, 64},  {4096, 256},
                                           {40, 8},     {40, 8},    {40, 8},    {1000, 16}, {1000, 16}, {8, 4}};

std::vector<std::pair<std::byte*, std::size_t>> fill_pieces(CommandMemory& memory) {
    std::vector<std::pair<std::byte*, std::size_t>> pieces;
    for (std::size_t i = 0; i < kCommandPieces.size(); ++i) {
        const auto [size, alignment] = kCommandPieces[i];
        auto* p = static_cast<std::byte*>(memory.allocate(size, alignment));
        EXPECT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u) << size << " at " << alignment;
        std::memset(p, int(i + 1), size);
        pieces.emplace_back(p, size);
    }
    return pieces;
}

TEST(CommandMemory, PiecesAreAlignedApartAndReusedOnceWarm) {
    CommandMemory memory;
    auto pieces = fill_pieces(memory);
    // No piece overlaps another: each still holds its own bytes.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t b = 0; b < pieces[i].second; ++b) ASSERT_EQ(pieces[i].first[b], std::byte(i + 1)) << i;
    const std::uint64_t held = memory.held_bytes();
    for (auto& [p, size] : pieces) memory.release(p);
    // Pieces of their own went back; the slabs stay.
    EXPECT_LT(memory.held_bytes(), held);
    const std::uint64_t slabs = memory.held_bytes();

    // The same pieces again: class pieces come from what was given back.
    const std::uint64_t before = memory.system_allocations();
    std::size_t own = 0;
    for (const auto& asked : kCommandPieces)
        if (asked.size > 16384 || asked.alignment > 16) ++own;
    pieces = fill_pieces(memory);
    EXPECT_EQ(memory.system_allocations() - before, own);
    for (auto& [p, size] : pieces) memory.release(p);
    EXPECT_EQ(memory.held_bytes(), slabs);
    memory.release(nullptr);
}

TEST(CommandMemory, ReallocationKeepsTheBytesAcrossEveryKindOfPiece) {
    CommandMemory memory;
    // Growing within a class, to the next class, past the classes, then shrinking back.
    const std::size_t steps[] = {10, 16, 100, 900, 20000, 90000, 300, 4};
    auto* p = static_cast<std::uint8_t*>(memory.reallocate(nullptr, 4, 8));
    ASSERT_NE(p, nullptr);
    std::size_t size = 4;
    for (std::size_t i = 0; i < size; ++i) p[i] = std::uint8_t(i * 7);
    for (const std::size_t next : steps) {
        p = static_cast<std::uint8_t*>(memory.reallocate(p, next, 8));
        ASSERT_NE(p, nullptr) << next;
        for (std::size_t i = 0; i < std::min(size, next); ++i) ASSERT_EQ(p[i], std::uint8_t(i * 7)) << next;
        for (std::size_t i = size; i < next; ++i) p[i] = std::uint8_t(i * 7);
        size = next;
    }
    // A size of zero frees, as the allocation callbacks' rules say.
    EXPECT_EQ(memory.reallocate(p, 0, 8), nullptr);
    auto* big = memory.allocate(50000, 8);
    const std::uint64_t held = memory.held_bytes();
    EXPECT_EQ(memory.reallocate(big, 0, 8), nullptr);
    EXPECT_LE(memory.held_bytes() + 50000, held);
}

// Commands a draw's command buffer holds: barriers, fills and copies.
void command_memory_record(VkCommandBuffer cb, VkBuffer buffer) {
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    ASSERT_EQ(vkBeginCommandBuffer(cb, &begin), VK_SUCCESS);
    for (std::uint32_t i = 0; i < 40; ++i) {
        vkCmdFillBuffer(cb, buffer, 256 * i, 256, i);
        VkBufferMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2};
        barrier.srcStageMask = barrier.dstStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
        barrier.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_2_TRANSFER_READ_BIT | VK_ACCESS_2_TRANSFER_WRITE_BIT;
        barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.buffer = buffer;
        barrier.size = VK_WHOLE_SIZE;
        VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
        dependency.bufferMemoryBarrierCount = 1;
        dependency.pBufferMemoryBarriers = &barrier;
        vkCmdPipelineBarrier2(cb, &dependency);
        const VkBufferCopy copy{256 * i, 16384 + 256 * i, 256};
        vkCmdCopyBuffer(cb, buffer, buffer, 1, &copy);
    }
    ASSERT_EQ(vkEndCommandBuffer(cb), VK_SUCCESS);
}

TEST(CommandMemory, TheDriverRecordsIntoThePoolsMemoryAndReusesItAfterAReset) {
    auto gpu = testing::open_gpu();
    ASSERT_TRUE(gpu.device);
    DeviceImpl& d = *gpu.device.impl();
    auto buffer = gpu.device.create_buffer({"b", 32768, BufferCopySrc | BufferCopyDst, false});
    CmdSlot slot = d.take_slot();
    ASSERT_TRUE(slot.pool && slot.memory);
    const std::uint64_t made = slot.memory->held_bytes();
    command_memory_record(slot.cb, buffer->buffer);
    // The commands took memory of the pool's own.
    const std::uint64_t recorded = slot.memory->held_bytes();
    EXPECT_GT(recorded, made);
    const std::uint64_t calls = slot.memory->system_allocations();
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(vkResetCommandPool(d.device, slot.pool, 0), VK_SUCCESS);
        command_memory_record(slot.cb, buffer->buffer);
    }
    EXPECT_EQ(slot.memory->system_allocations(), calls);
    EXPECT_EQ(slot.memory->held_bytes(), recorded);
    // Given back, then let go of with the device's idle pools, the pool and its memory go together.
    d.give_slot(slot);
    EXPECT_GE(gpu.device.release_idle().command_encoders, 1u);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu

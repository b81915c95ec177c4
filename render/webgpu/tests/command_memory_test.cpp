// The host memory of a command pool: pieces of every size and alignment,
// recordings cut from the mark again once all came back, reallocation, and a
// real pool on the software driver recording into it.
#include "render/webgpu/command_memory.hpp"
#include "render/webgpu/tests/gpu_fixture.hpp"
#include "render/webgpu/vk_internal.hpp"

#include <cstring>
#include <utility>
#include <vector>

namespace pennon_webgpu::command_memory_test {
namespace {

struct CommandPieceAsk {
    std::size_t size, alignment;
};
// Sizes at the edges of the classes and past them, at alignments up to 256.
const std::vector<CommandPieceAsk> kCommandPieces = {
    {0, 8},    {1, 1},      {15, 8},  {16, 16},  {17, 8},     {200, 8},   {256, 16},  {257, 8},
    {511, 8},  {512, 16},   {513, 8}, {3000, 8}, {16384, 16}, {16385, 8}, {70000, 8}, {24, 32},
    {100, 64}, {4096, 256}, {40, 8},  {40, 8},   {40, 8},     {1000, 16}, {1000, 16}, {8, 4}};

std::vector<std::pair<std::byte*, std::size_t>> command_fill_pieces(CommandMemory& memory, int seed) {
    std::vector<std::pair<std::byte*, std::size_t>> pieces;
    for (std::size_t i = 0; i < kCommandPieces.size(); ++i) {
        const auto [size, alignment] = kCommandPieces[i];
        auto* p = static_cast<std::byte*>(memory.allocate(size, alignment));
        EXPECT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u) << size << " at " << alignment;
        std::memset(p, int(i) + seed, size);
        pieces.emplace_back(p, size);
    }
    return pieces;
}

// Each piece still holds the bytes it was filled with: none overlaps another.
void command_pieces_hold(const std::vector<std::pair<std::byte*, std::size_t>>& pieces, int seed) {
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t b = 0; b < pieces[i].second; ++b) ASSERT_EQ(pieces[i].first[b], std::byte(int(i) + seed)) << i;
}

std::size_t command_own_pieces() {
    std::size_t own = 0;
    for (const auto& asked : kCommandPieces)
        if (asked.size > 16384 || asked.alignment > 16) ++own;
    return own;
}

TEST(CommandMemory, RecordingsAfterTheMarkStartAgainOnceAllCameBack) {
    CommandMemory memory;
    const auto kept = command_fill_pieces(memory, 100);
    memory.mark();
    auto recorded = command_fill_pieces(memory, 1);
    command_pieces_hold(kept, 100);
    command_pieces_hold(recorded, 1);
    const std::uint64_t held = memory.held_bytes();
    const std::uint64_t calls = memory.system_allocations();
    for (auto& [p, size] : recorded) memory.release(p);
    // Pieces of their own went back at once.
    EXPECT_LT(memory.held_bytes(), held);
    const std::uint64_t slabs = memory.held_bytes();
    EXPECT_TRUE(memory.rewind());
    for (int round = 0; round < 3; ++round) {
        recorded = command_fill_pieces(memory, 2 + round);
        command_pieces_hold(kept, 100);
        command_pieces_hold(recorded, 2 + round);
        for (auto& [p, size] : recorded) memory.release(p);
        EXPECT_TRUE(memory.rewind());
    }
    // The slabs served again: only pieces of their own were asked for.
    EXPECT_EQ(memory.system_allocations() - calls, 3 * command_own_pieces());
    EXPECT_EQ(memory.held_bytes(), slabs);

    // A piece still out keeps the recording where it is: what comes next goes past it.
    recorded = command_fill_pieces(memory, 7);
    auto* out = recorded.back().first;
    recorded.pop_back();
    for (auto& [p, size] : recorded) memory.release(p);
    EXPECT_FALSE(memory.rewind());
    auto next = command_fill_pieces(memory, 30);
    command_pieces_hold(next, 30);
    for (std::size_t b = 0; b < kCommandPieces.back().size; ++b)
        ASSERT_EQ(out[b], std::byte(int(kCommandPieces.size()) - 1 + 7));
    for (auto& [p, size] : next) memory.release(p);
    memory.release(out);
    EXPECT_TRUE(memory.rewind());
    memory.release(nullptr);
    for (auto& [p, size] : kept) memory.release(p);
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
void command_memory_record(VkCommandBuffer cb, VkBuffer buffer, std::uint32_t rounds = 40) {
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    ASSERT_EQ(vkBeginCommandBuffer(cb, &begin), VK_SUCCESS);
    for (std::uint32_t r = 0; r < rounds; ++r) {
        const std::uint32_t i = r % 40;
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
        // The reset gave back every piece of the recording.
        EXPECT_TRUE(slot.memory->rewind());
        command_memory_record(slot.cb, buffer->buffer);
    }
    EXPECT_EQ(slot.memory->system_allocations(), calls);
    EXPECT_EQ(slot.memory->held_bytes(), recorded);
    // Given back, then let go of with the device's idle pools, the pool and its memory go together.
    d.give_slot(slot);
    EXPECT_GE(gpu.device.release_idle().command_encoders, 1u);

    // A pool that recorded very much is not kept idle with all of it.
    slot = d.take_slot();
    command_memory_record(slot.cb, buffer->buffer, 10000);
    EXPECT_GT(slot.memory->held_bytes(), std::uint64_t{2} << 20);
    d.give_slot(slot);
    EXPECT_EQ(gpu.device.release_idle().command_encoders, 0u);
    EXPECT_EQ(gpu.instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_webgpu::command_memory_test

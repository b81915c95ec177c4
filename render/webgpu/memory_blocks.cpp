/*
 * Hands out ranges of larger raw allocations and takes them back, with a map of free ranges per
 * block. allocate tries the live blocks of the requested type in slot order, then makes a new one;
 * free returns the range, merges it with its neighbours and releases a block once nothing in it is
 * used. The slot number in an Allocation leads free back to its block. One mutex guards blocks and
 * counters, and allocate and free call the raw functions with it held, so those must not call back
 * into the same object.
 */
#include "render/webgpu/memory_blocks.hpp"

#include <algorithm>
#include <bit>

namespace pennon_webgpu {

namespace {
// Right for powers of two only, as the mask clears the low bits: 300 at an alignment of 256
// becomes 555, then 512.
std::uint64_t round_up(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}
}  // namespace

MemoryBlocks::MemoryBlocks(std::uint64_t block_min, std::uint64_t block_max, std::uint64_t granularity,
                           AllocateRaw allocate, FreeRaw free)
    : block_min_(std::max<std::uint64_t>(block_min, 1 << 16)),
      block_max_(std::max(block_max, std::max<std::uint64_t>(block_min, 1 << 16))),
      granularity_(std::max<std::uint64_t>(granularity, 1)),
      allocate_raw_(std::move(allocate)),
      free_raw_(std::move(free)) {}

MemoryBlocks::~MemoryBlocks() {
    for (auto& block : blocks_)
        if (block) free_raw_(block->memory);
}

std::optional<Allocation> MemoryBlocks::allocate(std::uint32_t type, std::uint64_t size, std::uint64_t alignment,
                                                 bool apart) {
    // A range of length zero would share its offset, the key of the free map, with the range
    // behind it.
    if (size == 0) size = 1;
    std::lock_guard guard(lock_);
    if (apart || size > block_max_) {
        auto raw = allocate_raw_(type, size);
        if (!raw) return std::nullopt;
        apart_bytes_ += size;
        allocated_ += size;
        ++apart_count_;
        return Allocation{raw->memory, 0, size, type, UINT32_MAX, raw->mapped};
    }
    alignment = std::max(alignment, granularity_);
    std::uint64_t length = round_up(size, granularity_);
    auto place = [&](std::uint32_t b) -> std::optional<Allocation> {
        Block& block = *blocks_[b];
        for (auto it = block.free.begin(); it != block.free.end(); ++it) {
            std::uint64_t start = round_up(it->first, alignment);
            std::uint64_t end = it->first + it->second;
            if (start + length > end) continue;
            std::uint64_t range_start = it->first;
            block.free.erase(it);
            // The gap skipped for alignment stays free, as does the tail. A free range at 512 of
            // length 4096, asked for 512 bytes at alignment 1024, leaves 512 bytes at 512 and 3072
            // at 1536.
            if (start > range_start) block.free.emplace(range_start, start - range_start);
            if (end > start + length) block.free.emplace(start + length, end - start - length);
            block.used += length;
            allocated_ += length;
            return Allocation{block.memory, start, length, type, b, block.mapped ? block.mapped + start : nullptr};
        }
        return std::nullopt;
    };
    std::uint32_t of_type = 0;
    for (std::uint32_t b = 0; b < blocks_.size(); ++b) {
        if (!blocks_[b] || blocks_[b]->type != type) continue;
        ++of_type;
        if (auto found = place(b)) return found;
    }
    // Each new block of a type doubles the last, from the smallest to the largest size.
    std::uint64_t block_size = block_min_;
    for (std::uint32_t i = 0; i < of_type && block_size < block_max_; ++i) block_size *= 2;
    // Rounding to the granularity can push length past block_max_, so length has the last word.
    block_size = std::max(std::min(block_size, block_max_), length);
    auto raw = allocate_raw_(type, block_size);
    if (!raw) return std::nullopt;
    Block block;
    block.memory = raw->memory;
    block.size = block_size;
    block.type = type;
    block.mapped = raw->mapped;
    block.free.emplace(0, block_size);
    std::uint32_t slot = 0;
    while (slot < blocks_.size() && blocks_[slot]) ++slot;
    // Emptied slots are reused and never erased, since live allocations hold slot numbers.
    if (slot == blocks_.size()) blocks_.emplace_back();
    blocks_[slot] = std::move(block);
    // This finds room: the one free range starts at 0, aligned for any request, and is at least
    // length long.
    return place(slot);
}

void MemoryBlocks::free(const Allocation& allocation) {
    if (!allocation) return;
    std::lock_guard guard(lock_);
    allocated_ -= allocation.size;
    if (allocation.block == UINT32_MAX) {
        apart_bytes_ -= allocation.size;
        --apart_count_;
        free_raw_(allocation.memory);
        return;
    }
    Block& block = *blocks_[allocation.block];
    auto [it, inserted] = block.free.emplace(allocation.offset, allocation.size);
    block.used -= allocation.size;
    // The following range is merged first, so the preceding one then takes in both: with 0-256 and
    // 512-768 free, returning 256-512 leaves one range 0-768.
    if (auto next = std::next(it); next != block.free.end() && it->first + it->second == next->first) {
        it->second += next->second;
        block.free.erase(next);
    }
    if (it != block.free.begin()) {
        auto prev = std::prev(it);
        if (prev->first + prev->second == it->first) {
            prev->second += it->second;
            block.free.erase(it);
        }
    }
    if (block.used == 0) {
        free_raw_(block.memory);
        blocks_[allocation.block].reset();
    }
}

AllocatorReport MemoryBlocks::report() const {
    std::lock_guard guard(lock_);
    AllocatorReport report;
    report.reserved = apart_bytes_;
    report.allocated = allocated_;
    report.blocks = apart_count_;
    for (auto& block : blocks_)
        if (block) {
            report.reserved += block->size;
            ++report.blocks;
        }
    return report;
}

}  // namespace pennon_webgpu

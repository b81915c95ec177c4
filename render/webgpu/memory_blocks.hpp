#pragma once
// Sub-allocation of device memory: blocks of a memory type, grown from the
// smallest block size to the largest, with first-fit ranges that merge again
// when freed. Requests larger than the largest block, and those asked to stand
// apart, get memory of their own. Free of the graphics API: the raw allocation
// and release are given as functions, so the policy is tested on its own.
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace pennon_webgpu {

struct Allocation {
    std::uint64_t memory = 0;  // the raw memory handle
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t block = UINT32_MAX;  // UINT32_MAX: memory of its own
    std::uint8_t* mapped = nullptr;    // at `offset`, when the memory is host visible
    explicit operator bool() const { return memory != 0; }
};

class MemoryBlocks {
public:
    struct Raw {
        std::uint64_t memory = 0;
        std::uint8_t* mapped = nullptr;
    };
    using AllocateRaw = std::function<std::optional<Raw>(std::uint32_t type, std::uint64_t size)>;
    using FreeRaw = std::function<void(std::uint64_t memory)>;

    // Every range starts at a multiple of `granularity` (a power of two), so that
    // buffers and images placed side by side never share a page the API forbids.
    MemoryBlocks(std::uint64_t block_min, std::uint64_t block_max, std::uint64_t granularity, AllocateRaw allocate,
                 FreeRaw free);
    ~MemoryBlocks();
    MemoryBlocks(const MemoryBlocks&) = delete;
    MemoryBlocks& operator=(const MemoryBlocks&) = delete;

    // None when the raw allocation failed. `alignment` is a power of two.
    std::optional<Allocation> allocate(std::uint32_t type, std::uint64_t size, std::uint64_t alignment, bool apart);
    void free(const Allocation& allocation);
    AllocatorReport report() const;

private:
    struct Block {
        std::uint64_t memory = 0;
        std::uint64_t size = 0;
        std::uint32_t type = 0;
        std::uint8_t* mapped = nullptr;
        std::uint64_t used = 0;
        std::map<std::uint64_t, std::uint64_t> free;  // offset -> length
    };
    std::uint64_t block_min_, block_max_, granularity_;
    AllocateRaw allocate_raw_;
    FreeRaw free_raw_;
    mutable std::mutex lock_;
    std::vector<std::optional<Block>> blocks_;
    std::uint64_t apart_bytes_ = 0;
    std::uint64_t allocated_ = 0;
    std::uint32_t apart_count_ = 0;
};

}  // namespace pennon_webgpu

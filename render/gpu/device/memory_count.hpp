#pragma once
// The device's counted GPU memory: bytes per kind, a ceiling, and the bytes
// noted to be let go of once submitted work is done.
#include "render/webgpu/webgpu.hpp"

#include <atomic>
#include <cstdint>
#include <memory>

namespace pennon_render_gpu {

enum class MemoryKind : std::uint8_t { Bitmaps = 0, PooledTextures = 1, Geometry = 2, Buffers = 3, Stage3d = 4 };

struct MemoryCount {
    std::atomic<std::uint64_t> bytes[5] = {};
    std::atomic<std::uint64_t> ceiling{UINT64_MAX};
    std::atomic<std::uint64_t> room{0};
    std::atomic<std::uint64_t> released{0};
    std::atomic<std::uint64_t> freed{0};

    void add(MemoryKind kind, std::uint64_t n) {
        bytes[static_cast<int>(kind)].fetch_add(n, std::memory_order_relaxed);
    }
    void remove(MemoryKind kind, std::uint64_t n) {
        bytes[static_cast<int>(kind)].fetch_sub(n, std::memory_order_relaxed);
    }
    std::uint64_t in_use() const;
    std::uint64_t waiting_to_be_freed() const;
};

class SubmitThread;
// After a submission: when released bytes wait to be freed, a callback for the
// work submitted so far raises `freed` to them (through the submit thread,
// after its queued jobs, when the device has one).
void note_submitted(const std::shared_ptr<MemoryCount>& count, const pennon_webgpu::Queue& queue, SubmitThread* thread);

// A share of the count, given back when dropped.
class CountedMemory {
public:
    CountedMemory() = default;
    CountedMemory(std::shared_ptr<MemoryCount> count, std::uint64_t bytes, MemoryKind kind);
    CountedMemory(CountedMemory&& other) noexcept;
    CountedMemory& operator=(CountedMemory&& other) noexcept;
    ~CountedMemory();
    std::uint64_t bytes() const { return bytes_; }

private:
    std::shared_ptr<MemoryCount> count_;
    std::uint64_t bytes_ = 0;
    MemoryKind kind_ = MemoryKind::Buffers;
};

// A GPU buffer with its size counted as kind 3.
struct CountedBuffer {
    pennon_webgpu::Buffer buffer;
    CountedMemory memory;
};

}  // namespace pennon_render_gpu

#pragma once
// What a GPU self-check hands back: a mapping of its readback buffer, asked
// for and answered later, polled without blocking.
#include "platform/clock.hpp"
#include "render/webgpu/webgpu.hpp"

#include <atomic>
#include <cstdint>
#include <memory>

namespace pennon_render_gpu {

// `state`: 0 while the mapping is pending, 1 once mapped, 2 when it failed.
struct PendingReadback {
    static constexpr std::uint8_t kPending = 0, kMapped = 1, kFailed = 2;
    std::shared_ptr<std::atomic<std::uint8_t>> state;
    pennon_platform::Instant started{};
    std::uint8_t poll() const { return state->load(std::memory_order_acquire); }
};

// A self-check's readback buffer and whether a mapping of it is pending.
struct CheckReadback {
    pennon_webgpu::Buffer buffer;
    std::uint64_t size = 0;
    std::shared_ptr<std::atomic<bool>> mapping = std::make_shared<std::atomic<bool>>(false);
};

// Asks for the whole buffer to be mapped for reading, answered when the device
// is polled; a mapping still pending answers failure at once.
PendingReadback map_check_readback(const CheckReadback& readback, pennon_platform::Instant started);

}  // namespace pennon_render_gpu

#pragma once
// GPU copies let go of on a raster thread: GPU objects are freed only on the
// drawing thread, so the raster and band threads queue them here and the
// drawing thread drains the queue at its next chance.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "platform/clock.hpp"
#include "render/bitmap_handle.hpp"
#include "render/shape_handle.hpp"

namespace pennon_render_software::hybrid::handover {

using GpuHandle = std::variant<pennon_render::BitmapHandle, pennon_render::ShapeHandle>;

// Frees one handed-over handle (drops the last reference on this thread).
void free(GpuHandle handle);

class HandedOver {
public:
    // Any thread.
    void take_over(GpuHandle handle);
    // The drawing thread: frees everything queued here and the CPU side's own
    // queue of bitmap copies, and reports the count at most once a minute.
    // Answers how many were freed. One atomic load when nothing waits.
    std::size_t drain(pennon_platform::Instant now);
    std::uint64_t total() const;
    std::size_t queued() const;

private:
    mutable std::mutex lock_;
    std::vector<GpuHandle> handles_;
    std::optional<pennon_platform::Instant> last_line_;
    std::uint64_t since_line_ = 0;
    std::uint64_t total_ = 0;
    std::atomic<bool> flag_{false};
};

}  // namespace pennon_render_software::hybrid::handover

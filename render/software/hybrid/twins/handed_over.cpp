/*
 * Collects GPU handles under a lock until drain() swaps them out and drops them on its caller's
 * thread. An atomic flag lets drain() skip the lock when there is neither a handle to free nor a
 * count to log.
 */
#include "render/software/hybrid/twins/handed_over.hpp"

#include "base/log.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"

namespace pennon_render_software::hybrid::handover {

namespace {
constexpr std::string_view kHandoverTarget = "pennon_render_software::hybrid";
}

void free(GpuHandle handle) { GpuHandle gone = std::move(handle); }

void HandedOver::take_over(GpuHandle handle) {
    std::lock_guard g(lock_);
    handles_.push_back(std::move(handle));
    ++since_line_;
    ++total_;
    // Set under the lock, so a drain's clearing store can't wipe out the flag of a handle queued
    // after its swap.
    flag_.store(true, std::memory_order_release);
}

std::size_t HandedOver::drain(pennon_platform::Instant now) {
    // Bitmap copies dropped with their bitmap on a raster thread wait in the
    // CPU side's queue; freeing them here runs their copies' release.
    const std::size_t cpu_queued = pennon_render_software::handed_over::free_queued();
    if (!flag_.load(std::memory_order_acquire)) return cpu_queued;
    std::vector<GpuHandle> taken;
    std::optional<std::uint64_t> count;
    std::uint64_t total = 0;
    {
        std::lock_guard g(lock_);
        taken.swap(handles_);
        // The first line is due at once, later ones at least 60 s apart.
        const bool due =
            !last_line_ ? since_line_ != 0
                        : (now >= *last_line_ && now - *last_line_ >= std::chrono::seconds(60) && since_line_ != 0);
        if (due) {
            last_line_ = now;
            count = std::exchange(since_line_, 0);
        }
        total = total_;
        // Stays set while a count is unlogged: 3 handles drained 10 s after a line are reported by
        // a drain at 60 s, even if nothing new is queued.
        flag_.store(since_line_ != 0, std::memory_order_release);
    }
    const std::size_t freed = taken.size();
    // Freed outside the lock, so take_over() never waits for GPU objects to be destroyed.
    for (auto& h : taken) free(std::move(h));
    if (count) {
        PENNON_INFO(kHandoverTarget,
                    "Blind fix KX-219: {} GPU copies of bitmaps or shapes were let go of last by a raster thread and "
                    "freed on the drawing thread instead ({} since the start)",
                    *count, total);
    }
    return freed + cpu_queued;
}

std::uint64_t HandedOver::total() const {
    std::lock_guard g(lock_);
    return total_;
}

std::size_t HandedOver::queued() const {
    std::lock_guard g(lock_);
    return handles_.size();
}

}  // namespace pennon_render_software::hybrid::handover

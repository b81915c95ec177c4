#pragma once
// The memory policy of one hybrid backend as the backend drives it: the
// policy's state, its sheds, its hold on kept strips, the per-frame check and
// the cache bitmaps it made, with the process figures read at each step.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/clock.hpp"
#include "render/bitmap_handle.hpp"
#include "render/software/hybrid/device_change/blank_check.hpp"
#include "render/software/hybrid/device_change/pending_hang.hpp"
#include "render/software/hybrid/memory/cache_list.hpp"
#include "render/software/hybrid/memory/os_memory_check.hpp"
#include "render/software/hybrid/memory/sheds.hpp"
#include "render/software/hybrid/memory/strip_hold.hpp"
#include "render/software/hybrid/memory/system_memory.hpp"

namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_render_software::hybrid {

class BackendMemory {
public:
    // Installs the memory admission's shed hook and the refusal ledger, and
    // applies the hold on kept strips.
    BackendMemory(bool memory_is_ram, std::optional<std::uint64_t> machine_memory, SystemReaders readers);
    BackendMemory(const BackendMemory&) = delete;
    BackendMemory& operator=(const BackendMemory&) = delete;

    // The process figures, with the machine's memory-status level standing in
    // for physical shortness where the ceiling's figure doesn't say so.
    MemoryFigures figures(pennon_platform::Instant now);
    // The machine's memory-status level read again on another thread.
    void read_system_elsewhere(SystemMemory::Post post) { system_.read_elsewhere(std::move(post)); }

    // What the frame path needs of the side beside the policy's own state.
    struct Frame {
        pennon_platform::Instant now;
        std::optional<std::string> raster_off;
        bool frames_on_cpu = true;
        bool side_exists = false;
        std::uint32_t width = 1, height = 1;
        bool self_check_running = false;
        // The window's device, when there is one.
        bool device_lost = false;
        bool refused_lately = false;
        std::uint32_t memory_refusals = 0;
        std::optional<pennon_platform::Instant> ran_out_at;
        std::function<std::optional<pennon_render_gpu::MemoryReport>()> device_report;
        std::uint64_t our_gpu_count = 0;
        std::function<bool()> picture_fits;  // the GPU admission takes the side's picture
        // The GPU side let go of with a reason; answers whether a side is left.
        std::function<bool(std::string_view)> release_gpu_now;
        // The router's side of the policy (memory/router_hooks).
        bool shed_lately = false;
        bool moved_for_memory_lately = false;
        // The kept GPU side (KX-135) is trimmed rather than let go.
        bool keep_gpu_side = false;
        std::function<void(std::string_view, bool)> trim_kept_gpu;
        // The GPU side's spare memory goes, and what it didn't draw in this
        // frame and the one before: (textures, shapes). Absent without a side
        // or with its device lost.
        std::function<void()> release_gpu_spare;
        std::function<std::pair<std::size_t, std::size_t>()> shed_gpu_unused;
        std::function<void(pennon_platform::Instant, bool)> note_shed;
        std::function<bool(bool, bool)> set_router_memory;
        std::function<void()> tell_return;
    };
    std::optional<std::string> gpu_ok_for(const Frame& frame, bool gpu_only_lately);
    // Before drawing: the per-frame memory check.
    void check_os_memory(const Frame& frame);
    // After the frame: the sheds. A GPU frame drained the hand-over queue at
    // its start and leaves what its kept list handed over since to the next.
    enum class Drain { AtEnd, AtNextStart };
    void after_frame(const Frame& frame, Drain drain = Drain::AtEnd);
    // A frame the player skipped: the check and its shed.
    void skipped_frame(const Frame& frame);
    // A room join starts.
    void join_starts(const Frame& frame, bool join_open);
    // After a call that may make or drop the GPU side: our GPU count goes to
    // the ceiling and the process count of GPU sides follows.
    void count_side(std::uint64_t our_gpu_count, bool exists);
    // A GPU side was made: the process saw one, and on RAM with the driver's
    // part learned and none learned lately its first try starts.
    void side_made(pennon_platform::Instant now);
    // A cache bitmap made through the backend.
    void note_cache(const pennon_render::BitmapHandle& handle);
    // Caches made while frames stayed on the CPU that the GPU can't hold are
    // drawn again; nothing while frames must stay on the CPU.
    std::size_t lose_caches_past_gpu_limit(bool raster_off, std::uint32_t limit);

    // The window's device set was replaced: what was learned of the old one
    // goes, a pending hang is judged, the self-check starts over and caches
    // past the new device's limit are lost. The device rules are the caller's.
    void device_changed(pennon_render_gpu::Descriptors& device, bool backend_changed,
                        std::optional<std::string>& raster_off);
    // While frames are on the CPU: a new out-of-memory time of the device.
    void see_gpu_out_of_memory(std::optional<pennon_platform::Instant> ran_out_at, std::uint32_t memory_refusals,
                               pennon_platform::Instant frame_started);

    std::optional<PendingHang>& pending_hang() { return pending_hang_; }
    std::optional<::pennon_render_software::self_check::Check>& self_check() { return self_check_; }
    HangNotes& hang_notes() { return hang_notes_; }
    // The GPU side is let go of with that GPU count: the driver's own part is
    // learned from the moment (driver_part/let_go_learning.cpp).
    void learn_at_let_go(std::uint64_t ours, pennon_platform::Instant now);

    MemoryPolicy& policy() { return policy_; }
    OsMemoryCheck& os() { return os_; }
    StripHold& strips() { return strips_; }
    const CacheList& caches() const { return caches_; }

private:
    OsReach os_reach(const Frame& frame);

    MemoryPolicy policy_;
    Sheds sheds_;
    StripHold strips_;
    OsMemoryCheck os_;
    CacheList caches_;
    SystemMemory system_;
    bool side_left_ = false;
    std::optional<PendingHang> pending_hang_;
    std::optional<::pennon_render_software::self_check::Check> self_check_;
    HangNotes hang_notes_;
    std::optional<pennon_platform::Instant> ran_out_seen_;
};

}  // namespace pennon_render_software::hybrid

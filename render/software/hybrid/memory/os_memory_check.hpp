#pragma once
// The per-frame memory check: publishes the renderer's GPU memory, feeds the
// driver learning and the first try, follows the ceiling's level, the refusal
// window and memory rising fast near the ceiling (the backstop), and works out
// the combined level from the system's GPU budget and the ceiling's level.
// After the frame, shed_for_os_memory lets go of what the last two frames
// didn't draw and says what happened.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/clock.hpp"
#include "render/gpu/device/budget_check.hpp"
#include "render/software/hybrid/memory/gpu_refusal.hpp"
#include "render/software/hybrid/memory/sheds.hpp"
#include "render/software/hybrid/memory/strip_hold.hpp"

namespace pennon_render_software::hybrid {

// The backend's parts the check reaches, each optional.
struct OsReach {
    pennon_platform::Instant now;
    bool side_exists = false;
    bool keep_gpu_side = false;
    bool frames_on_cpu = true;
    bool raster_off = false;
    bool join_open = false;
    bool budget_checks = true;
    std::optional<std::uint64_t> budget_override;
    // The window device's memory report (none: the device gives none).
    std::function<std::optional<pennon_render_gpu::MemoryReport>()> device_report;
    std::function<void(pennon_platform::Instant, bool)> note_shed;
    // The router's memory-tight flag and its level-tight mark; answers
    // whether the memory-tight flag changed.
    std::function<bool(bool, bool)> set_router_memory;
    std::function<void()> tell_return;
    // The GPU side's spare memory goes (step 14).
    std::function<void()> release_spare;
    // The kept GPU side's trim and the side's release, each with a reason.
    std::function<void(std::string_view, bool)> trim_kept_gpu;
    std::function<void(std::string_view)> release_gpu_now;
    // The GPU side lets go of what the last two frames didn't draw: (textures, shapes).
    std::function<std::pair<std::size_t, std::size_t>()> shed_unused;
    // Our GPU count again (after a release).
    std::function<std::uint64_t()> our_gpu_count;
    std::function<bool()> side_exists_now;
    // The file-backed figure when the ceiling hasn't read it (the stand-in reader).
    std::function<std::optional<std::uint64_t>()> file_backed;
};

struct PendingBudgetShed {
    std::uint64_t in_use = 0;
    std::uint64_t budget = 0;
    OsMemory level = OsMemory::Fine;
    bool release_spare = false;
    std::uint8_t kind = 2;  // 0 level unchanged, 1 level changed, 2 nothing pending
};

class OsMemoryCheck {
public:
    // Takes back this backend's count of a GPU side.
    ~OsMemoryCheck();

    void check_os_memory(MemoryPolicy& policy, StripHold& strips, const MemoryFigures& f, const OsReach& reach);
    void shed_for_os_memory(const MemoryFigures& f, const OsReach& reach);

    // Whether a shed may run now inside the refusal window.
    bool refusal_shed_runs(const MemoryFigures& f, bool has_figure, std::uint64_t figure, bool worsened);

    // Brings the process count of GPU sides in step with whether one exists.
    void count_side(bool exists);
    // A device change: the old device's levels go.
    void reset_levels();

    OsMemory os_memory() const { return os_memory_; }
    bool full_from_ceiling() const { return full_from_ceiling_; }
    std::optional<std::uint64_t> measured_percent() const { return measured_percent_; }
    bool counted_gpu_side() const { return counted_gpu_side_; }
    const PendingBudgetShed& pending() const { return pending_; }

private:
    OsMemory os_memory_ = OsMemory::Fine;
    OsMemory budget_level_ = OsMemory::Fine;
    OsMemory ceiling_level_ = OsMemory::Fine;
    bool full_from_ceiling_ = false;
    std::optional<pennon_platform::Instant> full_since_;
    std::optional<pennon_platform::Instant> budget_weighed_at_;
    PendingBudgetShed pending_;
    bool kept_side_said_ = false;
    std::uint8_t level_seen_ = 0;
    bool short_seen_ = false;
    bool rising_seen_ = false;
    bool refusing_seen_ = false;
    bool backstop_quiet_ = false;
    std::optional<pennon_platform::Instant> backstop_start_;
    std::uint64_t backstop_figure_ = 0;
    std::optional<pennon_platform::Instant> backstop_said_at_;
    std::uint32_t admission_sheds_seen_ = 0;
    std::optional<std::uint32_t> refusal_entry_seen_;
    std::optional<std::pair<std::uint32_t, std::uint64_t>> shed_run_;
    std::optional<std::uint32_t> shed_run_said_;
    std::optional<std::uint64_t> measured_percent_;
    bool counted_gpu_side_ = false;
};

}  // namespace pennon_render_software::hybrid

#pragma once
// Garbage-collection pacing: the one place where a player pays its arena's
// allocation debt. Each step gives collection a time budget per frame (2 ms,
// 6 ms during a scene-change boost) in 17 ms windows, gives a cycle open for
// more than 300 frames slices of that budget until it ends (past the memory
// ceiling, one open for kCycleFramesPastCeiling frames is finished at once),
// pays the whole debt when memory is tight, runs full collections at the
// memory wall (backing off to 60 s while they free little) and on low memory,
// starts cycles early after bursts of orphaned clips, and keeps the figures of
// the self-report.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/frame/scene_watch.hpp"
#include "gc/core.hpp"
#include "platform/clock.hpp"

namespace pennon_core {

// Frames a cycle may stay open while memory is past the ceiling.
inline constexpr std::uint32_t kCycleFramesPastCeiling = 30;

// The arena as the pacer drives it (see gc_paced_arena.hpp for Arena<Root>).
class PacedArena {
public:
    virtual ~PacedArena() = default;
    virtual pennon_gc::CollectionPhase phase() const = 0;
    virtual double debt() const = 0;
    virtual std::size_t live_objects() const = 0;
    virtual std::uint64_t cycles_finished() const = 0;
    virtual void add_artificial_debt(double amount) = 0;
    virtual void sub_artificial_debt(double amount) = 0;
    // Collection work until the debt is paid or the stopping point.
    virtual void pay_debt(pennon_gc::StopAt stop) = 0;
    // The finalisation window with the root's weak structures settled, in
    // Marked only: true when everything is settled, false when marking resumes.
    virtual bool settle() = 0;
    virtual void begin_sweep() = 0;
    // A full collection with settling.
    virtual void collect_all() = 0;
};

// The process-wide readings a step takes once.
struct ProcessReadings {
    std::uint32_t alloc_failures = 0;  // the process allocator's failure count
    bool past_refusing = false;        // past a moving ceiling while caches are refused
    std::uint64_t limit = 0;           // the memory ceiling; 0 = none
    std::uint64_t used = 0;
    std::uint64_t unseen = 0;
    bool gpu_in_used = false;

    static ProcessReadings current() noexcept;
};

// What a step asks of the player.
class PacerServices {
public:
    virtual ~PacerServices() = default;
    // The entry bookkeeping every update shares (root frame, audio frame rate).
    virtual void bookkeeping() {}
    // The host's low-memory request, read and cleared.
    virtual bool take_full_collection_request() { return false; }
    virtual std::size_t orphan_count() = 0;
    virtual std::uint32_t loads_in_flight() { return 0; }
    // The renderer's answers (the null renderer's: both true).
    virtual bool memory_is_tight() { return true; }
    virtual bool memory_is_short() { return true; }
    // Counts and publishes the memory owners; the live collector objects.
    virtual std::uint64_t count_owners() = 0;
    // Hands the sounds released while settling to the audio backend.
    virtual void release_sounds() {}
};

// The median of frame times: 0 for none, the upper middle for an even count.
float median(std::vector<float> values);

class GcPacer {
public:
    using Instant = pennon_platform::Instant;
    using Duration = pennon_platform::Duration;

    // One pacing step (Player::collect_garbage).
    void step(PacedArena& arena, PacerServices& services, const ProcessReadings& readings);

    // The long-pass log of one pass.
    void note_pass(std::string_view label, pennon_gc::CollectionPhase before, pennon_gc::CollectionPhase after,
                   Duration took, double debt, std::size_t objects);

    std::optional<std::size_t> orphan_base;
    std::optional<CeilingRoom> room;
    SceneWatch scene;
    std::optional<Instant> window_start;
    Duration window_spent{0};
    Duration total_time{0};
    Duration longest_pass{0};
    std::optional<Instant> long_pass_said_at;
    std::uint32_t long_passes_unsaid = 0;
    std::uint32_t early_cycles = 0;
    // Frames the open cycle has run through; past the bound it gets slices.
    std::uint32_t cycle_frames = 0;
    bool cycle_running = false;
    bool cycle_finished = false;
    bool early_cycle = false;
    bool frame_ran = false;
    bool short_of_memory = false;
    Duration wall_interval{0};
    std::optional<Instant> wall_at;
    std::optional<Instant> wall_said_at;
    std::uint32_t wall_fails_seen = 0;
    std::uint32_t wall_unsaid = 0;
    bool wall_now = false;

    // Frame timing and the self-report period (kept by the render timing).
    std::optional<Instant> second_start;
    Duration frame_work{0};
    Duration render_time{0};
    std::uint32_t second_frames = 0;
    std::uint32_t slow_seconds = 0;
    std::vector<float> frame_samples;
    std::optional<Instant> report_start;
    std::uint32_t report_frames = 0;

private:
    void collect_at_wall(PacedArena& arena, PacerServices& services, const ProcessReadings& readings);
    void full_collection(PacedArena& arena, std::string_view label);
    void debt_step(PacedArena& arena, bool stop_once_sweeping);
    void chunk(PacedArena& arena, std::string_view label, const std::function<bool()>& tight);
    void note_arena_pass(PacedArena& arena, std::string_view label, pennon_gc::CollectionPhase before,
                         std::uint64_t cycles_before, Duration took);
};

}  // namespace pennon_core

#pragma once
// The scene-change watch of the collection pacer: many clips leaving the stage
// at once start a scene episode; the collector's boost is held back while the
// new scene loads, then runs for 4 s, and the old scene is reported collected.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "platform/clock.hpp"

namespace pennon_core {

// Room under the memory ceiling and the ceiling itself, bytes.
struct CeilingRoom {
    std::uint64_t room = 0;
    std::uint64_t limit = 0;
};

// Hold decisions: follow the RAM class, hold on, hold off.
enum : std::uint8_t { kHoldFollowRam = 0, kHoldOn = 1, kHoldOff = 2, kHoldUndecided = 255 };

class SceneWatch {
public:
    using Instant = pennon_platform::Instant;
    using Duration = pennon_platform::Duration;

    // Detection at a step after a frame ran: true when a scene change was found.
    bool look(Instant now, std::size_t orphans, bool arena_was_sleeping);
    // This step's hold decision (kHoldFollowRam without an open episode).
    std::uint8_t hold(const std::optional<CeilingRoom>& room, bool short_of_memory);
    // Starts the boost when the new scene's loads have settled. `tight` asks the
    // renderer whether memory is tight (only when the decision follows the RAM class).
    void maybe_start_boost(Instant now, std::uint32_t loads_in_flight, std::uint8_t decision,
                           const std::optional<CeilingRoom>& room, const std::function<bool()>& tight);
    bool boosting(Instant now) const noexcept;
    // A collection cycle ended: counts down to the old scene's report.
    void cycle_ended(Instant now) noexcept;
    // The end of a pacing step: closes an idle episode, writes the old scene's
    // report and asks for the give-backs. `tight` is the renderer's answer.
    void step_end(Instant now, std::uint32_t loads_in_flight, bool cycle_running, const std::function<bool()>& tight);

    bool episode_open() const noexcept { return scene_at.has_value(); }

    std::deque<std::pair<Instant, std::size_t>> orphan_samples;
    std::optional<Instant> scene_at;
    std::optional<Instant> settled_at;
    std::optional<Instant> quiet_since;
    std::optional<Instant> idle_since;
    bool hold_said = false;
    std::uint8_t hold_decision = kHoldUndecided;
    std::uint8_t boost_starts_left = 0;
    std::uint8_t cycles_to_report = 0;
    std::optional<std::pair<std::uint32_t, Duration>> collected;
    std::uint32_t scene_changes = 0;
};

}  // namespace pennon_core

#pragma once
// Room joins: whether one is under way and its phase, the slots of removed
// objects kept through it or parked until a later picture, and the idle-cache
// samples that turn the renderer's idle age into a render number.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "core/display/bitmap_cache.hpp"
#include "platform/clock.hpp"

namespace pennon_render_display {

using pennon_platform::Duration;
using pennon_platform::Instant;

class RoomJoin {
public:
    // A join starts: kind 1 when the renderer let go of every cache the picture didn't draw.
    void start(Instant now, std::uint8_t kind);
    // After each hand-over, with the loads in flight.
    void after_hand_over(Instant now, std::uint32_t loads);
    // 0: none; 1 or 2 during one (kind + 1).
    std::uint8_t phase() const { return phase_; }

private:
    std::optional<Instant> started_, quiet_since_;
    std::uint8_t kind_ = 0;
    std::uint8_t phase_ = 0;
};

class RemovedCaches {
public:
    using Keeps = std::function<bool(const pennon_render::BitmapHandle&)>;
    // Slots of removed objects: kept through a join when the renderer keeps
    // their textures, else parked; after a join, at most `allowance` bytes a
    // call move on from the held queue.
    void take(std::vector<pennon_display::CacheSlotRef> slots, bool joining, const Keeps& keeps,
              std::uint64_t allowance, std::uint64_t renders);
    // Lets go of the parked slots; textures nothing else holds go to `retire`.
    void drop_parked(const std::function<void(const pennon_render::BitmapHandle&)>& retire);
    std::uint64_t parked_at() const { return parked_at_; }
    std::size_t parked() const { return parked_.size(); }
    std::size_t held() const { return held_.size(); }

private:
    std::vector<pennon_display::CacheSlotRef> parked_;
    std::deque<pennon_display::CacheSlotRef> held_;
    std::uint64_t parked_at_ = 0;
};

class IdleCaches {
public:
    // A sample a second at most, covering about the last ten seconds; the
    // render number from which caches count as idle for `age`, none yet.
    std::optional<std::uint32_t> idle_since(Instant now, std::uint32_t render_number, Duration age);
    // After a release of `bytes`: the info line at most every 30 seconds.
    void note_released(std::uint64_t bytes, Duration age, Instant now);
    std::size_t samples() const { return samples_.size(); }

private:
    std::deque<std::pair<Instant, std::uint32_t>> samples_;
    std::optional<Instant> last_line_;
    std::uint64_t bytes_ = 0;
    std::uint32_t times_ = 0;
};

}  // namespace pennon_render_display

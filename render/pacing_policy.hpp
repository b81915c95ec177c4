#pragma once
// What the frame loop tells a renderer about the pictures to come and asks it
// before and after a frame: rates, resizes, loads, scene changes, dropped and
// skipped frames.
#include <cstdint>
#include <optional>

#include "render/command_list.hpp"
#include "render/duration.hpp"

namespace pennon_render {

class PacingPolicy {
public:
    virtual ~PacingPolicy() = default;

    // A live window resize is in progress (true) or over (false).
    virtual void set_resizing(bool) {}
    // The movie's frame rate, frames per second.
    virtual void set_frame_rate(double) {}
    // The time between display refreshes, none when unknown.
    virtual void set_refresh_interval(std::optional<Duration>) {}
    // The next picture is interpolated between two movie frames.
    virtual void set_in_between_frame(bool) {}
    // Frames leave time for pictures between movie frames.
    virtual bool frames_leave_room() const { return false; }
    // Running total of the time spent waiting for the display.
    virtual Duration display_wait() const { return Duration::zero(); }
    // Loads in progress, as the player counts them.
    virtual void set_loads_in_flight(std::uint32_t) {}
    // Once per scene change, before that frame is submitted; true asks the player
    // to let go of the bitmap caches the frame didn't draw.
    virtual bool note_scene_change() { return false; }
    // A frame was dropped since the last call (clears the flag).
    virtual bool take_dropped_frame() { return false; }
    // Running count of texture changes; 0 when not counted (frames are then never skipped).
    virtual std::uint64_t texture_changes() const { return 0; }
    // `commands` would draw exactly the last frame's picture.
    virtual bool draws_same_as_last(const CommandList&) const { return false; }
    // A frame was skipped instead of submitted.
    virtual void note_skipped_frame() {}
};

}  // namespace pennon_render

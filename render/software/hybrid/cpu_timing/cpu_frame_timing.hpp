#pragma once
// The timing of each frame the CPU renderer finished: its time taken apart
// (rasterizing, main thread, extra), fed to the frame room, shown to the
// draw-scale governor and filed into the router's CPU records, with the check
// of the CPU's first frames after frames came back from the GPU (KX-198) and
// the found-slower rule while memory is tight.
#include <functional>
#include <optional>

#include "memory/memory_owners.hpp"
#include "platform/clock.hpp"
#include "render/software/hybrid/router/router.hpp"

namespace pennon_render_software::hybrid {

// What the renderer asks around the router.
struct CpuTimingCalls {
    // The GPU may draw now (its memory policy gives no reason), asked with
    // whether content only the GPU draws was seen in the last 30 s.
    std::function<bool(bool gpu_only_recent)> gpu_ok;
    // The draw-scale governor: now, whether the GPU side is refused, the frame's ms.
    std::function<void(pennon_platform::Instant now, bool refused, float ms)> govern;
};

class CpuFrameTiming {
public:
    // Frame submission and the showing path leave their parts of the frame's
    // time here (ms); they are taken at the next note.
    void add_main_ms(float ms) { main_ms_ += ms; }
    void add_extra_ms(float ms) { extra_ms_ += ms; }
    // `show_drawn`'s share: a is its show time, b nothing (kept for the room time).
    void add_show_ms(float a, float b = 0.0f) {
        show_a_ += a;
        show_b_ += b;
    }
    // The frame room starts over at the next note.
    void reset_room() { room_reset_ = true; }
    const pennon_memory::frame_room::FrameRoom& room() const { return room_; }
    // A frame's time into the frame room, from the side that drew it (the
    // room starts over first when it was marked to).
    void note_room(const Router& router, float room_time, Side side);
    // The side the room's last answer was taken on.
    std::optional<Side> room_side() const { return room_side_; }

    // A CPU frame finished with that rasterizing time (none: none finished).
    // Gives the frame's time when one was timed.
    std::optional<float> note(Router& router, std::optional<float> raster_ms, bool raster_thread,
                              const CpuTimingCalls& calls);

private:
    pennon_memory::frame_room::FrameRoom room_;
    bool room_reset_ = false;
    std::optional<Side> room_side_;
    float main_ms_ = 0.0f;
    float extra_ms_ = 0.0f;
    float show_a_ = 0.0f;
    float show_b_ = 0.0f;
};

// The frame's time: rasterizing overlaps the main thread on the raster
// thread, and adds to it without.
float cpu_frame_ms(float raster_ms, float main_ms, float extra_ms, bool raster_thread);

}  // namespace pennon_render_software::hybrid

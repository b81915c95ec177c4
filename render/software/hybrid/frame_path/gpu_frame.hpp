#pragma once
// The GPU frames not yet timed: each frame handed to the GPU waits in the
// side's queue until its completion callback has stored when the GPU finished
// it; a later GPU frame harvests the queue and turns the finished ones into
// figures for the router.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid {

struct GpuFrame {
    std::uint32_t kind = 0;  // 0 queued at its own submit, 1 carried over from a harvest
    float carried_ms = 0.0f;
    pennon_platform::Instant submitted{};
    // Nanoseconds from `submitted` to the GPU's completion; 0 while in flight.
    std::shared_ptr<std::atomic<std::uint64_t>> done = std::make_shared<std::atomic<std::uint64_t>>(0);
    float main_ms = 0.0f;
    bool left_out = false;
    bool getting_ready = false;
    bool in_load_stretch = false;
    bool in_between = false;
};

// What the completion callback stores: nanoseconds since `submitted`, at
// least 1 (1 when the clock went backwards).
std::uint64_t done_ns(pennon_platform::Instant submitted, pennon_platform::Instant completed);

// A GPU frame closed by a harvest.
struct TimedFrame {
    pennon_platform::Instant submitted{};
    float figure_ms = 0.0f;
    bool left_out = false;
    bool getting_ready = false;
    bool in_load_stretch = false;
    bool in_between = false;
    bool main_over_3s = false;
};

// A wait of the main thread on the GPU.
using Wait = std::pair<pennon_platform::Instant, pennon_platform::Instant>;

// Takes the queue: a finished frame's figure is the largest of its main-thread
// time, its carried time and the time from its submission to the latest start
// of a wait that ended before its completion; of the frames still in flight all
// but the newest are closed with their time in flight, the newest stays queued
// as a carried frame.
std::vector<TimedFrame> harvest(std::deque<GpuFrame>& frames, pennon_platform::Instant now,
                                std::span<const Wait> waits);

// The main thread's recent waits on the GPU, from the device's record.
std::vector<Wait> recent_waits();

}  // namespace pennon_render_software::hybrid

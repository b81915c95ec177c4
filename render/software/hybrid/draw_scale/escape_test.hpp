#pragma once
// Whether moving the frames to the other side is no option now, from the
// router's answers: the governor lowers the draw scale only then (or after
// the GPU has been slow for 9 s).
#include <cstdint>
#include <optional>

#include "render/software/hybrid/hybrid_switches.hpp"

namespace pennon_render_software::hybrid {

// The router's figures and answers the test reads, taken for one frame.
struct EscapeFacts {
    Side side = Side::Cpu;
    bool route_pinned = false;
    std::uint32_t credits = 0;  // topped up by one per minute since the last top-up
    float budget_ms = 0.0f;
    // Frames on the GPU.
    bool gpu_only_recent = false;  // content only the GPU draws seen less than 30 s ago
    bool hopeless_try_open = false;
    std::optional<float> gpu_figure;
    std::optional<float> cpu_for_gpu_frames;  // the CPU's expectation for the GPU's frames
    std::optional<float> cpu_figure;
    bool fit_streak = false;
    std::uint32_t window_frames = 0;   // frames of the current counting window
    std::uint32_t window_fitting = 0;  // of them, frames that fit
    bool cpu_left_alike = false;
    // Frames on the CPU.
    bool gpu_can_take = false;
    bool one_try_pending = false;
    bool try_waits = false;  // the run's first frame < 20 s old, or loads seen < 60 s ago
    bool return_pending = false;
    bool gpu_slower = false;  // the router's verdict, asked now
};

bool no_escape(const EscapeFacts& facts);

}  // namespace pennon_render_software::hybrid

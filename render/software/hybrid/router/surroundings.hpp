#pragma once
// What the router is told of its surroundings by frame submission and the
// renderer's operations: loads, the frame clock, the viewport, the display and
// figures of the GPU side it owns nothing of.
#include <cstdint>
#include <optional>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid {

struct Surroundings {
    // The frame clock (frame submission keeps it).
    std::optional<pennon_platform::Instant> first_frame;
    std::optional<pennon_platform::Instant> previous_frame;
    pennon_platform::Duration left_out{0};  // allowance for frames drawn during loads, at most 5 s
    std::uint64_t cpu_frames = 0;
    // Loads in flight and since when.
    std::uint64_t loads_in_flight = 0;
    std::optional<pennon_platform::Instant> loads_began;
    // Runs from a stretch cut short for its allowance until no loads are left.
    std::optional<pennon_platform::Instant> loads_clock;
    bool said_loads_long = false;
    bool said_loads_slower = false;
    // The drawn frame and the CPU renderer.
    std::uint64_t viewport_pixels = 1;
    std::uint64_t raster_threads = 1;
    // The display (frame-rate and refresh operations).
    std::optional<float> refresh_ms;
    std::optional<pennon_platform::Instant> in_between_at;
    // The cache bitmaps the GPU side holds: pixels and bytes.
    std::uint64_t cache_pixels = 0;
    std::uint64_t cache_bytes = 0;
    // The GPU renderer's process-wide counters, read at each GPU frame.
    std::uint64_t render_passes = 0;
    std::uint64_t layers = 0;
    std::uint64_t msaa_resolves = 0;
    // Memory is tight by the system's GPU budget alone (the memory policy).
    bool tight_by_gpu_budget_only = false;
    // With memory tight, the GPU's figure over 5 or more frames exceeded twice
    // the budget (frame submission marks it).
    bool gpu_hopeless = false;
};

}  // namespace pennon_render_software::hybrid

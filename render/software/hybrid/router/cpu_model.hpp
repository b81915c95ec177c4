#pragma once
// What the CPU would take for a frame: a least-squares fit of its measured
// frame times over four work features, refitted on every call.
#include <cstdint>
#include <optional>
#include <span>

#include "render/software/backend/software_backend.hpp"

namespace pennon_render_software::hybrid {

// A CPU frame the model learns from: its five work figures and its ms.
struct CpuSample {
    std::uint64_t damage = 0;
    std::uint64_t boxes = 0;
    std::uint64_t bitmaps = 0;
    std::uint64_t caches = 0;
    std::uint64_t filters = 0;
    double ms = 0;

    static CpuSample of(const Estimate& e, double ms) {
        return {e.damage, e.boxes, e.bitmaps, e.caches, e.filters, ms};
    }
    Estimate estimate() const { return {damage, boxes, bitmaps, caches, filters}; }
};

// The CPU's ms for the estimate; 0 with neither damage nor caches, none with
// fewer than 5 samples.
std::optional<float> predict(std::span<const CpuSample> samples, const Estimate& estimate);

}  // namespace pennon_render_software::hybrid

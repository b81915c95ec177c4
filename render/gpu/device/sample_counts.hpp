#pragma once
// Stage quality into a multisample count on a device: the wanted count, the
// process-wide and per-vendor caps, the fit to what the adapter offers, and
// the one-time choice of High quality's 4x or 8x from memory and screen.
#include "render/gpu/device/budget_check.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pennon_render {
enum class StageQuality : std::uint8_t;
}

namespace pennon_render_gpu {

// What the front end said of the machine.
struct FrontendRecord {
    std::optional<std::uint64_t> system_memory;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> screen;
};

namespace sample_counts {

// The count a quality asks for, before caps and the adapter.
std::uint32_t wanted(pennon_render::StageQuality quality, bool softer_edges, bool medium_keeps,
                     std::uint32_t high_count);
// PENNON_MSAA: an unsigned decimal with an optional "+", nothing else.
std::optional<std::uint32_t> parse_cap(std::optional<std::string_view> value);
// The cap, or Intel's 4x without one; `intel_capped` tells when Intel's cap applied.
std::uint32_t capped(std::uint32_t wanted, std::optional<std::uint32_t> cap, bool intel, bool* intel_capped);
// The largest power of two from `count` down that both masks offer (each count its own bit); at least 1.
std::uint32_t fit(std::uint32_t count, std::uint32_t color_counts, std::uint32_t stencil_counts);

struct HighChoice {
    std::uint32_t count = 4;
    std::optional<std::uint64_t> budget;  // the GPU budget found on the way
    std::string line;                     // the info line that says why
};
HighChoice decide_high(std::optional<std::string_view> rule_against_8x, const FrontendRecord& record,
                       pennon_webgpu::DeviceType type, const std::optional<MemoryReport>& report);

}  // namespace sample_counts
}  // namespace pennon_render_gpu

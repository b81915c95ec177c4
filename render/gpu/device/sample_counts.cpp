/*
 * Works out how many samples per pixel a stage is drawn with. decide_high settles on 4 or 8 from
 * the GPU rule, memory and screen; wanted turns a quality into a count, using such a number as its
 * high_count; capped lowers that to a limit, and fit halves it until both adapter masks offer it.
 * The functions share no state, so each result reaches the next through the caller.
 */
#include "render/gpu/device/sample_counts.hpp"

#include "render/backend.hpp"
#include "render/gpu/device/rule_text.hpp"

#include <fmt/format.h>
#include <algorithm>

namespace pennon_render_gpu::sample_counts {

using pennon_render::StageQuality;

std::uint32_t wanted(StageQuality quality, bool softer_edges, bool medium_keeps, std::uint32_t high_count) {
    switch (quality) {
        case StageQuality::Low: return 1;
        case StageQuality::Medium: return softer_edges && !medium_keeps ? 2 : 4;
        case StageQuality::High:
        case StageQuality::Best: return softer_edges ? std::min<std::uint32_t>(high_count, 4) : high_count;
        case StageQuality::High8x8:
        case StageQuality::High8x8Linear: return 8;
        case StageQuality::High16x16:
        case StageQuality::High16x16Linear: return 16;
    }
    return 1;
}

std::optional<std::uint32_t> parse_cap(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    return rule_text::whole_number(*value);
}

std::uint32_t capped(std::uint32_t want, std::optional<std::uint32_t> cap, bool intel, bool* intel_capped) {
    if (intel_capped) *intel_capped = false;
    // An explicit cap outranks Intel's limit and can only lower the count: with 8 wanted, a cap of
    // 2 gives 2, 16 leaves 8, and 0 is read as 1.
    if (cap) return std::max<std::uint32_t>(std::min(std::max<std::uint32_t>(*cap, 1), want), 1);
    if (intel && want > 4) {
        if (intel_capped) *intel_capped = true;
        return 4;
    }
    return std::max<std::uint32_t>(want, 1);
}

std::uint32_t fit(std::uint32_t count, std::uint32_t color_counts, std::uint32_t stencil_counts) {
    // With 8 wanted, color bits 1, 4 and 8 and stencil bits 1 and 4, the 8 fails on stencil and
    // halving gives 4.
    for (; count > 1; count /= 2) {
        const bool power_of_two = (count & (count - 1)) == 0;
        if (power_of_two && count <= 16 && (color_counts & count) && (stencil_counts & count)) return count;
    }
    return 1;
}

HighChoice decide_high(std::optional<std::string_view> rule_against_8x, const FrontendRecord& record,
                       pennon_webgpu::DeviceType type, const std::optional<MemoryReport>& report) {
    HighChoice choice;
    auto four = [&](std::string reason) {
        choice.count = 4;
        choice.line = fmt::format("High quality multisamples 4x, not 8x: {}", reason);
        return choice;
    };
    if (rule_against_8x) {
        choice.line = fmt::format("High quality multisamples 4x, not 8x, on {}", *rule_against_8x);
        return choice;
    }
    // The budget is recorded before the checks below, so a 4x answer can still carry it; a GPU
    // rule returns earlier and leaves it empty.
    std::string_view budget_name;
    auto system_share = [&] {
        if (record.system_memory) {
            choice.budget = *record.system_memory / 4;
            budget_name = "the GPU's share of the system's memory";
        }
    };
    if (type == pennon_webgpu::DeviceType::IntegratedGpu) {
        system_share();
    } else if (type == pennon_webgpu::DeviceType::DiscreteGpu && report) {
        if (report->unified) {
            system_share();
        } else {
            choice.budget = report->budget;
            budget_name = "the GPU's own budget";
        }
    }
    if (!record.system_memory) return four("the system's memory is unknown");
    if (*record.system_memory < std::uint64_t{9} << 29)
        return four(fmt::format("memory is tight ({} MB, under 4.5 GB)", *record.system_memory >> 20));
    if (!record.screen) return four("the screen's size is unknown");
    if (!choice.budget) return four("the GPU's memory budget is unknown");
    const auto [w, h] = *record.screen;
    // Widened first so the product can't wrap at 32 bits. At 3840x2160 the extra is 506 MB, so the
    // budget must reach 2025 MB: an integrated GPU on 8 GB has a 2048 MB share and gets 8x.
    const std::uint64_t extra = std::uint64_t{w} * h * 64;
    const bool covers = *choice.budget / 4 >= extra;
    std::string reason = fmt::format("{} ({} MB) {} {}x the {} MB that 8x takes over 4x at {}x{}", budget_name,
                                     *choice.budget >> 20, covers ? "covers" : "is under", 4, extra >> 20, w, h);
    if (!covers) return four(std::move(reason));
    choice.count = 8;
    choice.line = fmt::format("High quality multisamples 8x (no GPU rule against it): {}", reason);
    return choice;
}

}  // namespace pennon_render_gpu::sample_counts

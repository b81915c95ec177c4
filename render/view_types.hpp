#pragma once
// The stage's quality and the viewport's size: what the stage's settings and
// the host's menu keep without the whole renderer interface.
#include <cstdint>

namespace pennon_render {

enum class StageQuality : std::uint8_t { Low, Medium, High, Best, High8x8, High8x8Linear, High16x16, High16x16Linear };

struct ViewportSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double scale_factor = 1.0;
    friend bool operator==(const ViewportSize&, const ViewportSize&) = default;
};

}  // namespace pennon_render

#pragma once
// The colours handed out in turn to new display object windows and to the
// picker's results, red, green and blue in 0..1.
#include <array>
#include <cstdint>

namespace pennon_core {

using RgbColor = std::array<float, 3>;

inline constexpr std::array<RgbColor, 10> kHighlightPalette = {{
    {0.0f, 0.39f, 0.0f},
    {0.0f, 0.0f, 0.55f},
    {0.69f, 0.19f, 0.38f},
    {1.0f, 0.27f, 0.0f},
    {1.0f, 1.0f, 0.0f},
    {0.0f, 1.0f, 0.0f},
    {0.0f, 1.0f, 1.0f},
    {1.0f, 0.0f, 1.0f},
    {0.39f, 0.58f, 0.93f},
    {1.0f, 0.87f, 0.68f},
}};

// The next window's colour: a process-wide count of windows made, mod 10.
RgbColor next_window_color() noexcept;

}  // namespace pennon_core

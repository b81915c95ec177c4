#pragma once
// "PENNON_GPU_TEXTURE_IDLE": after how long the GPU side's idle textures go.
#include <chrono>
#include <optional>
#include <string_view>

namespace pennon_render_software::hybrid::texture_idle {

struct Idle {
    std::optional<std::chrono::nanoseconds> after;  // none: idle textures stay
    bool said = false;                              // the value parsed: its line is logged
    double seconds = 0;                             // the parsed number
};

// The rule for a value (none = unset or not UTF-8): a decimal number of
// seconds, trimmed; above 0 it is the idle time, otherwise there is none;
// anything that isn't a number gives 10 s.
Idle parse(std::optional<std::string_view> value);

// Read once, on first use; logs the parsed value.
std::optional<std::chrono::nanoseconds> idle();

}  // namespace pennon_render_software::hybrid::texture_idle

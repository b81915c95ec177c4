#pragma once
// One line saying which keys are held and what the controllers report, for
// log lines and reports about stuck input.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pennon_frontend::held_input {

struct HeldKey {
    std::string name;
    std::chrono::nanoseconds held;
};

struct ControllerAxis {
    std::string name;
    float value;
};

struct Controller {
    std::string name;
    std::vector<ControllerAxis> active_axes;
};

// Axes nearer to rest than this are not reported as active.
inline constexpr float axis_threshold = 0.22f;

// Absent controllers: they were not read.
std::string describe(const std::vector<HeldKey>& keys, const std::optional<std::vector<Controller>>& controllers);
// "3.4 s", "12 s", "2 min 5 s", "1 h 3 min".
std::string duration_text(std::chrono::nanoseconds d);

}  // namespace pennon_frontend::held_input

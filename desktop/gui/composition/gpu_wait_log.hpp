#pragma once
// The main window's waits on the GPU: waits of 100 ms or more are counted and
// logged at most once a minute, the first of a run at once.
#include "platform/clock.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace pennon_gui {

struct GpuWaitLog {
    bool busy = false;
    pennon_platform::Duration longest{};
    std::uint32_t waits = 0, timed_out = 0;
    std::optional<pennon_platform::Instant> last_line;

    // The line's values when one is due.
    struct Line {
        pennon_platform::Duration longest;
        std::uint32_t waits, timed_out;
    };
    std::optional<Line> note(pennon_platform::Instant now, pennon_platform::Duration wait, bool timed_out_now);
};

// The warning line: the device's API by name ("Vulkan" and the like) and
// whether the window has the keyboard focus.
std::string gpu_wait_line(const GpuWaitLog::Line& line, std::string_view api, bool focused);

}  // namespace pennon_gui

/*
 * Gathers slow GPU waits into a count and a maximum, and hands them out as one line when a minute
 * has passed; `note` collects and `gpu_wait_line` words the line it returns.
 */
#include "desktop/gui/composition/gpu_wait_log.hpp"

#include <fmt/format.h>

#include <chrono>

namespace pennon_gui {

using namespace std::chrono_literals;

std::optional<GpuWaitLog::Line> GpuWaitLog::note(pennon_platform::Instant now, pennon_platform::Duration wait,
                                                 bool timed_out_now) {
    // A call made while another is still inside is dropped uncounted. Each return below has to
    // clear the flag again, or no later wait would be noted.
    if (busy) return std::nullopt;
    busy = true;
    if (wait < 100ms && !timed_out_now) {
        busy = false;
        return std::nullopt;
    }
    ++waits;
    if (timed_out_now) ++timed_out;
    if (wait > longest) longest = wait;
    // Less than a minute since the last line, or the clock went back.
    if (last_line && (now < *last_line || now - *last_line < 60s)) {
        busy = false;
        return std::nullopt;
    }
    // The minute runs from the last line given, not from the last wait: slow waits at 0 s, 20 s
    // and 70 s give a line with 1 wait, nothing, then a line with 2.
    last_line = now;
    const Line line{longest, waits, timed_out};
    longest = {};
    waits = 0;
    timed_out = 0;
    busy = false;
    return line;
}

std::string gpu_wait_line(const GpuWaitLog::Line& line, std::string_view api, bool focused) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(line.longest).count();
    // Whole seconds and the rest are converted apart: 1,234,567,890 ns gives 1 * 1000 + 234.56789
    // = 1234.56789 ms.
    const double ms = static_cast<double>(ns / 1'000'000'000) * 1000.0 + static_cast<double>(ns % 1'000'000'000) / 1e6;
    return fmt::format(
        "GPU wait: waited {} ms for the GPU to draw the window's earlier pictures, {} waits of 100 ms or more since "
        "the "
        "last line, {} of them timed out after 1 s; {}, window focused: {} (KX-137, at most once a minute)",
        ms, line.waits, line.timed_out, api, focused ? "true" : "false");
}

}  // namespace pennon_gui

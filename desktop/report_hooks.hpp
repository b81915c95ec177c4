#pragma once
// The entry points through which the desktop player feeds facts into the
// current run's record, and the game id that names a run's files.
#include "desktop/reports/report.hpp"
#include "url/url.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_desktop::reports {

extern std::atomic<std::uint32_t> LOSSES;
extern std::atomic<std::uint32_t> HANGS;
extern std::atomic<std::uint8_t> DISPLAY_HDR;

// When the process started, for reports; set once.
void note_started();
std::optional<std::chrono::system_clock::time_point> started();

enum class BackendKind : std::uint8_t { Noop, Vulkan, Metal, Dx12, Gl, BrowserWebGpu };
std::string_view backend_name(BackendKind kind);

struct Adapter {
    std::string name;
    std::uint32_t vendor = 0, device = 0;
    std::string driver, driver_info;
    BackendKind backend = BackendKind::Noop;
};

struct Summary {
    double game_fps = 0, frame_ms_median = 0, frame_ms_p95 = 0;
    std::string quality;
    std::optional<std::pair<std::uint32_t, std::optional<std::uint64_t>>> multisampling;
    struct Split {
        std::uint64_t cpu_frames, gpu_frames;
        float drawing_scale;
    };
    std::optional<Split> frame_split;
};

// The screen the window is on, as the system tells it, and the window.
struct ShownScreen {
    double mode_width = 0, mode_height = 0;  // the current display mode, in pixels
    double scale = 1.0;
    std::optional<std::uint32_t> refresh_millihertz;  // none when the system tells none
    std::pair<std::uint32_t, std::uint32_t> window;   // inner size, in pixels
};
// The report's display section for that screen, with the HDR cell's answer.
pennon_reports::Display display_of(const ShownScreen& screen, std::uint8_t hdr_cell);
// The window is first shown: the whole display section is set.
void window_shown(const ShownScreen& screen);
// A report is asked for: the display section (when there is one) takes the
// window's current inner size.
void window_size_now(std::pair<std::uint32_t, std::uint32_t> window);

void note(std::string_view text);
void gpu_lost(std::string description);
void graphics_replaced(const Adapter& adapter, bool fell_back_to_cpu);
void performance(Summary summary);
void socket_ended(std::string text);
void socket_minute(std::optional<std::string> text);
void report_problem();

// The game id: the launcher's (PENNON_LAUNCHER_GAME) cleaned, else from the
// movie's host, else "unknown".
std::string game_id(const std::optional<pennon_url::Url>& url);
// Keeps ASCII letters, digits, "-" and "_", at most 32, lower-cased.
std::string game_name(std::string_view text);
// Tenths, halves away from zero.
double to_tenth(double v);

// For tests: waits for the hook threads started so far.
void wait_for_hook_threads();

}  // namespace pennon_desktop::reports

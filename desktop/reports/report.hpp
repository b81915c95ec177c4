/*
 * Holds a report as plain value types and declares the functions that turn it into JSON text and
 * back. A Report gathers the section types as members, and the defaulted operators compare it
 * member by member, down through each section. Reading comes in two forms: one takes text, the
 * other takes a value already parsed, for a caller that finds a report or a crash inside a larger
 * record. Reading and parsing hand a failure back as the Error of the `expected`.
 */
#pragma once
// A problem report: the machine's facts, the run's sections and its JSON form
// (compact, members in a fixed order, absent optional members left out).
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"

namespace pennon_reports {

struct App {
    std::string version, commit, platform;
    bool operator==(const App&) const = default;
};
struct Os {
    std::string name, version, arch;
    bool operator==(const Os&) const = default;
};
struct Cpu {
    std::string name;
    // Can be absent, while `threads` holds a number in every Cpu and starts at 1.
    std::optional<std::uint32_t> cores;
    std::uint32_t threads = 1;
    std::string features;
    bool operator==(const Cpu&) const = default;
};
// The fields name no unit; the Report member that holds them, `memory_mb`, does. An absent value
// is not equal to a 0.
struct Memory {
    std::optional<std::uint64_t> total, free_at_report, process_peak;
    bool operator==(const Memory&) const = default;
};
struct Gpu {
    std::string name, vendor, device, driver, api;
    std::optional<std::uint64_t> memory_budget_mb, vram_mb;
    bool operator==(const Gpu&) const = default;
};
struct Display {
    std::uint32_t width = 0, height = 0;
    double scale = 1.0;
    std::optional<std::uint32_t> refresh_hz;
    std::optional<bool> hdr;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> window;
    // The doubles are compared exactly, so a scale that differs in its last bit makes two displays
    // unequal.
    bool operator==(const Display&) const = default;
};
struct Graphics {
    std::vector<std::string> api_tried;
    std::optional<std::string> api_used, renderer, frames_on;
    std::optional<double> drawing_scale;
    std::optional<std::string> quality;
    std::optional<std::uint32_t> msaa;
    std::optional<std::string> gpu_step;
    bool operator==(const Graphics&) const = default;
};
struct Performance {
    std::optional<double> frame_ms_median, frame_ms_p95, game_fps;
    bool operator==(const Performance&) const = default;
};
struct Settings {
    // Each flag has three states. `if (smooth_motion)` asks whether the flag is present and is
    // true for a stored false as well, so read the value with `*` or compare it.
    std::optional<bool> smooth_motion, lower_resolution, softer_edges;
    std::optional<double> stage_fps;
    std::optional<bool> maximized, fullscreen;
    bool operator==(const Settings&) const = default;
};
struct KillLine {
    std::optional<std::uint64_t> learned_mb;
    std::optional<std::string> kind;
    std::uint32_t kills = 0;
    std::string key;
    std::optional<std::uint64_t> band_mb, cache_ceiling_mb;
    bool operator==(const KillLine&) const = default;
};
// The plain counters start at 0, so a count of none and a count nobody took look alike; the
// optional members keep those two apart.
struct State {
    std::uint64_t cpu_frames = 0, gpu_frames = 0;
    std::uint32_t switches = 0;
    std::optional<std::uint64_t> gpu_used_mb, gpu_system_mb;
    std::optional<std::string> gpu_census;
    std::uint32_t device_losses = 0, hangs = 0;
    std::optional<std::string> power;
    std::optional<std::uint32_t> gpu_trial_strikes;
    std::optional<KillLine> kill_line;
    std::optional<std::string> socket_end, socket_minute, input, keyboard, placement;
    std::vector<std::string> notes;
    bool operator==(const State&) const = default;
};
struct Crash {
    // note_panic() in session.cpp fills these by position, and all three have the same type, so a
    // changed order would still compile and put the texts in the wrong members.
    std::optional<std::string> code, module, message;
    bool operator==(const Crash&) const = default;
};
struct Android {
    std::optional<std::string> device, soc, gl_renderer, gl_version;
    std::optional<std::uint32_t> api_level;
    std::optional<bool> tablet;
    bool operator==(const Android&) const = default;
};
struct Ios {
    std::optional<std::string> device, thermal_state;
    std::optional<bool> low_power;
    bool operator==(const Ios&) const = default;
};

struct Report {
    std::uint32_t schema = 1;
    std::string kind = "manual";
    std::optional<std::string> reason, description;
    // The session code names files after this through file_stem_of_game() and picks a game's runs
    // by comparing it exactly.
    std::string game;
    std::optional<std::string> game_url;
    std::string time;
    std::optional<std::uint64_t> session_seconds;
    App app;
    Os os;
    Cpu cpu;
    Memory memory_mb;
    std::vector<Gpu> gpus;
    std::optional<Display> display;
    std::optional<Graphics> graphics;
    std::optional<Performance> performance;
    std::optional<Settings> settings;
    std::optional<State> state;
    std::optional<Crash> crash;
    std::optional<Android> android;
    std::optional<Ios> ios;
    bool operator==(const Report&) const = default;
};

// Compact JSON text.
std::string to_json(const Report& r);
std::string to_json(const Crash& c);
std::expected<Report, pennon::Error> report_from_json(std::string_view text);
std::expected<Crash, pennon::Error> crash_from_json(std::string_view text);

// For the records that hold a report or a crash section: read from a parsed value
// (a null crash is none).
std::expected<Report, pennon::Error> report_of_value(const nlohmann::json& v);
// Has three outcomes: an error, a value without a crash, and a crash. Check the `expected` first,
// then the optional inside it.
std::expected<std::optional<Crash>, pennon::Error> crash_of_value(const nlohmann::json& v);

// Parses JSON text, refusing an object that repeats a member ("duplicate field `{}`").
std::expected<nlohmann::json, pennon::Error> parse_strict(std::string_view text);

}  // namespace pennon_reports

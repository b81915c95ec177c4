// The saved-choices and graphics-marks lines of graphics set-up.
#include "desktop/crash.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/graphics/api_names.hpp"
#include "desktop/gui/graphics/graphics_setup.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/software/hybrid/hybrid_switches.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace pennon_gui {

namespace {

// The switch has no default, so a compiler that checks enum switches points out a value added
// later; the return after it covers values outside the enum.
std::string_view setup_quality_name(pennon_desktop::StageQuality q) {
    using Q = pennon_desktop::StageQuality;
    switch (q) {
        case Q::Low: return "low";
        case Q::Medium: return "medium";
        case Q::High: return "high";
        case Q::Best: return "best";
        case Q::High8x8: return "high8x8";
        case Q::High8x8Linear: return "high8x8linear";
        case Q::High16x16: return "high16x16";
        case Q::High16x16Linear: return "high16x16linear";
    }
    return "high";
}

std::string_view setup_backend_name(pennon_desktop::GraphicsBackend b) {
    using B = pennon_desktop::GraphicsBackend;
    switch (b) {
        case B::Default: return "default";
        case B::Vulkan: return "vulkan";
        case B::Metal: return "metal";
        case B::Dx12: return "dx12";
        case B::Gl: return "gl";
    }
    return "default";
}

// A file that can't be opened or read gives nullopt. An empty file gives an empty string instead,
// so the caller still treats the note as present.
std::optional<std::string> setup_read_note(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(s).str();
}

}  // namespace

// Covers the first position entries of the list, so a set queued again after a CPU-only answer
// appears once for each time it was started.
std::vector<std::string> Steps::tried() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < position && i < candidates.size(); ++i) out.emplace_back(api_set_name(candidates[i]));
    return out;
}

// Gathers everything once, so that the rest of set-up works from this struct alone and
// set_up_graphics_with can be given other values. The clock isn't set here and stays wall_seconds.
SetupInputs setup_inputs(const pennon_desktop::GlobalPreferences& preferences) {
    SetupInputs in;
    in.backend = preferences.graphics_backends();
    in.backend_from_cli = preferences.cli().graphics.has_value();
    in.power = preferences.graphics_power_preference();
    in.partial_redraw_saved = preferences.partial_redraw();
    in.partial_redraw_env = pennon_render_gpu::env_flag("PENNON_PARTIAL_REDRAW");
    in.smooth_motion = preferences.frame_interpolation();
    in.cli_quality = preferences.cli().quality;
    in.cache_folder = preferences.cli().cache_directory;
    in.version = pennon_desktop::crash::version();
    in.hybrid = pennon_render_software::hybrid::enabled();
    return in;
}

std::string saved_choices_line(const SetupInputs& in, std::uint64_t now) {
    std::string api(setup_backend_name(in.backend));
    // The source is named only for a choice other than the default, so a default given on the
    // command line reads just "default".
    if (in.backend != pennon_desktop::GraphicsBackend::Default)
        api += in.backend_from_cli ? " (command line)" : " (saved)";
    std::string partial;
    // The environment wins over the saved value in either direction: a flag of false shows "off"
    // with the variable's name even if "on" is saved.
    if (in.partial_redraw_env)
        partial = *in.partial_redraw_env ? "on (PENNON_PARTIAL_REDRAW)" : "off (PENNON_PARTIAL_REDRAW)";
    else partial = in.partial_redraw_saved ? "on" : "off";
    // Three states: no choice made reads apart from a saved "off", though both mean off.
    const char* smooth = !in.smooth_motion ? "off (not chosen)" : *in.smooth_motion ? "on (saved)" : "off (saved)";
    const std::string quality = in.cli_quality ? fmt::format("{} (command line)", setup_quality_name(*in.cli_quality))
                                               : std::string("high (default; the game may set its own)");
    // The note serves this line only; no step of choosing an API reads it.
    const auto note = setup_read_note(in.cache_folder / "graphics" / "gpu-hung");
    const std::string hung = note ? note_summary(*note, now) : std::string("none");
    return fmt::format(
        "Saved choices: graphics API {}, partial redraws {}, Smooth Motion {}, quality {}; notes: gpu-hung {} (a "
        "record only: every start tries the GPU)",
        api, partial, smooth, quality, hung);
}

// Entries come out in a fixed order of kinds: worked, the three that hold an API back, then
// unexplained ends. With no marks at all the line says "none".
std::string graphics_marks_line(const BackendTrials& trials, std::uint64_t now) {
    std::vector<std::string> entries;
    for (const auto& m : trials.marks("worked", now))
        entries.push_back(
            fmt::format("worked: {} ({} since; put first for {} runs at most)", m.api, runs_text(m.runs_since), 30));
    // The first of each pair is the kind as the marks are looked up by, the second the wording for
    // the log; changing a first one would make its marks vanish from the line.
    const std::pair<const char*, const char*> kinds[] = {
        {"crashed", "crashed"},
        {"lost-often", "lost the GPU often"},
        {"driver-crashed", "crashed in its driver while drawing"},
    };
    for (auto [kind, label] : kinds) {
        for (const auto& m : trials.marks(kind, now)) {
            const std::uint32_t hold = hold_runs(m.times);
            // The hold includes its last run. With a hold of 5 and 2 runs since, 5 + 1 - 2 = 4
            // runs remain, this one among them; at 5 since, 1 remains, and at 6 the hold is over.
            // The comparison comes first, so the unsigned subtraction can't wrap and the count is
            // at least 1.
            const std::string hold_text =
                m.runs_since <= hold
                    ? fmt::format("held back for {}, this one included; {}", runs_text(hold + 1 - m.runs_since),
                                  "an update of the app, or a try that works, ends it")
                    : std::string("hold over, tried again");
            entries.push_back(fmt::format("{}: {} ({}, {} since; {})", label, m.api, times_text(m.times),
                                          runs_text(m.runs_since), hold_text));
        }
    }
    for (const auto& m : trials.marks("unexplained", now))
        entries.push_back(fmt::format("ended without a crash report: {} ({} of {}; {} since)", m.api, m.times, 2,
                                      runs_text(m.runs_since)));
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) joined += (i ? "; " : "") + entries[i];
    return fmt::format("Graphics marks{}: {}", "", entries.empty() ? std::string("none") : joined);
}

}  // namespace pennon_gui

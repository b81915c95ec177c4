#pragma once
// Choosing the window's graphics API once per process: from the saved
// choices and the backend-trial marks, tried step by step within a limit,
// logged, and recorded in this run's record.
#include "base/error.hpp"
#include "desktop/cli.hpp"
#include "desktop/gui/backend_trials/backend_trials.hpp"
#include "desktop/gui/graphics/early_device.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "platform/clock.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pennon_desktop {
class GlobalPreferences;
}

namespace pennon_gui {

struct GraphicsSetup {
    std::shared_ptr<pennon_render_gpu::Descriptors> descriptors;
    std::shared_ptr<pennon_webgpu::Surface> surface;
    pennon_webgpu::PresentMode present_mode = pennon_webgpu::PresentMode::Fifo;
    pennon_webgpu::TextureFormat surface_format = pennon_webgpu::TextureFormat::Bgra8Unorm;
    BackendTrials backend_trials;
    std::optional<Trial> trial;
    std::optional<pennon_platform::Instant> first_frame_at;
    std::string api_name;
    bool in_place_of_held = false;
};

// The trying plan of one set-up.
struct Steps {
    std::vector<pennon_webgpu::ApiSet> candidates;
    std::size_t position = 0;
    std::optional<std::vector<pennon_webgpu::ApiSet>> held_tail;
    std::size_t step_limit = 0;
    std::vector<pennon_webgpu::ApiSet> cpu_only;

    // The names of the steps started, in order.
    std::vector<std::string> tried() const;
};

// What set-up reads of the preferences, the environment and the program.
struct SetupInputs {
    pennon_desktop::GraphicsBackend backend = pennon_desktop::GraphicsBackend::Default;
    bool backend_from_cli = false;
    pennon_desktop::PowerPreference power = pennon_desktop::PowerPreference::High;
    bool partial_redraw_saved = false;
    std::optional<bool> partial_redraw_env;  // PENNON_PARTIAL_REDRAW
    std::optional<bool> smooth_motion;
    std::optional<pennon_desktop::StageQuality> cli_quality;
    std::filesystem::path cache_folder;
    std::string version;
    bool hybrid = true;
    TrialsClock clock = wall_seconds;
};
SetupInputs setup_inputs(const pennon_desktop::GlobalPreferences& preferences);

// One step: the API set, the power preference, whether a CPU adapter is taken.
using TryStep = std::function<TryOutcome(pennon_webgpu::ApiSet, pennon_webgpu::PowerPreference, bool allow_cpu)>;

// Set-up in two halves. The first needs no window: the saved choices, the
// marks and the candidates logged, and the first step's trial started. The
// second tries the steps on the window.
struct GraphicsBegun {
    SetupInputs inputs;
    BackendTrials trials;
    Steps steps{};
    pennon_webgpu::ApiSet asked = 0;
    bool explicit_choice = false;
    pennon_webgpu::PowerPreference power = pennon_webgpu::PowerPreference::HighPerformance;
    std::vector<std::string> crash_held{};
    std::vector<std::string> driver_held_names{};
    std::optional<std::string> worked_pick{};
    // The first step's API set and its trial, started by the first half.
    std::optional<pennon_webgpu::ApiSet> first_trial_set{};
    std::optional<Trial> first_trial{};
};
GraphicsBegun begin_graphics(const SetupInputs& inputs);
std::expected<GraphicsSetup, pennon::Error> finish_graphics(GraphicsBegun begun, const TryStep& try_step);

// The first half begun before the window is made, with the first step's
// device made on a thread meanwhile (`device_ahead`).
struct GraphicsStart {
    GraphicsBegun begun;
    std::unique_ptr<EarlyDevice> device;
    static GraphicsStart begin(const pennon_desktop::GlobalPreferences& preferences, bool device_ahead = true);
};

std::expected<GraphicsSetup, pennon::Error> set_up_graphics(const pennon_webgpu::WindowHandle& window,
                                                            const pennon_desktop::GlobalPreferences& preferences,
                                                            std::uint32_t width, std::uint32_t height);
std::expected<GraphicsSetup, pennon::Error> set_up_graphics(GraphicsStart start,
                                                            const pennon_webgpu::WindowHandle& window,
                                                            std::uint32_t width, std::uint32_t height);
std::expected<GraphicsSetup, pennon::Error> set_up_graphics_with(const SetupInputs& inputs, const TryStep& try_step);

// The log's lines of set-up, as set-up writes them.
std::string saved_choices_line(const SetupInputs& inputs, std::uint64_t now);
std::string graphics_marks_line(const BackendTrials& trials, std::uint64_t now);

}  // namespace pennon_gui

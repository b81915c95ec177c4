// The candidate policy and the steps loop of graphics set-up, and what a
// set-up that draws (or doesn't) leaves in the log and the run record.
#include "desktop/gui/graphics/graphics_setup.hpp"

#include "base/log.hpp"
#include "base/text.hpp"
#include "desktop/gui/graphics/api_names.hpp"
#include "desktop/report_hooks.hpp"
#include "desktop/reports/session.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pennon_gui {

using namespace pennon_webgpu;

namespace {

constexpr const char* kSetupTarget = "pennon_gui::graphics";
// This system draws with Vulkan alone.
constexpr Api kOnlyApi = Api::Vulkan;

// Lets begin_graphics skip building its log lines when Info is off; they read a file and walk the
// marks.
bool setup_info_on() { return pennon::log::enabled(kSetupTarget, pennon::log::Level::Info); }

bool setup_contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The result doesn't choose what is tried: begin_graphics uses it to warn about APIs this system
// lacks, and finish_graphics to fill in_place_of_held. The default set leaves out Gl.
ApiSet asked_set(pennon_desktop::GraphicsBackend backend) {
    using B = pennon_desktop::GraphicsBackend;
    switch (backend) {
        case B::Vulkan: return api_bit(Api::Vulkan);
        case B::Metal: return api_bit(Api::Metal);
        case B::Dx12: return api_bit(Api::Dx12);
        case B::Gl: return api_bit(Api::Gl);
        case B::Default: break;
    }
    return api_bit(Api::Vulkan) | api_bit(Api::Metal) | api_bit(Api::Dx12) | api_bit(Api::BrowserWebGpu);
}

// Whether another running process holds the trial file of `api` right now.
bool trial_running_elsewhere(const std::filesystem::path& folder, std::string_view api) {
    // Trial files are named by process id and API: "trial-123-vulkan" splits at the second dash
    // into 123 and "vulkan". A folder that can't be listed counts as no trial running.
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    if (ec) return false;
    const std::string own = std::to_string(::getpid());
    for (; it != end; it.increment(ec)) {
        if (ec) return false;
        const std::string name = it->path().filename().string();
        if (name.rfind("trial-", 0) != 0) continue;
        const auto dash = name.find('-', 6);
        if (dash == std::string::npos) continue;
        // This process's own files are skipped, because flock treats a second open of the same
        // file as a separate holder: a lock held here would look like another process's.
        if (name.substr(6, dash - 6) == own || name.substr(dash + 1) != api) continue;
        const int fd = ::open(it->path().c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) continue;
        // The lock is only probed. If it is granted, nobody else holds the file, and closing the
        // descriptor gives it back; EWOULDBLOCK means that a live process has it. A file left
        // behind by a process that ended doesn't block, since the system drops its locks.
        const int r = ::flock(fd, LOCK_EX | LOCK_NB);
        // Kept before close, which may change errno.
        const int error = errno;
        ::close(fd);
        if (r != 0 && error == EWOULDBLOCK) return true;
    }
    return false;
}

// Trimming covers the cases where one part is empty, and with both empty the result is empty,
// which makes the log leave out its driver part.
std::string trimmed_driver(const AdapterInfo& info) {
    return std::string(pennon::trim_ascii_space(info.driver + " " + info.driver_info));
}

std::string_view device_type_name(DeviceType type) {
    switch (type) {
        case DeviceType::Other: return "Other";
        case DeviceType::IntegratedGpu: return "IntegratedGpu";
        case DeviceType::DiscreteGpu: return "DiscreteGpu";
        case DeviceType::VirtualGpu: return "VirtualGpu";
        case DeviceType::Cpu: return "Cpu";
    }
    return "Other";
}

std::string_view surface_format_name(TextureFormat format) {
    switch (format) {
        case TextureFormat::Rgba8Unorm: return "Rgba8Unorm";
        case TextureFormat::Bgra8Unorm: return "Bgra8Unorm";
        case TextureFormat::Rgba8UnormSrgb: return "Rgba8UnormSrgb";
        case TextureFormat::Bgra8UnormSrgb: return "Bgra8UnormSrgb";
        case TextureFormat::Rgba16Float: return "Rgba16Float";
        default: return "Other";
    }
}

std::string joined_names(const std::vector<std::string>& names, std::string_view with) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? std::string(with) : std::string()) + names[i];
    return out;
}

}  // namespace

// Both halves run in a row with the window already there, so no device is made ahead and the first
// step makes its own.
std::expected<GraphicsSetup, pennon::Error> set_up_graphics(const WindowHandle& window,
                                                            const pennon_desktop::GlobalPreferences& preferences,
                                                            std::uint32_t width, std::uint32_t height) {
    return set_up_graphics(GraphicsStart::begin(preferences, false), window, width, height);
}

GraphicsStart GraphicsStart::begin(const pennon_desktop::GlobalPreferences& preferences, bool device_ahead) {
    GraphicsStart start{begin_graphics(setup_inputs(preferences)), nullptr};
    // The device is started only after begin_graphics has started the first trial, so a crash
    // while it is being made falls inside that trial. Without a candidate there is no first set,
    // and device stays null.
    if (device_ahead && start.begun.first_trial_set)
        start.device = EarlyDevice::start(*start.begun.first_trial_set, start.begun.power);
    return start;
}

std::expected<GraphicsSetup, pennon::Error> set_up_graphics(GraphicsStart start, const WindowHandle& window,
                                                            std::uint32_t width, std::uint32_t height) {
    // The lambda refers to this local by reference, as a std::function must be copyable and a
    // unique_ptr isn't. That holds because finish_graphics calls the steps before it returns.
    std::unique_ptr<EarlyDevice> early = std::move(start.device);
    return finish_graphics(std::move(start.begun), [&](ApiSet apis, PowerPreference power, bool allow_cpu) {
        // The first step takes the device made meanwhile; what it leaves goes
        // with this step, and later steps make their own.
        std::unique_ptr<EarlyDevice> ahead = std::move(early);
        // On the second step and later, ahead is null, since the first call emptied early.
        return try_graphics(apis, window, power, allow_cpu, width, height, ahead.get());
    });
}

std::expected<GraphicsSetup, pennon::Error> set_up_graphics_with(const SetupInputs& in, const TryStep& try_step) {
    return finish_graphics(begin_graphics(in), try_step);
}

// Works without a window and leaves in GraphicsBegun all that finish_graphics needs: the marks,
// the plan and the first open trial. The marks are loaded before the plan is made, because the
// held names decide which APIs go into the candidates and which into the tail.
GraphicsBegun begin_graphics(const SetupInputs& in) {
    // A. The saved choices.
    if (setup_info_on()) PENNON_INFO(kSetupTarget, "{}", saved_choices_line(in, in.clock()));
    // B. The marks, aged by this start.
    GraphicsBegun begun{in, BackendTrials::for_build(in.cache_folder, in.version, in.clock)};
    BackendTrials& trials = begun.trials;
    begun.asked = asked_set(in.backend);
    begun.explicit_choice = in.backend != pennon_desktop::GraphicsBackend::Default;
    begun.power =
        in.power == pennon_desktop::PowerPreference::Low ? PowerPreference::LowPower : PowerPreference::HighPerformance;
    const std::uint64_t now = in.clock();
    if (setup_info_on()) PENNON_INFO(kSetupTarget, "{}", graphics_marks_line(trials, now));

    // C. The candidates.
    auto& crash_held = begun.crash_held;
    std::vector<std::string> hold_over;
    for (const auto& mark : trials.marks("crashed", now)) {
        // A mark whose hold is over still counts as held while another process is in a trial of
        // the same API, as that trial may be about to crash too.
        if (in_force(mark) || trial_running_elsewhere(trials.folder(), mark.api)) crash_held.push_back(mark.api);
        else hold_over.push_back(mark.api);
    }
    begun.driver_held_names = trials.driver_held();
    const auto& driver_held_names = begun.driver_held_names;
    // The first mark that passes wins. The pick doesn't change the order of the candidates;
    // finish_graphics compares it with the API that drew to fill in_place_of_held.
    for (const auto& mark : trials.marks("worked", now)) {
        if (mark.times >= 2 || mark.runs_since <= 30) {
            begun.worked_pick = mark.api;
            break;
        }
    }
    const std::string_view only_name = api_set_name(api_bit(kOnlyApi));
    // An explicit choice of another API gets a warning and no more: with Metal saved, the
    // candidates below are still Vulkan.
    if (begun.explicit_choice) {
        for (Api api : {Api::Noop, Api::Vulkan, Api::Gl, Api::Metal, Api::Dx12, Api::BrowserWebGpu})
            if ((begun.asked & api_bit(api)) && api != kOnlyApi)
                PENNON_WARN(kSetupTarget, "Graphics API {} isn't available here; using another",
                            api_set_name(api_bit(api)));
    }
    Steps& steps = begun.steps;
    // A driver-held Vulkan leaves the candidates empty here and comes in through held_tail. A mark
    // in crash_held doesn't remove it; that list only weighs in when finish_graphics decides about
    // CPU adapters.
    if (!setup_contains(driver_held_names, only_name)) steps.candidates = {api_bit(kOnlyApi)};
    if (setup_info_on()) {
        std::vector<std::string> names;
        for (ApiSet set : steps.candidates) names.emplace_back(api_set_name(set));
        PENNON_INFO(kSetupTarget, "Graphics APIs to try, in order: {}{}", joined_names(names, ", "),
                    driver_held_names.empty()
                        ? std::string()
                        : fmt::format(" ({})", fmt::format("Reason: {} held back, crashed inside its driver while "
                                                           "drawing; tried last if nothing else draws",
                                                           joined_names(driver_held_names, " and "))));
    }
    std::vector<ApiSet> tail;
    // Names that map to no API set give 0 and are left out of the tail.
    for (const auto& name : driver_held_names)
        if (ApiSet set = api_set_of_name(name)) tail.push_back(set);
    if (!tail.empty()) steps.held_tail = tail;
    // Every set may come up three times on average: one candidate and no tail give 3 steps, none
    // and a tail of two give 6. A set that answers CPU-only is queued again, so without a limit
    // one that kept answering so would never let the loop end.
    steps.step_limit = 3 * (steps.candidates.size() + (steps.held_tail ? steps.held_tail->size() : 0));
    // The first step's trial starts now: whatever is made for it from here on
    // (its device perhaps, while the window is made) is inside the trial.
    if (!steps.candidates.empty() && steps.step_limit > 0) {
        begun.first_trial_set = steps.candidates.front();
        begun.first_trial = trials.start_trial(api_set_name(steps.candidates.front()));
    }
    return begun;
}

// Takes the plan by value and tries its steps until one draws, the candidates run out or the limit
// is reached. The result, good or bad, goes into the run record before it is returned. The
// references below point into begun, which lives until the end of the call.
std::expected<GraphicsSetup, pennon::Error> finish_graphics(GraphicsBegun begun, const TryStep& try_step) {
    const SetupInputs& in = begun.inputs;
    BackendTrials& trials = begun.trials;
    Steps& steps = begun.steps;
    const ApiSet asked = begun.asked;
    const bool explicit_choice = begun.explicit_choice;
    const PowerPreference power = begun.power;
    const auto& crash_held = begun.crash_held;
    const auto& driver_held_names = begun.driver_held_names;
    const auto& worked_pick = begun.worked_pick;
    const std::string_view only_name = api_set_name(api_bit(kOnlyApi));

    // D. The steps.
    std::optional<TryDrew> drew;
    std::optional<Trial> running;
    std::string api_name;
    for (;;) {
        if (steps.position >= steps.step_limit) {
            PENNON_WARN(kSetupTarget, "Graphics: stopped after {} steps", steps.position);
            break;
        }
        // The held APIs join only once every other candidate has been used up, CPU-only ones
        // queued again included. Resetting held_tail makes this happen once; the next time the end
        // is reached, the loop stops.
        if (steps.position == steps.candidates.size()) {
            if (!steps.held_tail) break;
            std::vector<std::string> names;
            for (ApiSet set : *steps.held_tail) names.emplace_back(api_set_name(set));
            PENNON_WARN(kSetupTarget,
                        "Graphics: no API that isn't held back could draw; trying {} (blind fix: APIs held after a "
                        "crash inside their driver come last)",
                        joined_names(names, ", then "));
            steps.candidates.insert(steps.candidates.end(), steps.held_tail->begin(), steps.held_tail->end());
            steps.held_tail.reset();
        }
        if (steps.position >= steps.candidates.size()) break;
        const ApiSet set = steps.candidates[steps.position];
        const std::string name(api_set_name(set));
        // Moved on before the try, so that Steps::tried() includes the step under way and the scan
        // below sees only later ones.
        ++steps.position;
        const bool put_off = std::find(steps.cpu_only.begin(), steps.cpu_only.end(), set) != steps.cpu_only.end();
        // Looks for a later step that might still draw on a GPU. With Vulkan and Gl in the list
        // and no marks on either, Vulkan is first tried without CPU adapters. If it answers
        // CPU-only, the list becomes Vulkan, Gl, Vulkan; Gl then has only a CPU-only set after it
        // and may use the CPU, as may the second Vulkan step through put_off.
        bool later_alternative = false;
        for (std::size_t i = steps.position; i < steps.candidates.size(); ++i) {
            const ApiSet later = steps.candidates[i];
            const bool cpu = std::find(steps.cpu_only.begin(), steps.cpu_only.end(), later) != steps.cpu_only.end();
            const bool held = !crash_held.empty() && setup_contains(crash_held, api_set_name(later));
            if (!cpu && !held) later_alternative = true;
        }
        const bool allow_cpu = explicit_choice || put_off || !later_alternative;
        std::optional<Trial> trial;
        // The first step takes over the trial that begin_graphics opened; starting another would
        // leave that one unfinished.
        if (steps.position == 1 && begun.first_trial_set == set) trial = std::move(begun.first_trial);
        else trial = trials.start_trial(name);
        TryOutcome outcome = try_step(set, power, allow_cpu);
        if (auto* ok = std::get_if<TryDrew>(&outcome)) {
            drew = std::move(*ok);
            // The trial of the step that drew isn't finished here. It stays open and goes out in
            // GraphicsSetup::trial, so its owner settles it later.
            running = std::move(trial);
            api_name = name;
            break;
        }
        // A step that didn't draw ends its trial before the next one starts, whether it failed or
        // found only a CPU.
        trials.finish_as(std::move(trial), name, false, false);
        if (std::holds_alternative<TryCpuOnly>(outcome)) {
            PENNON_WARN(kSetupTarget, "{} would draw on the CPU; trying the others first", name);
            steps.cpu_only.push_back(set);
            steps.candidates.push_back(set);
        } else {
            PENNON_WARN(kSetupTarget, "Couldn't draw with {}: {}", name, std::get<TryFailed>(outcome).message);
        }
    }

    const auto reports_folder = pennon_reports::folder();
    if (!drew) {
        // F. Nothing drew.
        const auto tried = steps.tried();
        // Names are listed as tried, repeats included: Vulkan, Gl and Vulkan again read "vulkan,
        // gl or vulkan" if those are the set names.
        std::string names;
        if (tried.size() == 1) names = tried[0];
        else if (tried.size() > 1)
            names = joined_names(std::vector(tried.begin(), tried.end() - 1), ", ") + " or " + tried.back();
        std::string error = fmt::format("No graphics backend of {} could draw to the window", names);
        // Runs before the text is moved into the returned error. The record gets at most 500 bytes
        // of it, the caller the whole.
        pennon_reports::session::change(reports_folder, [&](pennon_reports::session::Record& r) {
            r.report.crash = pennon_reports::Crash{std::string(), std::string(), error.substr(0, 500)};
        });
        return std::unexpected(pennon::Error(std::move(error)));
    }

    // E. It drew.
    const AdapterInfo& info = drew->descriptors->info;
    const std::string driver = trimmed_driver(info);
    const std::string_view adapter_api = adapter_api_name(info.backend);
    PENNON_INFO(kSetupTarget, "Using graphics API {} on {} (type: {}{}), present mode {}, surface format {}",
                adapter_api, info.name, device_type_name(info.device_type),
                driver.empty() ? std::string() : fmt::format(", driver: {}", driver),
                present_mode_name(drew->present_mode), surface_format_name(drew->surface_format));
    // The layer reports no HDR state of the display here.
    PENNON_INFO(kSetupTarget, "Display HDR: {}; the picture is presented as SDR sRGB: yes", "unknown");
    pennon_desktop::reports::DISPLAY_HDR.store(0);
    const auto tried = steps.tried();
    pennon_reports::session::change(reports_folder, [&](pennon_reports::session::Record& r) {
        pennon_reports::Gpu gpu;
        gpu.name = info.name;
        gpu.vendor = fmt::format("0x{:x}", info.vendor);
        gpu.device = fmt::format("0x{:x}", info.device);
        gpu.driver = driver;
        gpu.api = std::string(adapter_api);
        r.report.gpus = {gpu};
        if (r.report.display) r.report.display->hdr = std::nullopt;
        // A graphics section already in the record is kept and only the three fields below are
        // overwritten.
        if (!r.report.graphics) r.report.graphics = pennon_reports::Graphics{};
        r.report.graphics->api_tried = tried;
        r.report.graphics->api_used = std::string(adapter_api);
        r.report.graphics->renderer = in.hybrid ? "hybrid" : "gpu";
    });
    if (!driver_held_names.empty())
        pennon_desktop::reports::note(
            fmt::format("{} crashed inside its driver while drawing in a recent session, so it's held back; {} is used",
                        joined_names(driver_held_names, " and "), api_name));
    for (const auto& held : crash_held) {
        // This entry stands among the held names without being an API, so it gets no note. The
        // first other name gets one and the loop ends.
        if (held == "gpu-probe") continue;
        pennon_desktop::reports::note(fmt::format("{} crashed in its trial before; {} is used", held, api_name));
        break;
    }
    bool in_place_of_held;
    const auto in_h = [&](std::string_view n) {
        return setup_contains(crash_held, n) || setup_contains(driver_held_names, n);
    };
    if (worked_pick && *worked_pick == api_name) in_place_of_held = false;
    else if (worked_pick && in_h(*worked_pick)) in_place_of_held = true;
    else in_place_of_held = (asked & api_bit(kOnlyApi)) && api_name != only_name && in_h(only_name);

    // The initialisers run in the order written, and each moved member is read just once, so
    // present_mode and surface_format are still intact after the two moves.
    GraphicsSetup setup{std::move(drew->descriptors),
                        std::move(drew->surface),
                        drew->present_mode,
                        drew->surface_format,
                        std::move(trials),
                        std::move(running),
                        std::nullopt,
                        api_name,
                        in_place_of_held};
    return setup;
}

}  // namespace pennon_gui

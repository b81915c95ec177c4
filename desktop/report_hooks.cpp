/*
 * Turns events in the running player into edits of the current run's Record, made by callbacks
 * given to session::change with the reports folder. Most hooks call it on the caller's thread;
 * gpu_lost, performance and report_problem hand their work to detached threads, which are counted
 * under the mutex that also guards the start time. The hooks share one order in the GPU list:
 * graphics_replaced puts the card in use at the front, and performance writes the memory budget to
 * the front card. Sections such as graphics, state and crash are created by the first hook that
 * needs them.
 */
#include "desktop/report_hooks.hpp"

#include "base/log.hpp"
#include "base/switches.hpp"
#include "base/text.hpp"
#include "desktop/reports/facts.hpp"
#include "desktop/reports/scrub.hpp"
#include "desktop/reports/session.hpp"
#include "platform/thread.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pennon_desktop::reports {

std::atomic<std::uint32_t> LOSSES{0};
std::atomic<std::uint32_t> HANGS{0};
// Read by display_of: 1 means HDR is off, 2 means it is on, and other values, such as the initial
// 0, leave the report's hdr field unset.
std::atomic<std::uint8_t> DISPLAY_HDR{0};

namespace {

using pennon_reports::session::Record;

// The mutex guards both the thread count and the start time, so neither may be read or written
// without it.
struct HookThreads {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
    std::optional<std::chrono::system_clock::time_point> started;
};

// Allocated once and never deleted, because detached threads may still lock the mutex while static
// objects are being destroyed at exit.
HookThreads& hooks() {
    static auto* h = new HookThreads;
    return *h;
}

// Runs the job on a thread nobody joins. The name is kept as a bare pointer, so it must outlive
// the thread; the callers here pass string literals.
void detached(const char* name, std::function<void()> job) {
    {
        // Counted before the thread exists, so a wait that begins right after this call already
        // sees the job.
        std::lock_guard lock(hooks().mutex);
        ++hooks().running;
    }
    // Creating a thread can throw. The count is then taken back and the job is dropped, so callers
    // get no exception and a later wait doesn't hang on a thread that never ran.
    try {
        std::thread([name, job = std::move(job)] {
            (void)pennon_platform::set_current_thread_name(name);
            job();
            // Taken only after the job has ended, so the job itself runs without the lock and
            // other hooks can start meanwhile.
            std::lock_guard lock(hooks().mutex);
            --hooks().running;
            hooks().done.notify_all();
        }).detach();
    } catch (...) {
        std::lock_guard lock(hooks().mutex);
        --hooks().running;
    }
}

// Keeps at most max characters, counting a byte and the UTF-8 continuation bytes (10xxxxxx) after
// it as one. A two-byte "é" followed by "1", cut to 1, keeps both bytes of the "é" and drops the
// "1".
std::string cut_chars(std::string_view text, std::size_t max) {
    std::size_t i = 0, n = 0;
    while (i < text.size() && n < max) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++n;
    }
    return std::string(text.substr(0, i));
}

pennon_reports::Graphics& graphics_of(pennon_reports::Report& r) {
    if (!r.graphics) r.graphics = pennon_reports::Graphics{};
    return *r.graphics;
}

std::string hex_id(std::uint32_t id) { return fmt::format("0x{:04x}", id); }

// Rejects a bad name instead of cleaning it as game_name does. report_problem puts the text into
// JSON without escaping, so quotes, backslashes and control characters must not pass.
bool game_text(std::string_view s) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

}  // namespace

void note_started() {
    std::lock_guard lock(hooks().mutex);
    // Only the first call stores a time; later ones leave it, so session lengths keep counting
    // from the same moment.
    if (!hooks().started) hooks().started = std::chrono::system_clock::now();
}

std::optional<std::chrono::system_clock::time_point> started() {
    std::lock_guard lock(hooks().mutex);
    return hooks().started;
}

std::string_view backend_name(BackendKind kind) {
    // Indexed by the value of BackendKind, so the order must match the enum. A new kind needs its
    // name at the same position, or the lookup reads past the end.
    static constexpr std::string_view names[] = {"noop", "vulkan", "metal", "dx12", "gl", "webgpu"};
    return names[static_cast<std::size_t>(kind)];
}

// For example 16.66 becomes 166.6, rounds to 167 and gives 16.7.
double to_tenth(double v) { return std::round(v * 10.0) / 10.0; }

pennon_reports::Display display_of(const ShownScreen& screen, std::uint8_t hdr_cell) {
    // Rounds to a whole pixel count. Zero, negative and NaN values fail the comparison and give 0,
    // and large ones are clamped first, because casting a double that doesn't fit the integer type
    // is undefined.
    auto whole = [](double v) {
        const double r = std::round(v);
        return r > 0 ? static_cast<std::uint32_t>(std::min(r, 4294967295.0)) : 0u;
    };
    pennon_reports::Display d;
    // The mode size is multiplied by the scale: a width of 1536 at scale 1.25 is reported as 1920.
    d.width = whole(screen.mode_width * screen.scale);
    d.height = whole(screen.mode_height * screen.scale);
    d.scale = screen.scale;
    // Rounds millihertz to the nearest hertz: 59940 + 500 = 60440, which divides down to 60. The
    // sum is made in 64 bits so that adding 500 can't wrap.
    if (screen.refresh_millihertz)
        d.refresh_hz = static_cast<std::uint32_t>((std::uint64_t{*screen.refresh_millihertz} + 500) / 1000);
    if (hdr_cell == 1) d.hdr = false;
    if (hdr_cell == 2) d.hdr = true;
    d.window = screen.window;
    return d;
}

void window_shown(const ShownScreen& screen) {
    const auto display = display_of(screen, DISPLAY_HDR.load());
    pennon_reports::session::change(pennon_reports::folder(), [&](Record& r) { r.report.display = display; });
}

void window_size_now(std::pair<std::uint32_t, std::uint32_t> window) {
    pennon_reports::session::change(pennon_reports::folder(), [&](Record& r) {
        // Without a display section there is nothing to update; one is not created with only a
        // window size in it.
        if (r.report.display) r.report.display->window = window;
    });
}

// Joins the notes of a run into one crash message, so "a" and then "b" give "a; b". A text already
// contained in the message is not added again, even as part of a longer note. The result is cut to
// 500 characters, so once it is full later notes leave no trace. The crash section this creates
// also makes manual_parts skip the crash of the run before.
void note(std::string_view text) {
    pennon_reports::session::change(pennon_reports::folder(), [&](Record& r) {
        auto& crash = r.report.crash;
        if (!crash) crash = pennon_reports::Crash{};
        if (!crash->message) crash->message = cut_chars(text, 500);
        else if (crash->message->find(text) == std::string::npos)
            crash->message = cut_chars(fmt::format("{}; {}", *crash->message, text), 500);
    });
}

void gpu_lost(std::string description) {
    detached("gpu lost note",
             [d = std::move(description)] { note(fmt::format("the GPU was lost (first time this run): {}", d)); });
}

void graphics_replaced(const Adapter& a, bool cpu) {
    pennon_reports::session::change(pennon_reports::folder(), [&](Record& r) {
        auto& g = graphics_of(r.report);
        std::string name = cpu ? std::string("software") : std::string(backend_name(a.backend));
        // The prefix sets replacements apart from the other entries in the list, which the
        // trimming below must leave alone.
        g.api_tried.push_back("replaced:" + name);
        auto replaced = [](const std::string& s) { return s.starts_with("replaced:"); };
        // Drops the oldest replacements until 8 are left, the new one included, so repeated losses
        // can't grow the list without limit.
        while (std::count_if(g.api_tried.begin(), g.api_tried.end(), replaced) >= 9)
            g.api_tried.erase(std::find_if(g.api_tried.begin(), g.api_tried.end(), replaced));
        g.api_used = std::string(backend_name(a.backend));
        // With software drawing the list of cards stays as it was, since no card took over.
        if (cpu) return;
        auto& gpus = r.report.gpus;
        std::string vendor = hex_id(a.vendor), device = hex_id(a.device);
        auto match = gpus.end();
        // Finds the listed card that matches what the adapter tells. An id of 0 counts as unknown:
        // with both ids known both must match, with one known that one decides, and with neither
        // the first listed card is taken.
        if (a.vendor != 0 && a.device != 0)
            match = std::find_if(gpus.begin(), gpus.end(),
                                 [&](const auto& e) { return e.vendor == vendor && e.device == device; });
        else if (a.vendor != 0)
            match = std::find_if(gpus.begin(), gpus.end(), [&](const auto& e) { return e.vendor == vendor; });
        else if (a.device != 0)
            match = std::find_if(gpus.begin(), gpus.end(), [&](const auto& e) { return e.device == device; });
        else if (!gpus.empty()) match = gpus.begin();
        std::optional<pennon_reports::Gpu> found;
        // Copied out before the erase, which destroys the element; the card is put back at the
        // front below.
        if (match != gpus.end()) {
            found = *match;
            gpus.erase(match);
        }
        pennon_reports::Gpu first;
        // Without a device id the adapter tells too little to replace a known entry, so the old
        // one is kept and only its api changes. Otherwise the entry is built anew from the
        // adapter, and just the video memory size is carried over from the match.
        if (found && a.device == 0) {
            first = *found;
            first.api = std::string(backend_name(a.backend));
        } else {
            std::string driver = fmt::format("{} {}", a.driver, a.driver_info);
            // The joined text is at least one space even when both parts are empty; trimming turns
            // that into an empty driver string.
            auto b = driver.find_first_not_of(" \t\r\n");
            auto e = driver.find_last_not_of(" \t\r\n");
            first = pennon_reports::Gpu{a.name,
                                        vendor,
                                        device,
                                        b == std::string::npos ? "" : driver.substr(b, e - b + 1),
                                        std::string(backend_name(a.backend)),
                                        std::nullopt,
                                        found ? found->vram_mb : std::nullopt};
        }
        // Only the card in use carries an api name, so the others are cleared before it goes in
        // front.
        for (auto& e : gpus) e.api.clear();
        gpus.insert(gpus.begin(), std::move(first));
    });
}

void performance(Summary s) {
    detached("run facts", [s = std::move(s)] {
        pennon_reports::session::change(pennon_reports::folder(), [&](Record& r) {
            r.report.performance = pennon_reports::Performance{to_tenth(s.frame_ms_median), to_tenth(s.frame_ms_p95),
                                                               to_tenth(s.game_fps)};
            std::uint64_t peak = pennon_reports::PEAK_MEMORY.load();
            // A peak of 0 means nothing was measured and is reported as absent, not as zero
            // memory.
            r.report.memory_mb.process_peak = peak != 0 ? std::optional(peak) : std::nullopt;
            auto& g = graphics_of(r.report);
            g.quality = s.quality;
            if (s.multisampling) {
                g.msaa = s.multisampling->first;
                if (!r.report.gpus.empty()) r.report.gpus.front().memory_budget_mb = s.multisampling->second;
            }
            if (s.frame_split) {
                bool c = s.frame_split->cpu_frames > 0, gp = s.frame_split->gpu_frames > 0;
                // Tells which side drew frames: 120 cpu and 0 gpu frames give "cpu", and no frames
                // at all leave the field unset.
                g.frames_on = c && gp ? std::optional<std::string>("both")
                              : c     ? std::optional<std::string>("cpu")
                              : gp    ? std::optional<std::string>("gpu")
                                      : std::nullopt;
                double scale = s.frame_split->drawing_scale;
                // A scale close to full counts as full: 0.97 is stored as 1.0, while 0.8 stays as
                // it is.
                g.drawing_scale = scale >= 0.95 ? 1.0 : scale;
            }
        });
    });
}

void socket_ended(std::string text) {
    pennon_reports::session::change(pennon_reports::folder(), [&](Record& r) {
        if (!r.report.state) r.report.state = pennon_reports::State{};
        r.report.state->socket_end = std::move(text);
    });
}

void socket_minute(std::optional<std::string> text) {
    pennon_reports::session::change(pennon_reports::folder(), [&](Record& r) {
        if (!r.report.state) r.report.state = pennon_reports::State{};
        r.report.state->socket_minute = std::move(text);
    });
}

// Asks the launcher for its report form by leaving a small JSON file in the reports folder.
// Nothing happens without a folder or a launcher game, and later failures are only logged.
void report_problem() {
    auto folder = pennon_reports::folder();
    if (!folder) return;
    const char* value = pennon::read_switch("PENNON_LAUNCHER_GAME");
    if (value == nullptr) return;
    // Folder and game are copied into the job, because it runs after this function has returned.
    detached("report problem", [folder = *folder, g = std::string(value)] {
        auto fail = [](std::string_view why) {
            PENNON_WARN("pennon_desktop::reports", "Couldn't ask the launcher for the report form: {}", why);
        };
        if (!game_text(g)) return fail("invalid input");
        pennon_reports::create_private_folders(folder);
        // Written under another name and renamed when complete, so a reader of open-form.json
        // doesn't find half a request.
        auto temp = folder / "open-form.tmp";
        {
            std::FILE* f = std::fopen(temp.c_str(), "wb");
            if (f == nullptr) return fail(std::error_code(errno, std::generic_category()).message());
            std::string body = fmt::format(R"({{"game":"{}"}})", g);
            bool ok = std::fwrite(body.data(), 1, body.size(), f) == body.size();
            // Closing flushes the buffer and can fail even when fwrite succeeded. fclose stands
            // first in the condition so the file is closed after a failed write too.
            ok = (std::fclose(f) == 0) && ok;
            if (!ok) return fail("the request couldn't be written");
        }
        std::error_code ec;
        std::filesystem::rename(temp, folder / "open-form.json", ec);
        if (ec) fail(ec.message());
    });
}

std::string game_name(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Only kept characters count towards the 32. "My Game!" gives "mygame", and a text with
        // nothing to keep gives an empty string, which game_id passes over.
        if (out.size() == 32) break;
        if ((c >= 'A' && c <= 'Z')) out.push_back(pennon::to_ascii_lower(c));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') out.push_back(c);
    }
    return out;
}

std::string game_id(const std::optional<pennon_url::Url>& url) {
    if (const char* v = pennon::read_switch("PENNON_LAUNCHER_GAME")) {
        std::string g = game_name(v);
        if (!g.empty()) return g;
    }
    if (url && url->host() && !url->host()->empty()) {
        const std::string host = pennon::ascii_lowercase(*url->host());
        std::vector<std::string> labels;
        std::size_t start = 0;
        // Runs one step past the end so the last label is stored too; a host without dots gives
        // one label, and the list is never empty.
        for (std::size_t i = 0; i <= host.size(); ++i)
            if (i == host.size() || host[i] == '.') {
                labels.push_back(host.substr(start, i - start));
                start = i + 1;
            }
        // Takes the label before the last: "play.example.com" gives "example", and a single label
        // such as "localhost" is used whole. For the two names below the first label is taken
        // instead.
        std::string label = labels.size() >= 2 ? labels[labels.size() - 2] : labels[0];
        if (label == "orvex" || label == "fraymark") label = labels[0];
        std::string id = pennon_reports::known_game(label).value_or(label);
        std::string cleaned = game_name(id);
        if (!cleaned.empty()) return cleaned;
    }
    return "unknown";
}

void wait_for_hook_threads() {
    std::unique_lock lock(hooks().mutex);
    // Also waits for jobs that start meanwhile. Must not be called from a hook job, whose own
    // count would keep the wait from ending.
    hooks().done.wait(lock, [] { return hooks().running == 0; });
}

}  // namespace pennon_desktop::reports

/*
 * Ends the process after a fatal error, telling the user as well as the situation allows. Errors
 * and panics first end the running trials and then meet in one function, which shows a dialog or
 * writes to standard error, gives pending writes a short time to finish, flushes the output and
 * exits. What it needs from the rest of the program is registered beforehand in one mutex-guarded
 * state, plus an atomic hook. Until the main thread has been noted, no dialog can appear.
 */
#include "desktop/crash.hpp"

#include "base/backtrace.hpp"
#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/switches.hpp"
#include "desktop/build_info.hpp"
#include "desktop/display_probe.hpp"
#include "desktop/exit_status.hpp"
#include "desktop/reports/facts.hpp"
#include "desktop/reports/session.hpp"
#include "desktop/startup.hpp"
#include "platform/memory.hpp"
#include "platform/system.hpp"

#include <SDL.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace pennon_desktop {

namespace {

// A default thread id matches no running thread, so before main_thread is set every thread counts
// as "not main".
struct CrashState {
    std::mutex mutex;
    std::optional<std::filesystem::path> log_path;
    std::function<void(std::chrono::milliseconds)> wait_for_writes;
    std::thread::id main_thread;
};

CrashState& state() {
    // Allocated once and never freed, so a crash while static objects are being destroyed still
    // finds a usable mutex.
    static auto* s = new CrashState;
    return *s;
}

// The cheap refusals come first and the display probe last, since that one may have to wait.
bool dialog_allowed() {
    const char* off = pennon::read_switch("PENNON_CRASH_DIALOG");
    // Only the exact value "0" turns the dialog off; an empty or different value leaves it on.
    if (off != nullptr && std::string_view(off) == "0") return false;
    {
        // The lock ends with this block, so it isn't held during the probe.
        std::lock_guard lock(state().mutex);
        if (std::this_thread::get_id() != state().main_thread) return false;
    }
    // Nowhere to show it (a terminal session, CI, a display that is gone or
    // hangs): the report goes to standard error instead.
    return display_probe::display_answers(std::chrono::milliseconds(500));
}

}  // namespace

namespace crash {

const std::string& version() {
    static const std::string v = fmt::format("{} ({})", build_info::engine_version, build_info::short_commit);
    return v;
}

const std::string& system() {
    static const std::string s = [] {
        // Shifting by 20 turns bytes into units of 1,048,576: 8,589,934,592 bytes print as 8192.
        // An unknown size prints as 0.
        auto memory = pennon_platform::physical_memory().value_or(0) >> 20;
        auto cpu = pennon_reports::cpu::describe();
        return fmt::format("{}, {} MB of memory, CPU {}", pennon_platform::os_info().display(), memory, cpu.name);
    }();
    return s;
}

}  // namespace crash

void set_log_path(std::filesystem::path path) {
    std::lock_guard lock(state().mutex);
    if (!state().log_path) state().log_path = std::move(path);
}

std::optional<std::filesystem::path> log_path() {
    std::lock_guard lock(state().mutex);
    return state().log_path;
}

// Records the calling thread, so it has to be called on the main thread itself.
void note_main_thread() {
    std::lock_guard lock(state().mutex);
    state().main_thread = std::this_thread::get_id();
}

void set_wait_for_writes(std::function<void(std::chrono::milliseconds)> wait) {
    std::lock_guard lock(state().mutex);
    state().wait_for_writes = std::move(wait);
}

// With no log path the paragraph about the log is left out, blank line included.
std::string crash_dialog_text(std::string_view text, const std::optional<std::filesystem::path>& log) {
    std::string log_part = log ? fmt::format("The log is in:\n{}\n\n", log->string()) : std::string();
    return fmt::format(
        "{}\n\n{}Please report this, with the log, so that we can fix it. Thank you!\nPressing Yes will open the bug "
        "tracker in a browser window.",
        text, log_part);
}

std::string crash_report_text(std::string_view text, const std::optional<std::filesystem::path>& log) {
    std::string log_part = log ? fmt::format("The log is in:\n{}\n\n", log->string()) : std::string();
    return fmt::format("{}\n\n{}Please report this, with the log, so that we can fix it. Thank you!", text, log_part);
}

void show_crash(std::string_view text) {
    startup::tell_launcher_shown();
    std::string message = crash_dialog_text(text, log_path());
    // Both writers get every line queued so far before anything can block.
    pennon::log::flush();
    // Stays false when the dialog is refused and also when SDL fails to show it; both cases lead
    // to the report on standard error.
    bool shown = false;
    if (dialog_allowed()) {
        // The ids 1 and 0 are what SDL hands back in `pressed`. Return chooses Yes, Escape chooses
        // No.
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        };
        // SDL wants null-terminated strings, and both this copy and `message` must outlive the
        // call that shows the box.
        std::string title(product_title);
        SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR, nullptr, title.c_str(), message.c_str(), 2, buttons, nullptr};
        int pressed = -1;
        shown = SDL_ShowMessageBox(&data, &pressed) == 0;
        if (shown && pressed == 1 && !build_info::bug_tracker_url.empty())
            startup::open_url(build_info::bug_tracker_url);
    }
    if (!shown) std::fprintf(stderr, "%s\n", crash_report_text(text, log_path()).c_str());
    std::function<void(std::chrono::milliseconds)> wait;
    {
        // The callback is copied out so that the mutex is free while it runs, for up to two
        // seconds.
        std::lock_guard lock(state().mutex);
        wait = state().wait_for_writes;
    }
    if (wait) wait(std::chrono::seconds(2));
    // Picks up lines logged since the first flush, for example during the wait.
    pennon::log::flush();
    // _exit runs no destructors or exit handlers and doesn't flush stdio, so buffered output would
    // be lost without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(exit_status::crash);
}

namespace {
// Atomic because a crash on any thread may read it while another sets it; null means there is
// nothing to end.
std::atomic<void (*)()> end_trials_hook{nullptr};
void end_trials_now() {
    if (auto end = end_trials_hook.load()) end();
}
}  // namespace

void set_end_running_trials(void (*end)()) { end_trials_hook.store(end); }

void show_error(std::string_view text) {
    // Must come first, as show_crash never returns.
    end_trials_now();
    show_crash(text);
}

void install_panic_hook() {
    // The new hook needs the one it replaces, which is known only after set_panic_hook returns.
    // The lambda therefore captures an empty shared holder that the assignment then fills.
    auto previous = std::make_shared<pennon::PanicHook>();
    *previous = pennon::set_panic_hook([previous](const pennon::PanicInfo& info) {
        if (*previous) (*previous)(info);
        std::string_view payload = info.message.empty() ? std::string_view("panic occurred") : info.message;
        pennon_reports::session::note_panic(payload, info.location.file_name(), info.location.line());
        std::string described = fmt::format("panicked at {}:{}:\n{}\n\nStack trace:\n{}", info.location.file_name(),
                                            info.location.line(), payload, pennon::format_backtrace(info.backtrace));
        if (std::fprintf(stderr, "%s\n", described.c_str()) < 0) {
            std::fprintf(stderr, "failed printing to stderr\n");
        }
        // Logged before show_crash, whose flush then carries the panic and its stack trace into
        // the log that the dialog names.
        pennon::log::write("pennon_desktop::panic", pennon::log::Level::Error, described);
        end_trials_now();
        show_crash(fmt::format("{} has crashed.\n\n{}", product_title, payload));
    });
}

}  // namespace pennon_desktop

#pragma once
// What every fatal path ends in: the crash dialog and exit status 70, the panic
// hook, and the two descriptive texts that logs, records and dialogs share.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_desktop {

inline constexpr std::string_view product_title = "Orvex Games Launcher";

namespace crash {
// "8.1.0 (abcdef012)": the engine version and the build's short commit.
const std::string& version();
// "{os}, {MB} MB of memory, CPU {cpu}".
const std::string& system();
}  // namespace crash

// The path of this run's log; the first value set stays.
void set_log_path(std::filesystem::path path);
std::optional<std::filesystem::path> log_path();

// The main thread, noted at process start: only it may show a dialog.
void note_main_thread();

// Waits (at most the given time) for pending shared-object writes; set by the
// storage once it exists.
void set_wait_for_writes(std::function<void(std::chrono::milliseconds)> wait);

// Shows the crash dialog (unless PENNON_CRASH_DIALOG=0, off the main thread or
// without a display that answers; then the crash report goes to standard
// error, naming the log), flushes the logs, waits for the writer and ends the
// process with status 70.
[[noreturn]] void show_crash(std::string_view text);
// Ends the running backend trials (the hook below), then shows the crash.
[[noreturn]] void show_error(std::string_view text);

// What ends the running backend trials of the GUI shell, set once they exist;
// `show_error` and the panic hook call it first, so that only a process that
// dies without reporting leaves a trial file behind.
// Process-wide as the panic hook is: a crash reaches it from any thread,
// where no owner can be asked, and the trials it ends are the process's own
// locked files.
void set_end_running_trials(void (*end)());

// The dialog's text for a crash text.
std::string crash_dialog_text(std::string_view text, const std::optional<std::filesystem::path>& log);
// The report written to standard error when no dialog can be shown.
std::string crash_report_text(std::string_view text, const std::optional<std::filesystem::path>& log);

// The process-wide panic hook: records the crash in this run's record, logs the
// panic with its backtrace and shows the crash dialog.
void install_panic_hook();

}  // namespace pennon_desktop

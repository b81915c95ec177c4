#include "desktop/run.hpp"

#include "base/log.hpp"
#include "base/log_redact.hpp"
#include "desktop/build_info.hpp"
#include "desktop/crash.hpp"
#include "desktop/engine_cache.hpp"
#include "desktop/logging.hpp"
#include "desktop/openh264.hpp"
#include "desktop/report_hooks.hpp"
#include "desktop/reports/device_id.hpp"
#include "desktop/reports/facts.hpp"
#include "desktop/reports/queue.hpp"
#include "desktop/reports/session.hpp"
#include "desktop/session_bus.hpp"
#include "desktop/sigterm.hpp"
#include "desktop/startup.hpp"
#include "frontend-utils/socket_end/life.hpp"
#include "memory/reserve_alloc.hpp"
#include "platform/folders.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "base/try.hpp"

namespace pennon_desktop {

namespace {

constexpr std::string_view kRunLog = "pennon_desktop";

pennon::Error io(std::error_code ec) { return pennon::Error(ec.message()); }

// The movie's address as records keep it: without user name and password.
std::string without_user_info(const pennon_url::Url& url) {
    std::string href = url.href();
    if (url.username().empty() && url.password().empty()) return href;
    std::size_t start = href.find("://");
    std::size_t at = href.find('@', start);
    if (start == std::string::npos || at == std::string::npos) return href;
    return href.substr(0, start + 3) + href.substr(at + 1);
}

void run_records(const Opt& opt, const std::filesystem::path& log) {
    reports::note_started();
    // Decided once per process; without a configuration folder it stays in memory.
    // Only its folder is chosen here: the id itself waits for a report.
    pennon_reports::device_id::choose_folder(opt.config.empty() ? std::nullopt
                                                                : std::optional<std::filesystem::path>(opt.config));
    auto folder = pennon_reports::folder();
    if (folder) {
        // The crash text lies in the default cache folder, whatever the command line says.
        auto cache = pennon_platform::cache_home();
        pennon_reports::session::keep_crashed_runs(
            *folder, cache ? *cache / "pennon" / "log" / "crash.txt" : std::filesystem::path());
    }
    auto report = pennon_reports::new_report(reports::game_id(opt.movie), std::string(build_info::engine_version),
                                             std::string(build_info::short_commit), std::chrono::system_clock::now());
    if (opt.movie) report.game_url = without_user_info(*opt.movie);
    report.memory_mb.total = pennon_reports::total_memory_mb();
    report.memory_mb.free_at_report.reset();
    report.memory_mb.process_peak.reset();
    if (folder) pennon_reports::session::begin_run(*folder, std::move(report), log.string());
    if (folder) pennon_reports::Queue::remove_old_automatic_files_in_background(*folder);
}

}  // namespace

std::expected<int, pennon::Error> run(Opt opt, const App& app) {
    // Before any thread: it may change the environment. A bus answers its
    // Hello in milliseconds; a silent one costs this much once.
    const auto bus = session_bus::settle(std::chrono::seconds(1));
    // A launcher's cookie comes in the environment; --cookie given wins.
    if (auto handed = startup::take_launcher_cookie(); handed && !opt.cookie) opt.cookie = std::move(handed);
    // What the command line holds for servers stays out of every log line.
    if (opt.cookie) pennon::log::add_secret(*opt.cookie);
    if (opt.referer) pennon::log::add_secret(opt.referer->href());

    auto loaded = PENNON_TRY(GlobalPreferences::load(opt));
    GlobalPreferences prefs = std::move(loaded);

    auto wiped = check_engine_cache(opt.cache_directory, crash::version());

    auto log_path = choose_log_path(opt.cache_directory, prefs.log_filename_pattern());
    if (!log_path) return std::unexpected(io(log_path.error()));
    if (auto migrated = migrate_logs(opt.config, log_path->parent_path()); !migrated)
        PENNON_WARN(kRunLog, "Failed to migrate logs: {}", migrated.error().message());

    run_records(opt, *log_path);

    auto guard = install_logging(*log_path);
    if (!guard) return std::unexpected(io(guard.error()));

    PENNON_INFO(kRunLog, "Pennon {}, release {}, on {}", cli::version_text(), crash::version(), crash::system());
    PENNON_INFO(kRunLog, "{}", session_bus::describe(bus));
    pennon_memory::alloc_reserve::install(pennon_memory::alloc_reserve::GLOBAL);
    // Before any game socket: the run's record keeps their end and period lines.
    pennon_socket_end::set_listener([](const std::string& line) { reports::socket_ended(line); });
    pennon_socket_end::set_minute_listener(
        [](const std::optional<std::string>& line) { reports::socket_minute(line); });
    if (wiped) {
        if (wiped->failures.empty()) PENNON_INFO(kRunLog, "{}", wiped->line());
        else PENNON_WARN(kRunLog, "{}", wiped->line());
    }
    if (prefs.openh264_enabled()) openh264::preload(opt.cache_directory / "video");

    auto loop = std::make_shared<EventQueue>();
    quit_on_sigterm::install(EventLoopProxy(loop));
    auto status = app(prefs, *loop);
    if (!status) {
        PENNON_ERROR(kRunLog, "{}", status.error().display_chain());
        return status;
    }
    // The normal end: this run's record becomes the game's last run.
    if (auto folder = pennon_reports::folder()) pennon_reports::session::end_run(*folder);
    return status;
}

}  // namespace pennon_desktop

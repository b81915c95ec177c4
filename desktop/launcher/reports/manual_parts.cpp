/*
 * Assembles a manual report from the form's texts and what is on disk about the game's runs. The
 * game key is reduced to an id, the id selects the runs, and the first run, taken as the newest,
 * supplies the base report, the log and the test for a crash. choose_log picks the log and may add
 * a note, which crash_text_of then puts in the crash text. Missing folders or runs lead to a
 * thinner report, not to a failure.
 */
#include "desktop/launcher/reports/manual_parts.hpp"

#include "base/text.hpp"
#include "desktop/build_info.hpp"
#include "desktop/launcher/log/log.hpp"
#include "desktop/reports/facts.hpp"
#include "desktop/reports/send.hpp"
#include "desktop/reports/session.hpp"

#include <fstream>
#include <sstream>

namespace pennon_launcher::reports {

namespace {

namespace session = pennon_reports::session;
namespace fs = std::filesystem;

constexpr std::string_view LOG_NOT_FOUND = "The crashed run's log was not found.";
constexpr std::string_view LOG_FROM_RUN_BEFORE =
    "The crashed run's log was not found; the lines below are from the run before it.";

bool names_regular_file(const std::optional<std::string>& path) {
    std::error_code ec;
    // The error_code overload makes a failed look count as no file instead of throwing.
    return path && !path->empty() && fs::is_regular_file(*path, ec);
}

std::optional<std::string> whole_text_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // Only a failed open or a read error gives none; an empty file gives an empty text.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

struct LogChoice {
    std::optional<fs::path> log;
    std::optional<std::string> note;
};

// An unfinished newest run uses its own log if that file exists, else the log of the run before it
// with a note saying so, else no log and a note. In any other state the recorded path is taken
// without looking at the disk, and launcher.log stands in when there is no record of one.
LogChoice choose_log(const std::vector<session::Listed>& runs, const std::optional<fs::path>& log_folder) {
    auto launcher_log = [&]() -> LogChoice {
        if (log_folder) return {*log_folder / "launcher.log", std::nullopt};
        return {};
    };
    if (runs.empty()) return launcher_log();
    const auto& newest = runs.front();
    if (newest.state == session::RunState::Unfinished) {
        if (names_regular_file(newest.record.log)) return {fs::path(*newest.record.log), std::nullopt};
        if (runs.size() > 1 && names_regular_file(runs[1].record.log))
            return {fs::path(*runs[1].record.log), std::string(LOG_FROM_RUN_BEFORE)};
        return {std::nullopt, std::string(LOG_NOT_FOUND)};
    }
    if (newest.record.log) return {fs::path(*newest.record.log), std::nullopt};
    return launcher_log();
}

std::optional<std::string> crash_text_of(const std::vector<session::Listed>& runs,
                                         const std::optional<fs::path>& log_folder,
                                         const std::optional<std::string>& note) {
    if (runs.empty()) return std::nullopt;
    const auto& newest = runs.front();
    bool crashed = newest.state == session::RunState::Unfinished ||
                   (newest.state == session::RunState::Ended && newest.record.report.crash);
    if (crashed && log_folder) {
        fs::path file = *log_folder / "crash.txt";
        std::error_code ec;
        auto modified = fs::last_write_time(file, ec);
        if (!ec) {
            auto modified_sys = std::chrono::file_clock::to_sys(modified);
            // One crash.txt serves the whole log folder, so it counts only if written at or after
            // the newest run's start: for a run started at 12:00, a file from 11:50 belongs to
            // something earlier and is left out. The note follows on its own line, or stands alone
            // when there is no crash text.
            if (modified_sys >= newest.record.start_time())
                if (auto text = whole_text_of(file)) return note ? *text + "\n" + *note : *text;
        }
    }
    return note;
}

}  // namespace

// Drops characters outside the allowed set and lowercases the rest, stopping at 32 kept ones: "My
// Game!-2" becomes "mygame-2". A key with nothing left gives "unknown", so the id is never empty.
std::string game_id_of_key(std::string_view key) {
    std::string id;
    for (char c : key) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!keep) continue;
        id += pennon::to_ascii_lower(c);
        if (id.size() == 32) break;
    }
    return id.empty() ? "unknown" : id;
}

Parts manual_parts(std::string_view game_key, std::string_view reason, std::string_view description,
                   std::string_view character, const std::optional<fs::path>& reports_folder,
                   const std::optional<fs::path>& log_folder, std::chrono::system_clock::time_point now) {
    std::string game = game_id_of_key(game_key);
    std::vector<session::Listed> runs;
    if (reports_folder) runs = session::runs_of(*reports_folder, game);

    pennon_reports::Report report;
    if (!runs.empty()) {
        // Copied whole, so whatever isn't overwritten below still describes that run.
        report = runs.front().record.report;
    } else {
        report = pennon_reports::new_report(game, std::string(pennon_desktop::build_info::engine_version),
                                            std::string(pennon_desktop::build_info::short_commit), now);
        report.game_url.reset();
    }
    report.kind = "manual";
    report.game = game;
    report.time = pennon_reports::iso_time(now);
    report.reason = std::string(reason);
    // Cleared first because the copied report may carry a value; it is set again only for a run
    // still in progress.
    report.session_seconds.reset();
    if (!runs.empty() && runs.front().state == session::RunState::Running) {
        auto since = now - runs.front().record.start_time();
        // A start time ahead of now would turn into a huge number in the unsigned cast, so the
        // field stays unset then. An elapsed 90.7 s is stored as 90.
        if (since.count() >= 0)
            report.session_seconds =
                static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
    }
    // Measured now, replacing the figure copied from the run.
    report.memory_mb.free_at_report = pennon_reports::free_memory_mb();

    LogChoice choice = choose_log(runs, log_folder);
    pennon_reports::ManualParts parts;
    parts.description = std::string(description);
    parts.character = std::string(character);
    parts.crash_text = crash_text_of(runs, log_folder, choice.note);
    if (choice.log) parts.log_digest = pennon_reports::send::log_tail(*choice.log);
    return {std::move(report), std::move(parts)};
}

// Fills in the real folders and the current time, then leaves the work to the overload above.
Parts manual_parts(std::string_view game_key, std::string_view reason, std::string_view description,
                   std::string_view character) {
    return manual_parts(game_key, reason, description, character, pennon_reports::folder(), log_folder(),
                        std::chrono::system_clock::now());
}

}  // namespace pennon_launcher::reports

/*
 * Builds the report a user sends by hand, from a copy of the current run's report or, when no run
 * is recorded, from a new one. The copy is brought up to now (time, session length, free memory),
 * so the stored record is not changed. A recent crash of the run before is added only when the
 * report has no crash section, and the log digest is made last.
 */
#include "desktop/report_parts.hpp"

#include "desktop/build_info.hpp"
#include "desktop/report_hooks.hpp"
#include "desktop/reports/facts.hpp"
#include "desktop/reports/send.hpp"
#include "desktop/reports/session.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace pennon_desktop::reports {

namespace {

namespace session = pennon_reports::session;

// Gives nothing when the file can't be opened or read; an empty file gives an empty string.
std::optional<std::string> read_whole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

std::int64_t epoch_of(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// A crash of the run before, kept at this start-up and at most a day old.
void add_recent_crash(pennon_reports::Report& report, pennon_reports::ManualParts& parts,
                      const std::filesystem::path& folder, std::chrono::system_clock::time_point now) {
    std::filesystem::path path = session::crashed_path(folder, report.game);
    // A crash file that is missing, unreadable or not parsable adds nothing and is left in place.
    auto text = read_whole(path);
    if (!text) return;
    auto crashed = session::crashed_from_json(*text);
    if (!crashed) return;
    std::int64_t n = epoch_of(now);
    auto kept = static_cast<std::int64_t>(crashed->kept);
    // An age of exactly 86400 seconds still counts; one second more, or a time in the future after
    // the clock was set back, removes the file.
    if (n < kept || n - kept >= 86401) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return;
    }
    report.crash = crashed->crash;
    // The first sentence tells the reader that this crash isn't from the run being reported.
    parts.crash_text = fmt::format("The run before this one ended in a crash.\n{}", crashed->crash_text.value_or(""));
}

}  // namespace

std::pair<pennon_reports::Report, pennon_reports::ManualParts> manual_parts(
    std::string_view reason, std::string_view description, std::string_view character,
    const std::optional<std::filesystem::path>& folder, std::chrono::system_clock::time_point now) {
    pennon_reports::Report report;
    bool copied = false;
    {
        auto& slot = session::current();
        // Held only while the report is copied; the edits below work on the copy.
        std::lock_guard lock(slot.mutex);
        if (slot.current) {
            report = slot.current->record.report;
            report.time = pennon_reports::iso_time(now);
            copied = true;
        }
    }
    if (!copied)
        report = pennon_reports::new_report(game_id(std::nullopt), std::string(build_info::engine_version),
                                            std::string(build_info::short_commit), now);
    report.kind = "manual";
    report.reason = std::string(reason);
    // Clears a value that came with the copy, so the field stays unset when the start time is
    // unknown or lies after now.
    report.session_seconds.reset();
    if (auto t0 = started(); t0 && now >= *t0)
        report.session_seconds = static_cast<std::uint64_t>(epoch_of(now) - epoch_of(*t0));
    report.memory_mb.free_at_report = pennon_reports::free_memory_mb();
    pennon_reports::ManualParts parts;
    // Needs report.game for the path of the crash file, so it must come after the report is filled
    // in.
    if (!report.crash && folder) add_recent_crash(report, parts, *folder, now);
    parts.description = std::string(description);
    parts.character = std::string(character);
    std::optional<std::string> log;
    {
        auto& slot = session::current();
        std::lock_guard lock(slot.mutex);
        if (slot.current) log = slot.current->record.log;
    }
    // Done after the lock is released, so work on the log doesn't hold up others who need the
    // record.
    if (log) parts.log_digest = pennon_reports::send::log_tail(*log);
    parts.alt_engine_numbers = false;
    return {std::move(report), std::move(parts)};
}

std::pair<pennon_reports::Report, pennon_reports::ManualParts> manual_parts(std::string_view reason,
                                                                            std::string_view description,
                                                                            std::string_view character) {
    return manual_parts(reason, description, character, pennon_reports::folder(), std::chrono::system_clock::now());
}

}  // namespace pennon_desktop::reports

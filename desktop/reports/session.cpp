/*
 * Tracks runs of the program in files, so that a later run can tell which earlier ones died.
 * begin_run() writes `sessions/<pid>.json` beside a `.lock` file that the process keeps locked;
 * end_run() writes the record to `last/` and removes both. keep_crashed_runs() takes a session
 * whose lock is free as dead and saves its crash under `crashed/`, and runs_of() lists a game's
 * runs with their states. The process's own run sits in the slot from current(), which is read and
 * changed under its mutex.
 */
#include "desktop/reports/session.hpp"

#include "platform/folders.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "base/try.hpp"

namespace pennon_reports {

using json = nlohmann::json;

namespace {

std::uint64_t seconds_since_epoch(std::chrono::system_clock::time_point t) {
    auto s = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    // A time before 1970 becomes 0; the bare cast would wrap it round to a huge number.
    return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

std::uint64_t millis_since_epoch(std::chrono::system_clock::time_point t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::optional<std::string> read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    // An empty file gives an empty string, while none means that the file could not be opened.
    return s.str();
}

// Written whole, private to the user.
bool write_private(const std::filesystem::path& p, std::string_view bytes) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    // One write may take fewer bytes than asked for, so the loop drops what was taken and goes on
    // with the rest. A call broken off by a signal is repeated.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // close() stands first so that it also runs after a failed write; its own failure makes the
    // result false too.
    return ::close(fd) == 0 && ok;
}

std::optional<std::uint32_t> run_number(std::string_view stem) {
    // from_chars does not accept a "+", so one is removed by hand. "+12" and "12" give 12; "12x",
    // "-1" and 4294967296, which is too large for 32 bits, give none.
    if (!stem.empty() && stem.front() == '+') stem.remove_prefix(1);
    if (stem.empty()) return std::nullopt;
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(stem.data(), stem.data() + stem.size(), v);
    if (ec != std::errc() || end != stem.data() + stem.size()) return std::nullopt;
    return v;
}

// The file's stem and extension, taken apart at the last "." (a name whose only
// "." is its first character is all stem).
std::pair<std::string, std::string> split_name(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// Whether a live process holds the lock file's lock; none when it can't be opened.
std::optional<bool> lock_is_held(const std::filesystem::path& lock) {
    int fd = ::open(lock.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Tries to take the lock without waiting. flock belongs to the open file, not the process, so
    // a lock this process holds through another descriptor also counts as held. If the attempt
    // succeeds, the close below lets the lock go again.
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Counts UTF-8 characters, not bytes, and takes the continuation bytes along with their lead byte,
// so no character is split. "né!" with a limit of 2 gives the three bytes of "né".
std::string cut_chars(std::string_view text, std::size_t max_chars) {
    std::size_t i = 0, n = 0;
    while (i < text.size() && n < max_chars) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++n;
    }
    return std::string(text.substr(0, i));
}

}  // namespace

// Only names the folder. begin_run(), end_run() and keep_crashed_runs() create the subfolders they
// write to.
std::optional<std::filesystem::path> folder() {
    auto data = pennon_platform::data_home();
    if (!data) return std::nullopt;
    return *data / "pennon" / "reports";
}

void create_private_folders(const std::filesystem::path& path) {
    std::filesystem::path built;
    for (const auto& part : path) {
        built /= part;
        // Works from the top down: "/a/b" comes by as "/", "/a" and "/a/b", and the root is
        // skipped. mkdir fails on a folder that exists, which is ignored, and such a folder keeps
        // its mode.
        if (built.empty() || built == built.root_path()) continue;
        ::mkdir(built.c_str(), 0700);
    }
}

std::string iso_time(std::chrono::system_clock::time_point t) {
    std::uint64_t s = seconds_since_epoch(t);
    // The date is worked out in years that begin on March 1, which puts the leap day at the end of
    // the year, and in blocks of 400 years, which all have 146097 days.
    std::int64_t z = static_cast<std::int64_t>(s / 86400) + 719468;
    std::int64_t era = z / 146097;
    auto doe = static_cast<std::uint64_t>(z - era * 146097);
    std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::uint64_t mp = (5 * doy + 2) / 153;
    std::uint64_t d = doy - (153 * mp + 2) / 5 + 1;
    std::uint64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February end the March-based year, so they belong to the next calendar year. For
    // s = 0: z is 719468, era 4, yoe 369, y 1969, doy 306, mp 10, d 1 and m 1, so y becomes 1970
    // and the date is 1970-01-01.
    if (m <= 2) ++y;
    std::uint64_t sod = s % 86400;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", y, m, d, sod / 3600, sod / 60 % 60, sod % 60);
}

// The name becomes part of a path, so separators and a leading "." are refused. "my game" has a
// space and gives "unknown", as does every other refused name.
std::string file_stem_of_game(std::string_view game) {
    bool ok = !game.empty() && game.size() <= 64 && game.front() != '.';
    for (char c : game)
        ok &= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    return ok ? std::string(game) : std::string("unknown");
}

namespace session {

std::chrono::system_clock::time_point Record::start_time() const {
    using namespace std::chrono;
    // A started_ms of 0 counts as not recorded, and the whole seconds are used instead.
    if (started_ms != 0) return system_clock::time_point(milliseconds(started_ms));
    return system_clock::time_point(seconds(started));
}

std::string to_json(const Record& r) {
    // The report is already JSON text and goes in as it is; the doubled braces are literal ones
    // for fmt.
    return fmt::format(R"({{"report":{},"log":{},"started":{},"started_ms":{}}})", pennon_reports::to_json(r.report),
                       r.log ? json(*r.log).dump() : "null", r.started, r.started_ms);
}

// Accepts an object or an array with the members in the order report, log, started, started_ms.
// Both forms only set pointers into `v`, so the checks after them are shared.
std::expected<Record, pennon::Error> record_from_json(std::string_view text) {
    auto v = PENNON_TRY(parse_strict(text));
    const json& j = v;
    const json* report = nullptr;
    const json* log = nullptr;
    const json* started = nullptr;
    const json* started_ms = nullptr;
    if (j.is_object()) {
        auto find = [&](const char* k) -> const json* {
            auto it = j.find(k);
            return it == j.end() ? nullptr : &*it;
        };
        report = find("report");
        log = find("log");
        started = find("started");
        started_ms = find("started_ms");
    } else if (j.is_array()) {
        // The last element, started_ms, may be left out.
        if (j.size() < 3 || j.size() > 4)
            return std::unexpected(pennon::Error(fmt::format("invalid length {}", j.size())));
        report = &j[0];
        log = &j[1];
        started = &j[2];
        if (j.size() == 4) started_ms = &j[3];
    } else {
        return std::unexpected(pennon::Error("invalid type: expected struct Record"));
    }
    if (!report) return std::unexpected(pennon::Error("missing field `report`"));
    if (!started) return std::unexpected(pennon::Error("missing field `started`"));
    Record r;
    auto rep = PENNON_TRY(report_of_value(*report));
    r.report = std::move(rep);
    // A missing log and a null log both mean none.
    if (log && !log->is_null()) {
        if (!log->is_string()) return std::unexpected(pennon::Error("invalid type: expected a path"));
        r.log = log->get<std::string>();
    }
    // The parser stores an integer as unsigned only if it is not negative and fits 64 bits, so -1,
    // 1.0 and "1" are refused.
    if (!started->is_number_unsigned()) return std::unexpected(pennon::Error("invalid type: expected u64"));
    r.started = started->get<std::uint64_t>();
    if (started_ms) {
        if (!started_ms->is_number_unsigned()) return std::unexpected(pennon::Error("invalid type: expected u64"));
        r.started_ms = started_ms->get<std::uint64_t>();
    }
    return r;
}

std::string to_json(const Crashed& c) {
    return fmt::format(
        R"({{"crash":{},"crash_text":{},"kept":{}}})", c.crash ? pennon_reports::to_json(*c.crash) : "null",
        c.crash_text ? json(*c.crash_text).dump(-1, ' ', false, json::error_handler_t::replace) : "null", c.kept);
}

// Reads an object or an array of exactly three elements. Only `kept` is required; a missing or
// null crash or crash_text stays none.
std::expected<Crashed, pennon::Error> crashed_from_json(std::string_view text) {
    auto v = PENNON_TRY(parse_strict(text));
    const json& j = v;
    const json* crash = nullptr;
    const json* crash_text = nullptr;
    const json* kept = nullptr;
    if (j.is_object()) {
        if (auto it = j.find("crash"); it != j.end()) crash = &*it;
        if (auto it = j.find("crash_text"); it != j.end()) crash_text = &*it;
        if (auto it = j.find("kept"); it != j.end()) kept = &*it;
    } else if (j.is_array() && j.size() == 3) {
        crash = &j[0];
        crash_text = &j[1];
        kept = &j[2];
    } else {
        return std::unexpected(pennon::Error("invalid type: expected struct Crashed"));
    }
    if (!kept) return std::unexpected(pennon::Error("missing field `kept`"));
    Crashed c;
    if (crash) {
        auto cr = PENNON_TRY(crash_of_value(*crash));
        c.crash = cr;
    }
    if (crash_text && !crash_text->is_null()) {
        if (!crash_text->is_string()) return std::unexpected(pennon::Error("invalid type: expected a string"));
        c.crash_text = crash_text->get<std::string>();
    }
    if (!kept->is_number_unsigned()) return std::unexpected(pennon::Error("invalid type: expected u64"));
    c.kept = kept->get<std::uint64_t>();
    return c;
}

CurrentSlot& current() {
    // Created on first use and never destroyed, so the slot can still be used while other static
    // objects are being torn down at exit.
    static auto* slot = new CurrentSlot;
    return *slot;
}

// Takes the sessions folder itself, whereas forget() takes the reports folder above it. The text
// goes to a `.tmp` file that is then renamed over the target, so a reader finds the old record or
// the new one, not half of one. If the temporary file can't be written, the old record stays.
void write(const std::filesystem::path& folder, std::uint32_t run, const Record& r) {
    std::string text = to_json(r);
    auto target = folder / fmt::format("{}.json", run);
    auto temp = folder / fmt::format("{}.tmp", run);
    if (!write_private(temp, text)) return;
    ::rename(temp.c_str(), target.c_str());
}

void forget(const std::filesystem::path& reports, std::uint32_t run) {
    std::error_code ec;
    std::filesystem::remove(reports / "sessions" / fmt::format("{}.lock", run), ec);
    std::filesystem::remove(reports / "sessions" / fmt::format("{}.json", run), ec);
}

std::filesystem::path crashed_path(const std::filesystem::path& reports, std::string_view game) {
    // There is one file per stem, so a later crash replaces the one kept before.
    return reports / "crashed" / (file_stem_of_game(game) + ".json");
}

void keep_crashed_runs(const std::filesystem::path& reports, const std::filesystem::path& crash_text_file) {
    std::optional<std::uint32_t> own;
    {
        // The number is copied under the mutex, which is then released, so the slow file work
        // below does not block other threads.
        std::lock_guard lock(current().mutex);
        if (current().current) own = current().current->run;
    }
    std::vector<Record> dead;
    std::error_code ec;
    auto sessions = reports / "sessions";
    for (std::filesystem::directory_iterator it(sessions, ec), end; !ec && it != end; it.increment(ec)) {
        auto [stem, ext] = split_name(it->path().filename().string());
        auto run = run_number(stem);
        if (!run || run == own || ext != "lock") continue;
        auto held = lock_is_held(it->path());
        // A lock file that can't be opened says nothing about its run, so that run is left alone,
        // as is one that still lives.
        if (!held || *held) continue;
        // The record must be read before forget() removes it. A session whose record is missing or
        // unreadable is removed all the same.
        if (auto text = read_text(sessions / fmt::format("{}.json", *run)))
            if (auto record = record_from_json(*text)) dead.push_back(std::move(*record));
        forget(reports, *run);
    }
    for (const auto& r : dead) {
        Crashed c;
        c.crash = r.report.crash;
        std::error_code e2;
        auto modified = std::filesystem::last_write_time(crash_text_file, e2);
        if (!e2) {
            auto modified_sys = std::chrono::file_clock::to_sys(modified);
            // The text file is not tied to a run, so only its time links them: one last written
            // before this run started must belong to something earlier.
            if (modified_sys >= r.start_time())
                if (auto text = read_text(crash_text_file)) c.crash_text = cut_chars(*text, 4000);
        }
        // A run that died without a recorded crash or a crash text leaves nothing to keep.
        if (!c.crash && !c.crash_text) continue;
        c.kept = seconds_since_epoch(std::chrono::system_clock::now());
        auto path = crashed_path(reports, r.report.game);
        create_private_folders(path.parent_path());
        (void)write_private(path, to_json(c));
    }
}

void begin_run(const std::filesystem::path& reports, Report report, std::optional<std::string> log) {
    auto sessions = reports / "sessions";
    create_private_folders(sessions);
    auto run = static_cast<std::uint32_t>(::getpid());
    // O_CLOEXEC also matters for the lock: a child program that inherited the descriptor could
    // hold the lock after this process has died, and the run would still look alive.
    int fd = ::open((sessions / fmt::format("{}.lock", run)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
    }
    auto now = std::chrono::system_clock::now();
    // Both times come from the same `now`, so the seconds and the milliseconds agree.
    Record r{std::move(report), std::move(log), seconds_since_epoch(now), millis_since_epoch(now)};
    write(sessions, run, r);
    std::lock_guard lock(current().mutex);
    if (current().current && current().current->lock_fd >= 0) ::close(current().current->lock_fd);
    // The descriptor stays open in the slot, and the lock with it, until end_run() closes it or
    // the system does so when the process dies.
    current().current = Current{std::move(r), std::chrono::steady_clock::now(), run, fd};
}

void note_panic(std::string_view message, std::string_view file, std::uint32_t line) {
    CurrentSlot& slot = current();
    // Doesn't wait for the mutex: if another thread holds it, the panic goes unrecorded, but the
    // failing thread is not blocked.
    std::unique_lock lock(slot.mutex, std::try_to_lock);
    if (!lock.owns_lock() || !slot.current) return;
    // `module` receives the place in the source, such as "main.cpp:42". The record is written out
    // at once because the process may not reach end_run(); keep_crashed_runs() finds it there in a
    // later run.
    slot.current->record.report.crash = Crash{std::nullopt, fmt::format("{}:{}", file, line), cut_chars(message, 500)};
    if (auto reports = folder()) write(*reports / "sessions", slot.current->run, slot.current->record);
}

void end_run(const std::filesystem::path& reports) {
    std::optional<Current> run;
    {
        std::lock_guard lock(current().mutex);
        // Empties the slot in one step, so a second call finds no run and returns, and the file
        // work happens outside the mutex.
        run.swap(current().current);
    }
    if (!run) return;
    if (run->lock_fd >= 0) ::close(run->lock_fd);
    auto last = reports / "last";
    create_private_folders(last);
    (void)write_private(last / (file_stem_of_game(run->record.report.game) + ".json"), to_json(run->record));
    // Removed only after the copy in `last` has been written.
    forget(reports, run->run);
}

std::vector<Listed> runs_of(const std::filesystem::path& reports, std::string_view game) {
    std::optional<std::uint32_t> own;
    {
        std::lock_guard lock(current().mutex);
        if (current().current) own = current().current->run;
    }
    std::vector<Listed> list;
    std::error_code ec;
    auto sessions = reports / "sessions";
    for (std::filesystem::directory_iterator it(sessions, ec), end; !ec && it != end; it.increment(ec)) {
        auto [stem, ext] = split_name(it->path().filename().string());
        // This also passes over the `.lock` and `.tmp` files in the same folder.
        if (stem.empty() || ext != "json") continue;
        auto text = read_text(it->path());
        if (!text) continue;
        auto record = record_from_json(*text);
        if (!record || record->report.game != game) continue;
        auto run = run_number(stem);
        auto held = lock_is_held(sessions / (stem + ".lock"));
        // The test of `run` itself is needed: a stem that is no number gives none, which would
        // equal an `own` of none. A missing lock file means Unfinished, except for this process's
        // own run.
        RunState state = (held && *held)       ? RunState::Running
                         : (run && run == own) ? RunState::Running
                                               : RunState::Unfinished;
        list.push_back({std::move(*record), run, state});
    }
    // The file in `last` is found by the game's stem; its name holds no run number, so none is
    // listed.
    if (auto text = read_text(reports / "last" / (file_stem_of_game(game) + ".json")))
        if (auto record = record_from_json(*text)) list.push_back({std::move(*record), std::nullopt, RunState::Ended});
    auto rank = [](RunState s) { return s == RunState::Running ? 2 : s == RunState::Ended ? 1 : 0; };
    // Newest first. At equal start times a running one comes before an ended one and that before
    // an unfinished one; entries equal in both keep the order in which they were found.
    std::stable_sort(list.begin(), list.end(), [&](const Listed& a, const Listed& b) {
        auto ta = a.record.start_time(), tb = b.record.start_time();
        if (ta != tb) return ta > tb;
        return rank(a.state) > rank(b.state);
    });
    return list;
}

}  // namespace session

}  // namespace pennon_reports

/*
 * Checks how runs of a game are kept on disk. begin_run puts a record and a lock file, both named
 * by process id, into "sessions"; change edits the record, and end_run moves it to "last" under
 * the game's name. keep_crashed_runs goes through the lock files left behind, takes a run whose
 * lock is free as dead, and leaves a crash note if there is something to tell. Each test works in
 * its own temporary folder, so the records of one never reach another.
 */
#include "desktop/reports/session.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>

namespace pennon_reports::session {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp writes the chosen name over the X letters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pennon-reports-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    // Runs as well when an ASSERT leaves the test early.
    ~TempFolder() { fs::remove_all(path); }
};

// Tests tell runs apart by the game, since crash notes and last records are filed under it and not
// under the process id.
Report report_of(std::string game) {
    Report r;
    r.game = std::move(game);
    r.time = "t";
    r.app = {"8.1.0", "c", "linux"};
    r.os = {"n", "v", "x86_64"};
    r.cpu = {"c", std::nullopt, 1, "f"};
    return r;
}

void write_file(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so the file is closed by the end of the statement and can be read
    // at once.
    std::ofstream(p, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Session, RecordJson) {
    Record r{report_of("g"), "/tmp/pennon.log", 10, 10500};
    auto back = record_from_json(to_json(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, r);
    // The log and started_ms may be missing, the latter then being 0, and blanks around the object
    // do no harm.
    auto no_ms = record_from_json(R"( {"report":)" + pennon_reports::to_json(r.report) + R"(,"started":7} )");
    ASSERT_TRUE(no_ms);
    EXPECT_EQ(no_ms->started_ms, 0u);
    EXPECT_FALSE(no_ms->log);
    EXPECT_FALSE(record_from_json(R"({"report":)" + pennon_reports::to_json(r.report) + R"(,"log":null})"));
    // Text after the end of the value makes the record unreadable.
    EXPECT_FALSE(record_from_json(to_json(r) + "x"));
    // A record may also be an array with its members in order. It may stop early: here started_ms
    // is left off.
    auto array = record_from_json("[" + pennon_reports::to_json(r.report) + R"(,null,5])");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->started, 5u);
}

TEST(Session, DeadRunsLeaveCrashRecordsLiveOnesStay) {
    TempFolder reports;
    auto sessions = reports.path / "sessions";
    fs::create_directories(sessions);
    // 517: dead, with a crash section; 518: dead, nothing to say; 519: a lock
    // without a record; 520: alive (its lock held here); abc.lock and a record
    // without a lock are not looked at.
    Report crashed = report_of("zeta");
    crashed.crash = Crash{std::nullopt, "a.cpp:3", "boom"};
    write_file(sessions / "517.json", to_json(Record{crashed, std::nullopt, 1, 0}));
    write_file(sessions / "517.lock", "");
    write_file(sessions / "518.json", to_json(Record{report_of("quiet"), std::nullopt, 1, 0}));
    write_file(sessions / "518.lock", "");
    write_file(sessions / "519.lock", "");
    write_file(sessions / "520.json", to_json(Record{report_of("alive"), std::nullopt, 1, 0}));
    write_file(sessions / "520.lock", "");
    write_file(sessions / "abc.lock", "");
    write_file(sessions / "12.json", to_json(Record{report_of("lone"), std::nullopt, 1, 0}));
    int other = ::open((sessions / "520.lock").c_str(), O_WRONLY);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // The live lock must be held by another open file description: flock locks
    // are per description, so a child process holds it.
    pid_t child = ::fork();
    // The child shares the parent's open file description, so the lock stays held after the parent
    // closes its copy, until the child dies. _exit keeps the child from running the test program's
    // exit handlers.
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ::close(other);

    // Has to run while the child is alive, for its death frees the lock of 520. The crash text
    // file named here does not exist.
    keep_crashed_runs(reports.path, reports.path / "no-crash.txt");
    ::kill(child, SIGKILL);
    // Waiting reaps the killed child, so no zombie is left behind.
    int status = 0;
    ::waitpid(child, &status, 0);

    for (auto gone : {"517.json", "517.lock", "518.json", "518.lock", "519.lock"})
        EXPECT_FALSE(fs::exists(sessions / gone)) << gone;
    for (auto kept : {"520.json", "520.lock", "abc.lock", "12.json"}) EXPECT_TRUE(fs::exists(sessions / kept)) << kept;
    auto note = crashed_from_json(read_file(crashed_path(reports.path, "zeta")));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->crash->module, "a.cpp:3");
    EXPECT_FALSE(note->crash_text);
    // The record of 518 is gone, yet without a crash section or crash text it leaves no note.
    EXPECT_FALSE(fs::exists(crashed_path(reports.path, "quiet")));
}

TEST(Session, CrashTextOfTheRunIsKeptCut) {
    TempFolder reports;
    auto sessions = reports.path / "sessions";
    auto crash_text = reports.path / "crash.txt";
    write_file(crash_text, std::string(10000, 'x'));
    // One run started long before the text was written, one long after.
    write_file(sessions / "30.json", to_json(Record{report_of("early"), std::nullopt, 1, 0}));
    write_file(sessions / "30.lock", "");
    // This start time lies in the year 2096, after the text was written, so the text cannot come
    // from this run.
    write_file(sessions / "31.json", to_json(Record{report_of("late"), std::nullopt, 4000000000, 0}));
    write_file(sessions / "31.lock", "");
    keep_crashed_runs(reports.path, crash_text);
    // The record has no crash section; the crash text alone is enough for a note.
    auto early = crashed_from_json(read_file(crashed_path(reports.path, "early")));
    ASSERT_TRUE(early);
    // Of the 10000 characters written, 4000 are kept.
    EXPECT_EQ(early->crash_text->size(), 4000u);
    EXPECT_FALSE(fs::exists(crashed_path(reports.path, "late")));
}

TEST(Session, ARunBeginsAndEndsPrivately) {
    TempFolder reports;
    begin_run(reports.path, report_of("game"), "/x/pennon.log");
    auto pid = std::to_string(::getpid());
    auto record = reports.path / "sessions" / (pid + ".json");
    struct stat st {};
    ASSERT_EQ(::stat(record.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: the owner alone may read the
    // record or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((reports.path / "sessions").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    auto listed = runs_of(reports.path, "game");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].state, RunState::Running);

    // Changes the stored record of this process while its run goes on; the next line looks for the
    // new text in the file itself.
    change(reports.path, [](Record& r) { r.report.crash = Crash{std::nullopt, std::nullopt, "note"}; });
    EXPECT_NE(read_file(record).find("\"note\""), std::string::npos);

    end_run(reports.path);
    EXPECT_FALSE(fs::exists(record));
    EXPECT_FALSE(fs::exists(reports.path / "sessions" / (pid + ".lock")));
    // Ending a run keeps its record, now under the game's name, so runs_of still lists one run,
    // with another state.
    auto last = record_from_json(read_file(reports.path / "last" / "game.json"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->log, "/x/pennon.log");
    listed = runs_of(reports.path, "game");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].state, RunState::Ended);
}

}  // namespace
}  // namespace pennon_reports::session

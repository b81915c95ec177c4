// Whole player processes: started, asked to quit, killed and crashed, waiting
// only on their pipes and their exit.
#include "desktop/reports/session.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace process_test {

namespace {

namespace fs = std::filesystem;

struct Home {
    fs::path path;
    Home() {
        char pattern[] = "/tmp/pennon-process-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~Home() { fs::remove_all(path); }
    fs::path log() const { return path / "cache" / "pennon" / "log" / "pennon.log"; }
    fs::path reports() const { return path / "data" / "pennon" / "reports"; }
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct Child {
    pid_t pid = -1;
    int ready = -1;   // read end of descriptor 3
    fs::path output;  // standard output and error
};

Child start(const Home& home, const char* program, std::vector<std::string> args, std::string mode = "wait") {
    Child c;
    c.output = home.path /
               ("out-" + std::to_string(::time(nullptr)) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(&c)));
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, c.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> env = {
        "HOME=" + home.path.string(),
        "XDG_CONFIG_HOME=" + (home.path / "config").string(),
        "XDG_DATA_HOME=" + (home.path / "data").string(),
        "XDG_CACHE_HOME=" + (home.path / "cache").string(),
        "PENNON_CRASH_DIALOG=0",
        "PENNON_TEST_MODE=" + mode,
        "PATH=/usr/bin:/bin",
    };
    args.insert(args.begin(), program);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&c.pid, program, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    c.ready = fds[0];
    return c;
}

// Blocks until the child says it is ready; false when it ended first.
bool wait_ready(const Child& c) {
    char buf[6];
    std::size_t got = 0;
    while (got < sizeof buf) {
        ssize_t n = ::read(c.ready, buf + got, sizeof buf - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return std::string_view(buf, 6) == "ready\n";
}

int wait_exit(Child& c) {
    int status = 0;
    EXPECT_EQ(::waitpid(c.pid, &status, 0), c.pid);
    ::close(c.ready);
    return status;
}

TEST(Process, SigtermQuitsOnceAndInOrder) {
    Home home;
    Child c = start(home, PENNON_TEST_PROCESS, {"https://example.org/game.swf"});
    ASSERT_TRUE(wait_ready(c));
    ::kill(c.pid, SIGTERM);
    ::kill(c.pid, SIGTERM);
    int status = wait_exit(c);
    ASSERT_TRUE(WIFEXITED(status)) << read_file(c.output);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string log = read_file(home.log());
    EXPECT_EQ(count(log, "Asked to quit (SIGTERM)"), 1u) << log;
    // The normal end keeps the record as the game's last run and removes its files.
    EXPECT_TRUE(fs::exists(home.reports() / "last" / "example.json"));
    EXPECT_FALSE(fs::exists(home.reports() / "sessions" / (std::to_string(c.pid) + ".json")));
}

TEST(Process, ABurstOfSignalsDoesNotBlock) {
    Home home;
    Child c = start(home, PENNON_TEST_PROCESS, {"https://example.org/game.swf"}, "burst");
    ASSERT_TRUE(wait_ready(c));
    int status = wait_exit(c);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(count(read_file(home.log()), "Asked to quit (SIGTERM)"), 1u);
}

TEST(Process, AKilledRunIsReportedAtTheNextStartALiveOneIsNot) {
    Home home;
    Child alive = start(home, PENNON_TEST_PROCESS, {"https://alive.org/a.swf"});
    ASSERT_TRUE(wait_ready(alive));
    Child killed = start(home, PENNON_TEST_PROCESS, {"https://killed.org/k.swf"});
    ASSERT_TRUE(wait_ready(killed));
    // What the dead run left in the crash text file, after it started.
    auto crash_text = home.path / "cache" / "pennon" / "log" / "crash.txt";
    std::ofstream(crash_text) << "it went wrong";
    // File times come from a coarse clock that may lag the record's start.
    fs::last_write_time(crash_text, fs::file_time_type::clock::now() + std::chrono::seconds(1));
    ::kill(killed.pid, SIGKILL);
    wait_exit(killed);
    auto sessions = home.reports() / "sessions";
    ASSERT_TRUE(fs::exists(sessions / (std::to_string(killed.pid) + ".json")));

    Child next = start(home, PENNON_TEST_PROCESS, {"https://next.org/n.swf"});
    ASSERT_TRUE(wait_ready(next));
    EXPECT_FALSE(fs::exists(sessions / (std::to_string(killed.pid) + ".json")));
    EXPECT_FALSE(fs::exists(sessions / (std::to_string(killed.pid) + ".lock")));
    EXPECT_TRUE(fs::exists(sessions / (std::to_string(alive.pid) + ".json")));
    EXPECT_TRUE(fs::exists(sessions / (std::to_string(alive.pid) + ".lock")));
    auto note = pennon_reports::session::crashed_from_json(read_file(home.reports() / "crashed" / "killed.json"));
    ASSERT_TRUE(note) << note.error().message();
    EXPECT_EQ(note->crash_text, "it went wrong");
    EXPECT_FALSE(fs::exists(home.reports() / "crashed" / "alive.json"));

    for (Child* c : {&alive, &next}) {
        ::kill(c->pid, SIGTERM);
        int status = wait_exit(*c);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST(Process, APanicEndsWithStatus70AndACrashRecord) {
    Home home;
    Child c = start(home, PENNON_TEST_PROCESS, {"https://example.org/game.swf"}, "panic");
    ASSERT_TRUE(wait_ready(c));
    int status = wait_exit(c);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 70);
    EXPECT_NE(read_file(home.log()).find("the test asked for a panic"), std::string::npos);
    auto record = pennon_reports::session::record_from_json(
        read_file(home.reports() / "sessions" / (std::to_string(c.pid) + ".json")));
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->report.crash);
    EXPECT_EQ(record->report.crash->message, "the test asked for a panic");
    EXPECT_TRUE(record->report.crash->module->starts_with(std::string(PENNON_SOURCE_DIR) +
                                                          "/desktop/tests/test_process.cpp:") ||
                record->report.crash->module->find("test_process.cpp:") != std::string::npos);
}

TEST(Process, SecretsStayOutOfLogsAndRecordsWhichArePrivate) {
    Home home;
    Child c = start(home, PENNON_TEST_PROCESS,
                    {"--cookie", "session=cookie-secret", "--referer", "https://ref-secret.example/",
                     "https://user:pass-secret@example.org/game.swf"});
    ASSERT_TRUE(wait_ready(c));
    auto record_path = home.reports() / "sessions" / (std::to_string(c.pid) + ".json");
    std::string record = read_file(record_path);
    struct stat st {};
    ASSERT_EQ(::stat(record_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(home.log().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(home.log().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::kill(c.pid, SIGTERM);
    wait_exit(c);
    std::string log = read_file(home.log()) + read_file(c.output);
    for (auto secret : {"cookie-secret", "pass-secret"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(record.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(record.find("https://example.org/game.swf"), std::string::npos) << record;
}

}  // namespace

}  // namespace process_test

// An older launcher's family: a fake launcher (a shell) with fake games (its
// shell children) and a fake helper (a "WebKitNetworkProcess" link to sleep).
#include "desktop/launcher/family/family.hpp"
#include "desktop/launcher/tests/scoped_env.hpp"

#include "platform/clock.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

extern char** environ;

namespace pennon_launcher {
namespace {

namespace fs = std::filesystem;

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// Waits (on the process list, not the clock) until `pid` runs `program`
// with `n` children, none of them still a shell between fork and exec.
void wait_for_family(pid_t pid, const fs::path& program, std::size_t n, const fs::path& shell) {
    for (int i = 0; i < 4000; ++i) {
        auto kids = children_of(pid);
        bool settled = kids && kids->size() == n && program_of(pid) == program;
        for (pid_t k : kids.value_or(std::vector<pid_t>{}))
            if (program_of(k) == shell) settled = false;
        if (settled) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "the fake launcher's family didn't settle";
}

struct FamilyFixture : testing::Test {
    testlib::TempFolder dir{"launcher-family"};
    launcher_tests::ScopedEnv env;
    FamilyFixture() { env.set("XDG_CACHE_HOME", (dir.path / "cache").string()); }
    std::string log_text() { return testlib::read_file(dir.path / "cache" / "pennon" / "log" / "launcher.log"); }
};

TEST_F(FamilyFixture, FindsGamesAndHelpersAndEndsThemAll) {
    // The fake launcher is a copy of sleep run by a shell that first starts
    // its children: a game that ends on TERM, the helper, a game that ignores
    // TERM (ignoring is inherited, so it comes after the trap) and a child
    // that is neither; the launcher then ignores TERM too.
    fs::path shell = fs::canonical("/bin/sh");
    fs::path program = dir.path / "fake-launcher";
    fs::path helper = dir.path / "WebKitNetworkProcess";
    fs::copy_file(fs::canonical("/bin/sleep"), program);
    fs::copy_file(fs::canonical("/bin/sleep"), helper);
    std::string p = program.string();
    std::string script = "exec >/dev/null 2>&1 </dev/null; " + p + " 1000 & " + helper.string() +
                         " 1000 & trap '' TERM; " + p + " 1000 & /bin/sleep 1000 & exec " + p + " 1000";
    pid_t launcher = spawn({shell.string(), "-c", script});
    wait_for_family(launcher, program, 4, shell);
    std::vector<Process> others;
    for (pid_t k : children_of(launcher).value_or(std::vector<pid_t>{}))
        if (program_of(k) == fs::canonical("/bin/sleep")) others.push_back(Process{k, fs::canonical("/bin/sleep")});
    ASSERT_EQ(others.size(), 1u);

    EXPECT_FALSE(Family::of_process(launcher, ::geteuid() + 1)) << "another user's";
    EXPECT_FALSE(Family::of_process(::getpid(), ::geteuid())) << "this process";
    EXPECT_FALSE(Family::of_process(1, ::geteuid()));
    auto family = Family::of_process(launcher, ::geteuid());
    ASSERT_TRUE(family);
    EXPECT_EQ(family->launcher.path, program);
    EXPECT_EQ(family->games.size(), 2u);
    ASSERT_EQ(family->helpers.size(), 1u);
    EXPECT_EQ(family->helpers[0].path, helper);

    {
        // One game ignores TERM: the 5 seconds pass on the manual clock.
        pennon_platform::ManualClock clock;
        std::atomic<bool> done{false};
        std::thread ticker([&] {
            while (!done) {
                clock.advance(std::chrono::milliseconds(20));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        family->close_games();
        // The launcher ignores TERM as well; the lock comes once it is gone.
        bool ended = family->end_launcher([&] {
            int status = 0;
            return ::waitpid(launcher, &status, WNOHANG) == launcher;
        });
        // The helper ends once the wait for it has begun.
        std::thread ender([&] {
            while (log_text().find("WebView process(es) of the older launcher to end") == std::string::npos)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            family->helpers[0].signal(SIGTERM);
        });
        family->wait_for_helpers(dir.path / "com.orvex.GamesLauncher" / "launcher.sock");
        ender.join();
        done = true;
        ticker.join();
        EXPECT_TRUE(ended);
    }
    for (const Process& g : family->games) EXPECT_FALSE(g.runs());
    EXPECT_TRUE(others[0].runs()) << "not of the family";
    others[0].signal(SIGKILL);
    std::string log = log_text();
    EXPECT_NE(log.find("Closing 2 game(s) of the older launcher, waiting up to 5 s"), std::string::npos);
    EXPECT_NE(log.find("of the older launcher, which didn't close"), std::string::npos);
    EXPECT_NE(log.find("The older launcher's games closed (1 ended)"), std::string::npos);
    EXPECT_NE(log.find("The older launcher didn't end: killing it, waiting up to 3 s"), std::string::npos);
    EXPECT_NE(log.find("Waiting up to 5 s for 1 WebView process(es) of the older launcher to end\n"),
              std::string::npos);
    EXPECT_NE(log.find("The older launcher's WebView process(es) ended after"), std::string::npos);
}

// A process id now running another program is never signalled.
TEST_F(FamilyFixture, AReusedIdIsNotSignalled) {
    pid_t pid = spawn({"/bin/sleep", "1000"});
    Process stale{pid, "/usr/bin/old-launcher"};
    EXPECT_FALSE(stale.runs());
    stale.signal(SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "still alive";
    Process{pid, *program_of(pid)}.signal(SIGKILL);
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(OtherVariantSocket, WithAndWithoutContent) {
    EXPECT_EQ(other_variant_socket("/run/u/com.orvex.GamesLauncher/launcher.sock"),
              fs::path("/run/u/com.orvex.GamesLauncher.Content/launcher.sock"));
    EXPECT_EQ(other_variant_socket("/run/u/com.orvex.GamesLauncher.Content/launcher.sock"),
              fs::path("/run/u/com.orvex.GamesLauncher/launcher.sock"));
}

}  // namespace
}  // namespace pennon_launcher

/*
 * Checks what a starting launcher does when another process already holds the single-instance
 * lock. The other side is a real child process: either a script that listens as a launcher of a
 * chosen version, or a fork that takes the lock and then sleeps. An older launcher is asked to
 * quit and its lock is taken over, others that listen are asked to show their window, and a holder
 * that never listens is left alone. The runtime and cache folders lie in a temporary folder, so
 * the lock, the socket and the log are the test's own.
 */
#include "desktop/launcher/single_instance/hand_over.hpp"
#include "base/switches.hpp"
#include "desktop/launcher/single_instance/instance.hpp"
#include "desktop/launcher/single_instance/paths.hpp"

#include "desktop/launcher/tests/scoped_env.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/wait/eventually.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace pennon_launcher::single_instance::hand_over_test {
namespace {

// A launcher of another version run by tests/fake_launcher.py.
struct FakeLauncher {
    // Above 0 only while there is a child to reap. wait() sets it back to -1, so the destructor
    // doesn't signal an id that the system may have given to another process by then.
    pid_t pid = -1;
    FakeLauncher(const std::filesystem::path& folder, const std::string& version, const std::string& mode,
                 const std::filesystem::path& lines) {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        // Built before the fork, so that the child has little to do between fork and exec.
        std::string script =
            std::string(pennon::read_switch("PENNON_SOURCE_DIR")) + "/desktop/launcher/tests/fake_launcher.py";
        pid = ::fork();
        // The child's standard output becomes the pipe. If python3 can't be run, _exit leaves
        // without running the exit handlers or flushing the buffers copied from the parent.
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::execlp("python3", "python3", script.c_str(), folder.c_str(), version.c_str(), mode.c_str(), lines.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // "ready" once it listens.
        char buffer[16] = {};
        // The expected line is 6 bytes long and may come in pieces. The parent has closed its own
        // write end, so a script that dies early ends the loop with a read of 0 instead of
        // blocking it.
        std::size_t got = 0;
        ssize_t n;
        while (got < 6 && (n = ::read(out[0], buffer + got, sizeof buffer - 1 - got)) > 0) got += n;
        ::close(out[0]);
        // gtest's ASSERT macros return from the function and so can't be used in a constructor.
        EXPECT_EQ(std::string(buffer, got), "ready\n");
    }
    // The exit status, waiting for it.
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
    ~FakeLauncher() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

struct HandOver : ::testing::Test {
    testlib::TempFolder root{"launcher-hand-over"};
    launcher_tests::ScopedEnv env;
    // Has to be the folder the launcher works out from XDG_RUNTIME_DIR: Instance::acquire() gets
    // no path, so it meets the fake launcher only if both use the same one.
    std::filesystem::path folder() const { return root.path / "run" / "pennon-launcher"; }
    std::filesystem::path lines() const { return root.path / "lines"; }
    std::string log_text() const { return testlib::read_file(root.path / "cache" / "pennon" / "log" / "launcher.log"); }
    void SetUp() override {
        env.set("HOME", root.path.string())
            .set("XDG_RUNTIME_DIR", (root.path / "run").string())
            .set("XDG_CACHE_HOME", (root.path / "cache").string());
        // The folder has to be there first, since SilentHolder opens its lock file straight in it
        // and open() creates no folders.
        ASSERT_TRUE(make_private_folder(folder()));
    }
};

TEST_F(HandOver, AnOlderLauncherIsAskedToQuitAndThisOneTakesTheLock) {
    FakeLauncher older(folder(), "8.0.9", "quit", lines());
    auto instance = Instance::acquire();
    ASSERT_TRUE(instance);
    // Exactly one line is expected: the request, with the version of the launcher that asks.
    EXPECT_EQ(testlib::read_file(lines()), "quit 8.1.0\n");
    EXPECT_EQ(older.wait(), 0);
    std::string log = log_text();
    EXPECT_NE(log.find("version 8.0.9) is older than this one (8.1.0): asking it to quit, waiting up to 15 s"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("The older launcher quit"), std::string::npos) << log;
    // The lock file names this process now.
    EXPECT_EQ(testlib::read_file(folder() / lock_name).rfind(std::to_string(::getpid()) + " ", 0), 0u);
}

TEST_F(HandOver, ASameOrNewerLauncherIsAskedToShowItself) {
    // An equal version, a newer one written with fewer parts and a text that is no version all go
    // the same way, so a version that can't be compared doesn't lead to a quit.
    for (const char* version : {"8.1.0", "9", "not a version"}) {
        // The line left from the round before would satisfy the wait below before this round's
        // launcher had written anything.
        std::filesystem::remove(lines());
        FakeLauncher running(folder(), version, "quit", lines());
        auto lock = Lock::open(folder() / lock_name, folder() / socket_name, "8.1.0");
        ASSERT_TRUE(lock);
        ASSERT_EQ(lock->try_lock(), false);
        int connection = connect_within_two_seconds(lock->socket());
        ASSERT_GE(connection, 0);
        EXPECT_FALSE(first_replaced(connection, *lock)) << version;
        // The other process writes its line in its own time, so the file is polled rather than
        // read once.
        EXPECT_TRUE(pennon_testlib::eventually([&] { return testlib::read_file(lines()) == "show\n"; })) << version;
        EXPECT_NE(log_text().find(std::string("A launcher runs already (version ") + version +
                                  ", this one 8.1.0): asked to show its window"),
                  std::string::npos)
            << version;
    }
}

// A process that holds the lock and never listens.
struct SilentHolder {
    pid_t pid = -1;
    explicit SilentHolder(const std::filesystem::path& lock_file) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid = ::fork();
        if (pid == 0) {
            // The lock lasts as long as the open file, so fd is kept until the process is killed.
            // The byte is written after flock() returns, so the parent's read doesn't finish
            // before the child has got past that call.
            int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0600);
            ::flock(fd, LOCK_EX);
            (void)!::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char c;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    // The child sleeps in pause() and doesn't end by itself; waiting for it after the kill leaves
    // no zombie behind.
    ~SilentHolder() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

TEST_F(HandOver, AHolderWithoutSocketIsLeftAtOnce) {
    SilentHolder holding(folder() / lock_name);
    std::optional<Started> s;
    // The assignment inside the condition keeps the value that ended the polling, for the line
    // written next.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return (s = started(holding.pid)).has_value(); }));
    // Rewriting the file doesn't free the lock, which belongs to the child's open file and not to
    // the contents. The start time comes from the live process, so the line describes the real
    // holder.
    std::ofstream(folder() / lock_name) << holding.pid << ' ' << s->start << " no-socket\n";
    auto lock = Lock::open(folder() / lock_name, folder() / socket_name, "8.1.0");
    ASSERT_TRUE(lock);
    ASSERT_EQ(lock->try_lock(), false);
    EXPECT_EQ(unheard(*lock).kind, Unheard::Left);
    EXPECT_NE(log_text().find("A launcher runs already but couldn't make its socket (process " +
                              std::to_string(holding.pid) + " by the lock file, started "),
              std::string::npos)
        << log_text();
}

TEST_F(HandOver, AHolderThatCantBeToldIsLeftAfterItsPatience) {
    SilentHolder holding(folder() / lock_name);
    auto lock = Lock::open(folder() / lock_name, folder() / socket_name, "8.1.0");
    ASSERT_TRUE(lock);
    // The child created the lock file but wrote nothing to it, so there is no process id to read.
    // This case waits the 3 s named in the log before it gives up.
    EXPECT_EQ(unheard(*lock).kind, Unheard::Left);
    std::string log = log_text();
    EXPECT_NE(
        log.find("A launcher runs already but doesn't listen (its process can't be told): waiting up to 3 s more"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("The launcher that runs doesn't listen, and which process it is can't be told: left as it is"),
              std::string::npos);
}

}  // namespace
}  // namespace pennon_launcher::single_instance::hand_over_test

// The hand-over with an older launcher that ignores "quit": after its 15
// seconds (on the manual clock) it is ended with its games through its
// process family, and this launcher takes the lock.
#include "desktop/launcher/single_instance/instance.hpp"
#include "desktop/launcher/single_instance/paths.hpp"
#include "desktop/launcher/tests/child_process.hpp"
#include "desktop/launcher/tests/scoped_env.hpp"

#include "platform/clock.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace pennon_launcher::single_instance::older_launcher_test {
namespace {

// Holds the lock, listens, answers "hello" with 8.0.9 and ignores "quit";
// its two games are python children too, one of them deaf to TERM.
constexpr const char* older_launcher_py = R"PY(import fcntl, os, socket, subprocess, sys
folder, games = sys.argv[1], sys.argv[2]
game = "import signal, time\nif %r: signal.signal(signal.SIGTERM, signal.SIG_IGN)\ntime.sleep(1000)"
kids = [subprocess.Popen([sys.executable, "-c", game % deaf]) for deaf in (True, False)]
with open(games, "w") as out:
    out.write(" ".join(str(k.pid) for k in kids))
lock = open(os.path.join(folder, "launcher.lock"), "a+")
fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
lock.truncate(0)
lock.write("%d 0\n" % os.getpid())
lock.flush()
path = os.path.join(folder, "launcher.sock")
server = socket.socket(socket.AF_UNIX)
server.bind(path)
server.listen(8)
print("ready", flush=True)
while True:
    connection, _ = server.accept()
    stream = connection.makefile("rb")
    if stream.readline().strip() == b"hello":
        connection.sendall(b"8.0.9\n")
        stream.readline()
    connection.close()
)PY";

// Runs the older launcher as a real process, but takes the lock inside the test's own process.
// That is why the environment is set here and not only for a child.
TEST(OlderLauncher, ThatIgnoresQuitIsEndedWithItsGames) {
    testlib::TempFolder root{"launcher-older"};
    launcher_tests::ScopedEnv env;
    env.set("HOME", root.path.string())
        .set("XDG_RUNTIME_DIR", (root.path / "run").string())
        .set("XDG_CACHE_HOME", (root.path / "cache").string());
    auto folder = root.path / "run" / "pennon-launcher";
    ASSERT_TRUE(make_private_folder(folder));
    auto script = root.path / "older.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before python opens it.
    std::ofstream(script) << older_launcher_py;
    auto games_file = root.path / "games";

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t older = ::fork();
    if (older == 0) {
        ::dup2(out[1], 1);
        ::execlp("python3", "python3", script.c_str(), folder.c_str(), games_file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    launcher_tests::ChildReaper reaper{older};
    // The script prints "ready" after it has written the games' pids, taken the lock and begun to
    // listen, so from here on all three can be relied on.
    std::string ready = launcher_tests::read_line(out[0]);
    ::close(out[0]);
    ASSERT_EQ(ready, "ready\n");
    std::vector<pid_t> games;
    {
        std::ifstream in(games_file);
        for (pid_t p; in >> p;) games.push_back(p);
    }
    ASSERT_EQ(games.size(), 2u);

    // Declared outside the block below so that the instance outlives the clock and is still held
    // during the checks.
    std::optional<Instance> instance;
    {
        pennon_platform::ManualClock clock;
        std::atomic<bool> done{false};
        // acquire() blocks this thread while it waits on the manual clock, so another thread has
        // to move the time on. Each step adds 50 ms for about 2 ms of real sleep: the 15 s for
        // quitting take 300 steps, or a little over half a second.
        std::thread ticker([&] {
            while (!done) {
                clock.advance(std::chrono::milliseconds(50));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        instance = Instance::acquire();
        // The ticker uses clock and done by reference, so it must be joined before the block ends
        // and destroys them.
        done = true;
        ticker.join();
    }
    ASSERT_TRUE(instance);
    int status = 0;
    EXPECT_EQ(::waitpid(older, &status, 0), older);
    older = -1;
    // The script leaves SIGTERM at its default, so dying by that signal shows that no SIGKILL was
    // needed for the launcher itself.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // Ended: gone, or a zombie nobody reaped (the test's init may not).
    for (pid_t g : games) {
        // The games are children of the older launcher, not of this process, so waitpid can't ask
        // about them and /proc is read instead.
        std::string stat = testlib::read_file("/proc/" + std::to_string(g) + "/stat");
        // The program name stands in parentheses and may contain some itself, so the last one is
        // searched for. In "812 (python3) Z 1" the state letter is two characters after it.
        std::size_t paren = stat.rfind(')');
        bool ended = paren == std::string::npos || stat.substr(paren + 2, 1) == "Z";
        EXPECT_TRUE(ended) << "game " << g << " still runs";
    }
    std::string log = testlib::read_file(root.path / "cache" / "pennon" / "log" / "launcher.log");
    // "(1 ended)" fits the one game that ignores SIGTERM. Each line is searched for from the start
    // of the log, so their order isn't checked.
    for (const char* line :
         {"asking it to quit, waiting up to 15 s", "The older launcher didn't quit within 15 s: ending it",
          "Closing 2 game(s) of the older launcher, waiting up to 5 s", "The older launcher's games closed (1 ended)",
          "Ending the older launcher, waiting up to 3 s", "The older launcher ended"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

}  // namespace
}  // namespace pennon_launcher::single_instance::older_launcher_test

// Whole launcher processes: `pennon` started without a movie, twice, and
// beside a launcher of another version.
#include "desktop/launcher/tests/child_process.hpp"
#include "desktop/launcher/tests/loopback_http.hpp"
#include "testlib/files/temp_folder.hpp"
#include "testlib/wait/eventually.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using pennon_testlib::eventually;

// Forks in the constructor, so the program starts as soon as the object exists. The child must be
// collected once: wait() does it for one that ends by itself, the destructor for a leftover one,
// and pid drops back to -1 after a successful wait() so the two never act on the same child.
struct Process {
    pid_t pid = -1;
    int status = -1;
    // Started with the environment given ("NAME=value", or "NAME" to remove
    // it); stderr into the file.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::filesystem::path& err) {
        pid = ::fork();
        if (pid == 0) {
            // Runs in the child alone, so the test's own environment stays as it was. putenv keeps
            // the pointer instead of copying, which works because the child's copy of env lasts
            // until exec.
            for (const auto& e : env) {
                if (e.find('=') == std::string::npos) ::unsetenv(e.c_str());
                else ::putenv(const_cast<char*>(e.c_str()));
            }
            FILE* f = std::fopen(err.c_str(), "w");
            if (f) ::dup2(::fileno(f), 2);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
    }
    // The exit code once it ended by itself (a hung one fails the test).
    std::optional<int> wait() {
        // WNOHANG makes waitpid return 0 while the child still runs, so the condition holds only
        // once the child has been collected.
        bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) return std::nullopt;
        pid = -1;
        // A death by signal gives nullopt too, so comparing the result with 0 fails for a crash as
        // well as for a hang.
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    }
    ~Process() {
        // A pid of -1 must not get through: kill would take it as every process this user may
        // signal.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Points the home, runtime and XDG folders below one temporary root. Launchers started with the
// same env() therefore meet each other, but not one that the desktop's user has running.
struct Launchers : ::testing::Test {
    testlib::TempFolder root{"launcher-process"};
    std::filesystem::path folder() const { return root.path / "run" / "pennon-launcher"; }
    std::string log_text() const { return testlib::read_file(root.path / "cache" / "pennon" / "log" / "launcher.log"); }
    std::vector<std::string> env() const {
        return {"HOME=" + root.path.string(), "XDG_RUNTIME_DIR=" + (root.path / "run").string(),
                "XDG_CACHE_HOME=" + (root.path / "cache").string(),
                "XDG_CONFIG_HOME=" + (root.path / "config").string(), "XDG_DATA_HOME=" + (root.path / "data").string()};
    }
    void SetUp() override {
        std::filesystem::create_directories(root.path / "run");
        std::filesystem::permissions(root.path / "run", std::filesystem::perms::owner_all);
    }
    // "hello", then the line; the reply to "hello".
    std::string say(const std::string& line) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::string path = (folder() / "launcher.sock").string();
        std::memcpy(a.sun_path, path.c_str(), path.size());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            // With nobody listening the reply is empty, which fails a comparison with a version.
            return {};
        }
        // Both lines go out in one write, before the reply is read. The socket is closed after one
        // reply line, so the effect of the second line has to be checked elsewhere, as the tests
        // do through the log or the exit code.
        std::string text = "hello\n" + line + "\n";
        (void)!::write(fd, text.data(), text.size());
        std::string reply;
        char c;
        while (::read(fd, &c, 1) == 1 && c != '\n') reply += c;
        ::close(fd);
        return reply;
    }
    static std::size_t count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(Launchers, ASecondStartShowsTheFirstAndEnds) {
    Process first({PENNON_EXECUTABLE}, env(), root.path / "first.err");
    // The second start must come after this line is logged, or the two processes could race to be
    // the first.
    ASSERT_TRUE(eventually([&] { return log_text().find("] Running\n") != std::string::npos; }));
    EXPECT_NE(log_text().find("Orvex Games Launcher 8.1.0 ("), std::string::npos);
    EXPECT_NE(log_text().find("Listening "), std::string::npos);

    Process second({PENNON_EXECUTABLE}, env(), root.path / "second.err");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_NE(testlib::read_file(root.path / "second.err")
                  .find("A launcher runs already (version 8.1.0, this one 8.1.0): asked to show its window"),
              std::string::npos);
    // The second never got as far as a window.
    EXPECT_EQ(count(log_text(), "Window shown; making its page view"), 1u);

    // The running launcher answers "hello" with its own version, 8.1.0. Since 9.0.0 is newer, it
    // is then expected to obey the quit and end with code 0.
    EXPECT_EQ(say("quit 9.0.0"), "8.1.0");
    EXPECT_EQ(first.wait(), 0);
    EXPECT_NE(log_text().find("A newer launcher (9.0.0) asked this one (8.1.0) to quit: quitting"), std::string::npos);
}

TEST_F(Launchers, TheUsersPageVariableChoosesThePage) {
    launcher_tests::LoopbackHttp server([](const launcher_tests::SeenRequest&) {
        return launcher_tests::LoopbackHttp::reply("200 OK", "Content-Type: text/html\r\n",
                                                   "<html><body>Games</body></html>");
    });
    auto with_page = env();
    with_page.push_back("PENNON_LAUNCHER_PAGE=" + server.url("/maker/"));
    // Declared after the server, so a launcher left over by a failed assertion is killed before
    // the server stops.
    Process launcher({PENNON_EXECUTABLE}, with_page, root.path / "launcher.err");
    auto asked = [&] {
        for (const auto& r : server.seen())
            if (r.method == "GET" && r.target == "/maker/") return true;
        return false;
    };
    EXPECT_TRUE(eventually(asked)) << log_text();
    ASSERT_TRUE(eventually([&] { return log_text().find("] Running\n") != std::string::npos; }));
    EXPECT_EQ(say("quit 9.0.0"), "8.1.0");
    EXPECT_EQ(launcher.wait(), 0);
}

// A desktop without a session bus, or with one that is gone: the launcher
// runs without its tray icon and says why once.
TEST_F(Launchers, WithoutASessionBusItRunsWithoutTheTrayIcon) {
    // Nothing in this test creates the socket, so the address is well formed but connecting to it
    // fails.
    const std::string gone = "unix:path=" + (root.path / "no-bus").string();
    struct Case {
        std::string bus;
        std::string line;
    };
    // The first entry has no '=', so Process removes the variable; the second sets it to the dead
    // address. The second expected line stops after the colon, leaving the wording of the bus
    // error open.
    for (const Case& c : {Case{"DBUS_SESSION_BUS_ADDRESS",
                               "Tray: couldn't make the icon (no session bus); "
                               "running without it\n"},
                          Case{"DBUS_SESSION_BUS_ADDRESS=" + gone, "Tray: couldn't make the icon (no session bus: "}}) {
        SCOPED_TRACE(c.bus);
        // The log is appended to across starts. Left in place, the first round's "] Running" would
        // end the second round's wait before its launcher is up.
        std::filesystem::remove_all(root.path / "cache");
        auto without_bus = env();
        without_bus.push_back(c.bus);
        Process launcher({PENNON_EXECUTABLE}, without_bus, root.path / "launcher.err");
        ASSERT_TRUE(eventually([&] { return log_text().find("] Running\n") != std::string::npos; }));
        EXPECT_EQ(count(log_text(), c.line), 1u) << log_text();
        EXPECT_EQ(testlib::read_file(root.path / "launcher.err").find("Tray: icon shown"), std::string::npos);
        EXPECT_EQ(say("quit 9.0.0"), "8.1.0");
        EXPECT_EQ(launcher.wait(), 0);
    }
}

TEST_F(Launchers, AnOlderLauncherIsAskedToQuitAndReplaced) {
    std::filesystem::create_directories(folder());
    std::filesystem::permissions(folder(), std::filesystem::perms::owner_all);
    // The fake's stdout comes through this pipe. Reading its "ready" line holds the test back
    // until the fake is up, so the real launcher finds it there.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    std::string script = std::string(PENNON_SOURCE_DIR) + "/desktop/launcher/tests/fake_launcher.py";
    auto lines = root.path / "lines";
    pid_t fake = ::fork();
    if (fake == 0) {
        ::dup2(out[1], 1);
        ::execlp("python3", "python3", script.c_str(), folder().c_str(), "8.0.9", "quit", lines.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    launcher_tests::ChildReaper reaper{fake};
    std::string ready = launcher_tests::read_line(out[0]);
    ::close(out[0]);
    ASSERT_EQ(ready, "ready\n");

    Process launcher({PENNON_EXECUTABLE}, env(), root.path / "launcher.err");
    ASSERT_TRUE(eventually([&] { return log_text().find("] Running\n") != std::string::npos; }));
    int status = 0;
    EXPECT_EQ(::waitpid(fake, &status, 0), fake);
    fake = -1;
    EXPECT_EQ(testlib::read_file(lines), "quit 8.1.0\n");
    std::string log = log_text();
    EXPECT_NE(log.find("version 8.0.9) is older than this one (8.1.0): asking it to quit, waiting up to 15 s"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("The older launcher quit"), std::string::npos);
    // The same socket path now answers 8.1.0 in place of 8.0.9, so the new launcher has taken it
    // over.
    EXPECT_EQ(say("quit 9.0.0"), "8.1.0");
    EXPECT_EQ(launcher.wait(), 0);
}

}  // namespace

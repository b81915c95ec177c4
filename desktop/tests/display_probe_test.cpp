// The crash path offers its dialog only where a display answers: X servers
// and Wayland compositors stood in for by sockets of the test, one that
// answers the X set-up, one that takes connections and never answers, and
// names where nothing listens.
#include "desktop/display_probe.hpp"
#include "desktop/crash.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace pennon_desktop::display_probe_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp writes the name it made over the six X's, so the pattern has to be a writable
        // array and not a literal.
        char pattern[] = "/tmp/pennon-display-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
};

// A listening Unix socket at `path`.
struct Listener {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    explicit Listener(const fs::path& path) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Copying at most one byte less than the field, into an address zeroed above, keeps the
        // path terminated. A longer path would be cut, so the folder names here stay short.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        // Once the socket listens, the kernel completes up to a few connections without an accept.
        // The silent server and the Wayland tests rest on this.
        EXPECT_EQ(::listen(fd, 4), 0);
    }
    ~Listener() { ::close(fd); }
};

// Answers one X connection set-up as a server that wants authorisation does.
void answer_one_setup(int listener) {
    const int c = ::accept(listener, nullptr, nullptr);
    if (c < 0) return;
    std::array<unsigned char, 12> setup{};
    std::size_t got = 0;
    // A stream socket may hand over the 12 bytes in pieces, so reading goes on until all are there
    // or the peer closes.
    while (got < setup.size()) {
        const ssize_t n = ::read(c, setup.data() + got, setup.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    const std::array<unsigned char, 8> failed{0, 0, 11, 0, 0, 0, 0, 0};
    // Only a little-endian client ('l') that asks for protocol 11 gets the refusal, whose first
    // byte 0 means failed. For anything else the connection closes without an answer.
    if (got == setup.size() && setup[0] == 'l' && setup[2] == 11) (void)::write(c, failed.data(), failed.size());
    ::close(c);
}

TEST(DisplayProbe, AnXServerAnswersItsSetUpAndASilentOneDoesNot) {
    TempFolder dir;
    const fs::path socket = dir.path / "X0";
    Listener server(socket);
    std::thread t(answer_one_setup, server.fd);
    EXPECT_TRUE(display_probe::x_display_answers(socket.string() + ":0", 5s)) << "an authorisation failure answers";
    // The thread accepts one connection and ends, so after this join the listener still takes
    // connections but nobody serves them.
    t.join();

    // Connected, but nobody reads: the deadline decides.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(display_probe::x_display_answers(socket.string() + ":0", 200ms));
    // The bound lies 50 ms under the 200 ms deadline, so small timing differences don't fail the
    // test, while an immediate refusal does.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms) << "it waited for an answer";
}

TEST(DisplayProbe, NamesWhereNothingListensOrThatAreNoDisplay) {
    TempFolder dir;
    // In turn: a path without a socket, two local numbers, a name without a colon, a screen that
    // is no number, nothing at all, and a TCP display. By X's rule of 6000 plus the number, the
    // last is port 65000. The machine running this must serve none of them.
    for (const std::string& display :
         {(dir.path / "none").string() + ":0", std::string(":4999"), std::string("unix:4998.0"), std::string("0"),
          std::string(":x"), std::string(""), std::string("127.0.0.1:59000")})
        EXPECT_FALSE(display_probe::x_display_answers(display, 2s)) << display;
}

TEST(DisplayProbe, AWaylandCompositorTakesTheConnection) {
    TempFolder dir;
    Listener compositor(dir.path / "wayland-7");
    // Nobody accepts or writes here, so a completed connection alone has to count as an answer.
    EXPECT_TRUE(display_probe::wayland_display_answers("wayland-7", dir.path.string(), 2s));
    EXPECT_TRUE(display_probe::wayland_display_answers((dir.path / "wayland-7").string(), "", 2s));
    EXPECT_FALSE(display_probe::wayland_display_answers("wayland-8", dir.path.string(), 2s));
    EXPECT_FALSE(display_probe::wayland_display_answers("wayland-7", "", 2s)) << "a name needs the runtime folder";
}

TEST(DisplayProbe, WithoutADisplayThatAnswersTheCrashReportGoesToStandardError) {
    // This style starts the test program anew for the death test instead of only forking, so the
    // child runs this body from its top and makes its own folder and listener.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(crash_report_text("X has crashed.\n\nboom", fs::path("/l/pennon.log")),
              "X has crashed.\n\nboom\n\nThe log is in:\n/l/pennon.log\n\nPlease report this, with the log, so that "
              "we can fix it. Thank you!");
    TempFolder dir;
    Listener silent(dir.path / "X0");
    const std::string display = (dir.path / "X0").string() + ":0";
    // The block runs in the child, so its changes to the environment don't reach other tests. It
    // must end with exit code 70, and the pattern is matched against what it wrote to standard
    // error.
    EXPECT_EXIT(
        {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("PENNON_CRASH_DIALOG");
            note_main_thread();
            set_log_path("/l/pennon.log");
            show_crash("X has crashed.\n\nboom");
        },
        ::testing::ExitedWithCode(70), "boom\n\nThe log is in:\n/l/pennon.log\n\nPlease report this");
}

}  // namespace
}  // namespace pennon_desktop::display_probe_test

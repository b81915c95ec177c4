// The session bus as start-up finds it: the address the libraries would use
// without starting a bus, and what is left of it for a bus that is named but
// doesn't answer (a socket of the test that takes connections and never
// answers) or for none at all. A bus that answers is in the portal's tests,
// which run a bus daemon.
#include "desktop/session_bus.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace pennon_desktop::session_bus_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace pennon_desktop::session_bus;

struct TempFolder {
    fs::path path;
    TempFolder() {
        char pattern[] = "/tmp/pennon-bus-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
};

// A Unix socket at `path` that takes connections and never answers.
struct SilentBus {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    explicit SilentBus(const fs::path& path) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(fd, 16), 0);
    }
    ~SilentBus() { ::close(fd); }
};

std::optional<std::string> saved(const char* value) { return value ? std::optional<std::string>(value) : std::nullopt; }

void put(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

// The two variables as one case wants them, put back afterwards.
class BusEnvironment {
public:
    BusEnvironment(const std::optional<std::string>& bus, const std::optional<std::string>& runtime)
        : bus_(saved(std::getenv("DBUS_SESSION_BUS_ADDRESS"))), runtime_(saved(std::getenv("XDG_RUNTIME_DIR"))) {
        put("DBUS_SESSION_BUS_ADDRESS", bus);
        put("XDG_RUNTIME_DIR", runtime);
    }
    ~BusEnvironment() {
        put("DBUS_SESSION_BUS_ADDRESS", bus_);
        put("XDG_RUNTIME_DIR", runtime_);
    }

private:
    std::optional<std::string> bus_, runtime_;
};

std::string bus_variable() {
    const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return v ? v : "(unset)";
}

TEST(SessionBus, TheAddressIsTheEnvironmentsOrTheUserBusSocket) {
    TempFolder with_socket, with_file, empty;
    SilentBus user_bus(with_socket.path / "bus");
    std::ofstream(with_file.path / "bus") << "not a socket";
    struct Case {
        const char* what;
        std::optional<std::string> bus, runtime, want;
    };
    const Case cases[] = {
        {"named", "unix:path=/run/named", with_socket.path.string(), "unix:path=/run/named"},
        {"the user bus", std::nullopt, with_socket.path.string(), "unix:path=" + (with_socket.path / "bus").string()},
        {"named empty", "", with_socket.path.string(), "unix:path=" + (with_socket.path / "bus").string()},
        {"a file where the socket would be", std::nullopt, with_file.path.string(), std::nullopt},
        {"no socket", std::nullopt, empty.path.string(), std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BusEnvironment env(c.bus, c.runtime);
        EXPECT_EQ(address(), c.want);
    }
}

// Neither a bus that never answers nor one that isn't there answers, and
// the probe gives up on time (libdbus's own wait for a Hello is 25 s).
TEST(SessionBus, NoAnswerWithinTheTime) {
    TempFolder dir;
    SilentBus silent(dir.path / "silent");
    for (const std::string& bus : {"unix:path=" + (dir.path / "silent").string(),
                                   "unix:path=" + (dir.path / "nothing").string(), std::string("disabled:")}) {
        SCOPED_TRACE(bus);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(answers(bus, 300ms));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    }
}

// Unless a bus answers, the libraries are left an address that fails at
// once; a bus that answers is in the portal's tests.
TEST(SessionBus, StartUpLeavesNoBusToStartOrWaitOn) {
    TempFolder dir, empty;
    SilentBus silent(dir.path / "bus");
    struct Case {
        const char* what;
        std::optional<std::string> bus, runtime;
        Found want;
    };
    const Case cases[] = {
        {"a silent bus named", "unix:path=" + (dir.path / "bus").string(), std::nullopt, Found::Silent},
        {"a silent user bus", std::nullopt, dir.path.string(), Found::Silent},
        {"no bus", std::nullopt, empty.path.string(), Found::None},
        {"nothing", std::nullopt, std::nullopt, Found::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BusEnvironment env(c.bus, c.runtime);
        EXPECT_EQ(settle(300ms), c.want);
        EXPECT_EQ(bus_variable(), "disabled:");
        EXPECT_FALSE(answers(*address(), 300ms));
    }
}

}  // namespace
}  // namespace pennon_desktop::session_bus_test

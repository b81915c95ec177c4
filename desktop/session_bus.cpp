#include "desktop/session_bus.hpp"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace pennon_desktop::session_bus {

namespace {

// A transport no library knows: each refuses it at once, none autolaunches.
constexpr const char* kDisabled = "disabled:";

struct CloseConnection {
    void operator()(DBusConnection* c) const {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
struct UnrefMessage {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};

}  // namespace

std::optional<std::string> address() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return std::string(a);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return std::nullopt;
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
    return "unix:path=" + socket;
}

namespace {

// Connects and says Hello, waiting as long as libdbus does.
bool says_hello(const std::string& address, std::chrono::milliseconds within) {
    DBusError error;
    dbus_error_init(&error);
    // Private, so that the libraries' own shared connection stays theirs.
    std::unique_ptr<DBusConnection, CloseConnection> c(dbus_connection_open_private(address.c_str(), &error));
    bool answered = false;
    if (c) {
        dbus_connection_set_exit_on_disconnect(c.get(), FALSE);
        std::unique_ptr<DBusMessage, UnrefMessage> hello(
            dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
        if (hello) {
            std::unique_ptr<DBusMessage, UnrefMessage> reply(dbus_connection_send_with_reply_and_block(
                c.get(), hello.get(), static_cast<int>(within.count()), &error));
            answered = reply != nullptr;
        }
    }
    dbus_error_free(&error);
    return answered;
}

}  // namespace

bool answers(const std::string& address, std::chrono::milliseconds within) {
    // libdbus's wait for the server's side of the authentication has no
    // limit: the Hello is said on a thread of its own, left to wait for good
    // on a bus that never answers.
    auto said = std::make_shared<std::promise<bool>>();
    auto answer = said->get_future();
    std::thread([said, address, within] { said->set_value(says_hello(address, within)); }).detach();
    return answer.wait_for(within) == std::future_status::ready && answer.get();
}

Found settle(std::chrono::milliseconds within) {
    const auto named = address();
    Found found = Found::None;
    if (named) found = answers(*named, within) ? Found::Answers : Found::Silent;
    if (found != Found::Answers) ::setenv("DBUS_SESSION_BUS_ADDRESS", kDisabled, 1);
    return found;
}

std::string describe(Found found) {
    switch (found) {
        case Found::Answers: return "Session bus: answers";
        case Found::None: return "Session bus: none (no bus is started for the player)";
        case Found::Silent:
            return "Session bus: doesn't answer; the player goes on without it (no input methods, no screen-saver "
                   "inhibition through it, no system appearance)";
    }
    return {};
}

}  // namespace pennon_desktop::session_bus

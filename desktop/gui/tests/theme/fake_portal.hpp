/*
 * Gives a test a D-Bus daemon process of its own and a thread that plays the desktop portal on it.
 * PrivateBus starts the daemon and holds the address that FakePortal::start connects to, so the
 * bus has to be built first and outlive the portal. The serving thread answers Read by running the
 * Reply function under the mutex that set_reply and last_read also take, so a test can swap the
 * answer while the portal runs.
 */
#pragma once
// A session bus of the test's own (dbus-daemon) with a fake desktop portal
// on it that answers Settings.Read with a reply the test chooses.
#include <dbus/dbus.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace pennon_gui::testing {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    // Empty when dbus-daemon couldn't be started.
    const std::string& address() const { return address_; }

private:
    // Above zero while there is a child to stop. The destructor must not pass -1 to kill, which
    // would signal every process the user may signal.
    pid_t pid_ = -1;
    std::string address_;
    // Stays empty until the temporary file exists, which tells the destructor whether there is one
    // to unlink.
    std::string config_;
};

// Declared ahead of its definition because emit_color_scheme wraps the signal's value with it.
void reply_once_wrapped(DBusMessageIter& it, dbus_uint32_t value);

class FakePortal {
public:
    // Appends the reply's value to the message.
    using Reply = std::function<void(DBusMessageIter&)>;
    // Owns org.freedesktop.portal.Desktop on the bus; false when it can't.
    bool start(const std::string& bus_address);
    ~FakePortal();
    void set_reply(Reply r) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(r);
    }
    // Sends SettingChanged for the colour scheme, its value in one variant.
    void emit_color_scheme(dbus_uint32_t value);
    // The (namespace, key) of the last Read.
    std::string last_read() {
        std::lock_guard lock(mutex_);
        return last_read_;
    }

private:
    void serve();
    DBusConnection* connection_ = nullptr;
    std::thread thread_;
    // Set by the destructor on the test's thread and read by serve on its own, hence atomic.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    // Runs with mutex_ held, so it must not call set_reply or last_read, which would lock the same
    // mutex again.
    Reply reply_;
    std::string last_read_;
};

inline PrivateBus::PrivateBus() {
    // A bus of its own with no services to start: a name no one owns is
    // answered at once, whatever the machine has installed.
    char path[] = "/tmp/pennon-test-bus-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return;
    config_ = path;
    // The standard session bus without its service folders.
    std::ifstream standard("/usr/share/dbus-1/session.conf");
    std::string text((std::istreambuf_iterator<char>(standard)), std::istreambuf_iterator<char>());
    for (std::size_t at; (at = text.find("<standard_session_servicedirs />")) != std::string::npos;)
        text.erase(at, std::strlen("<standard_session_servicedirs />"));
    // A short write counts as a failure, so the daemon isn't started on half a configuration;
    // address_ then stays empty.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written) return;
    const std::string config_arg = "--config-file=" + config_;
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe, where --print-address=1 writes. The parent
    // closes its own write end after the spawn, so a daemon that dies before printing ends the
    // read loop instead of blocking it.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // --nofork keeps the daemon in the spawned process, so pid_ is the one to signal and wait for.
    const char* argv[] = {"dbus-daemon", config_arg.c_str(), "--nofork", "--nopidfile", "--print-address=1", nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The daemon prints its address, then a newline, once it listens.
    char c = 0;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
}

inline PrivateBus::~PrivateBus() {
    // Comes before the pid check, since the file is there even when the daemon didn't start.
    if (!config_.empty()) ::unlink(config_.c_str());
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

inline bool FakePortal::start(const std::string& bus_address) {
    dbus_threads_init_default();
    DBusError error;
    dbus_error_init(&error);
    // A private connection isn't shared with other users of the same address in this process, and
    // libdbus lets its owner close it.
    connection_ = dbus_connection_open_private(bus_address.c_str(), &error);
    if (!connection_ || !dbus_bus_register(connection_, &error)) {
        dbus_error_free(&error);
        return false;
    }
    // Otherwise libdbus would end the whole test process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    const int owned =
        dbus_bus_request_name(connection_, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    dbus_error_free(&error);
    // Without queueing, a name that is already taken is refused at once. The thread starts after
    // this check, and the destructor closes the connection if it fails.
    if (owned != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) return false;
    thread_ = std::thread([this] { serve(); });
    return true;
}

inline FakePortal::~FakePortal() {
    stop_ = true;
    // The thread uses the connection until its loop ends, so it is joined before the close. A
    // private connection must be closed before its last reference goes.
    if (thread_.joinable()) thread_.join();
    if (connection_) {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
}

// Needs a started portal: it sends from the caller's thread on the connection that serve is using.
inline void FakePortal::emit_color_scheme(dbus_uint32_t value) {
    DBusMessage* m =
        dbus_message_new_signal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
    DBusMessageIter it;
    dbus_message_iter_init_append(m, &it);
    const char* ns = "org.freedesktop.appearance";
    const char* key = "color-scheme";
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &ns);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &key);
    reply_once_wrapped(it, value);
    dbus_connection_send(connection_, m, nullptr);
    dbus_connection_flush(connection_);
    dbus_message_unref(m);
}

inline void FakePortal::serve() {
    // Waits at most 20 ms for traffic, so stop_ is noticed soon after it is set. A lost connection
    // returns false and ends the thread.
    while (!stop_ && dbus_connection_read_write(connection_, 20)) {
        // One read can bring several messages, so the queue is emptied before waiting again.
        while (DBusMessage* m = dbus_connection_pop_message(connection_)) {
            if (dbus_message_is_method_call(m, "org.freedesktop.portal.Settings", "Read")) {
                const char* ns = "";
                const char* key = "";
                dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &ns, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID);
                DBusMessage* reply = dbus_message_new_method_return(m);
                DBusMessageIter it;
                dbus_message_iter_init_append(reply, &it);
                {
                    std::lock_guard lock(mutex_);
                    // Noted before the reply is sent, so a caller that has its answer finds its
                    // own Read here.
                    last_read_ = std::string(ns) + " " + key;
                    if (reply_) reply_(it);
                }
                dbus_connection_send(connection_, reply, nullptr);
                dbus_message_unref(reply);
            }
            dbus_message_unref(m);
        }
    }
}

// Replies: the colour scheme in one variant, in two (the portal's older
// Read), or a string where a number belongs.
inline void reply_once_wrapped(DBusMessageIter& it, dbus_uint32_t value) {
    DBusMessageIter v;
    dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "u", &v);
    dbus_message_iter_append_basic(&v, DBUS_TYPE_UINT32, &value);
    dbus_message_iter_close_container(&it, &v);
}

// A value of 1 becomes a variant holding a variant holding the uint32 1. The inner container has
// to be closed before the outer one.
inline void reply_twice_wrapped(DBusMessageIter& it, dbus_uint32_t value) {
    DBusMessageIter outer, inner;
    dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "v", &outer);
    dbus_message_iter_open_container(&outer, DBUS_TYPE_VARIANT, "u", &inner);
    dbus_message_iter_append_basic(&inner, DBUS_TYPE_UINT32, &value);
    dbus_message_iter_close_container(&outer, &inner);
    dbus_message_iter_close_container(&it, &outer);
}

inline void reply_string(DBusMessageIter& it, const char* value) {
    DBusMessageIter v;
    dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "s", &v);
    dbus_message_iter_append_basic(&v, DBUS_TYPE_STRING, &value);
    dbus_message_iter_close_container(&it, &v);
}

}  // namespace pennon_gui::testing

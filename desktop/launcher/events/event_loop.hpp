#pragma once
// The launcher's event loop: GLib's default main context on the main thread (the
// one GTK runs on), with `LauncherEvent` as its user event. Proxies post events
// from any thread; the loop hands them to its handler one at a time, in the
// order posted, and wakes by itself at the deadline it was told.
#include "desktop/launcher/events/launcher_event.hpp"
#include "platform/clock.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace pennon_launcher {

namespace event_loop_detail {
struct Shared;
}

class LauncherProxy {
public:
    // Posts the event; false when the loop is gone (the event is dropped).
    bool send(LauncherEvent event) const;

private:
    friend class LauncherLoop;
    explicit LauncherProxy(std::shared_ptr<event_loop_detail::Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<event_loop_detail::Shared> shared_;
};

class LauncherLoop {
public:
    // The loop's first turn, before any event.
    struct Started {};
    // The deadline set with `wait_until` has come.
    struct Woke {};
    using Call = std::variant<Started, Woke, LauncherEvent>;
    using Handler = std::function<void(LauncherLoop&, Call)>;

    // Only on the process's main thread: elsewhere it is a programming error
    // and panics.
    LauncherLoop();
    // Later posts fail; events still queued are dropped.
    ~LauncherLoop();
    LauncherLoop(const LauncherLoop&) = delete;
    LauncherLoop& operator=(const LauncherLoop&) = delete;

    LauncherProxy proxy() const { return LauncherProxy(shared_); }

    // Runs until `exit`; the exit code.
    int run(Handler handler);
    // Ends the loop at the end of this turn; queued events are not handled.
    void exit(int code);
    bool exiting() const { return exit_code_.has_value(); }
    // Wake the handler at this time (none: wait for the next event only).
    void wait_until(std::optional<pennon_platform::Instant> deadline);

private:
    std::shared_ptr<event_loop_detail::Shared> shared_;
    std::optional<int> exit_code_;
    Handler handler_;
    void call(Call c);
    unsigned timer_ = 0;
    // The handler runs; a nested main loop must not call it again.
    bool handling_ = false;
    bool pending_woke_ = false;
    // The running GMainLoop.
    void* quit_ = nullptr;
    struct Glib;
    friend struct Glib;
    friend class LauncherProxy;
};

}  // namespace pennon_launcher

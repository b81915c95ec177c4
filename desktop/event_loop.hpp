#pragma once
// The seam where the window event loop will be: events posted from any thread
// through a proxy, handled on the main thread. A proxy whose loop is gone drops
// its events.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "core/input/player_event.hpp"
#include "swf/container.hpp"

namespace pennon_desktop {

// PollTask: a main-thread task of a player was woken. MovieSized and
// CompanionSized carry a player's movie header, Ime a player's notification
// (desktop/player/player_notices.hpp). The rest are asked by a player's host
// providers (desktop/host) or the window's menus; OpenDialog and
// RunPageScript announce a request whose data waits in the host's mailbox
// (desktop/host/host_events.hpp).
enum class PennonEvent : std::uint8_t {
    TerminateRequested,
    PollTask,
    ExitRequested,
    RestartMovie,
    EnterFullScreen,
    ExitFullScreen,
    MovieLoadFailed,
    OpenDialog,
    RunPageScript,
    CloseMovie,
    // The three switches carry on (1) or off (0); the menu item its index.
    SetSmoothMotion,
    SetLowerResolution,
    SetSofterEdges,
    RunContextMenuItem,
    MovieSized,
    CompanionSized,
    Ime,
    // The GUI's movie tab bar: the tab's index in `value`.
    SelectMovieTab,
    // The context menu's "Report a problem".
    ReportProblem,
    // The menu bar's requests; the data of the first two waits in the menu
    // bar's mailbox (desktop/gui/menu_bar/menu_requests.hpp).
    BrowseAndOpen,
    OpenContent,
    ExportBundle,
};

// An event with its payload: a switch's 0 or 1 or an index in `value`, a
// movie's header or a player's notification in `carried`.
struct UserEvent {
    PennonEvent kind;
    std::uint64_t value = 0;
    std::variant<std::monostate, swf::HeaderExt, pennon_core::PlayerNotification> carried{};
};

// Made shared (the process's run does), so that proxies can be had from it.
class EventQueue : public std::enable_shared_from_this<EventQueue> {
public:
    void post(PennonEvent e, std::uint64_t value = 0);
    void post(UserEvent e);
    // Blocks until an event arrives.
    PennonEvent wait();
    // The same with its payload.
    UserEvent wait_event();
    // The next event, if one is queued; never blocks.
    std::optional<PennonEvent> try_take();
    // The same with its payload.
    std::optional<UserEvent> try_take_event();
    // Called (under the queue's lock) after each post, so that a window loop
    // waiting on its own events wakes, and once at once when events already
    // wait; none clears it.
    void set_waker(std::function<void()> waker);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<UserEvent> events_;
    std::function<void()> waker_;
};

class EventLoopProxy {
public:
    explicit EventLoopProxy(std::weak_ptr<EventQueue> queue) : queue_(std::move(queue)) {}
    // False when the loop is gone.
    bool send_event(PennonEvent e, std::uint64_t value = 0) const;
    bool send_event(UserEvent e) const;

private:
    std::weak_ptr<EventQueue> queue_;
};

}  // namespace pennon_desktop

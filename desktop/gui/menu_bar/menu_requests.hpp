#pragma once
// The menu bar's requests to the application. Plain ones (close movie,
// export bundle, exit) are a PennonEvent; browse-and-open and open-content
// carry data, which waits in the mailbox while their event announces it.
// After the loop has ended a request is dropped.
#include "desktop/event_loop.hpp"
#include "desktop/player/launch_options.hpp"
#include "frontend-utils/content.hpp"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace pennon_gui {

struct BrowseAndOpen {
    std::unique_ptr<pennon_player::LaunchOptions> options;
    bool folder = false;
};
struct OpenContent {
    pennon_frontend::ContentDescriptor content;
    std::unique_ptr<pennon_player::LaunchOptions> options;
};
using MenuRequest = std::variant<BrowseAndOpen, OpenContent>;

class MenuMailbox {
public:
    // The oldest waiting request, taken when its event is handled.
    std::optional<MenuRequest> take();

private:
    friend class MenuPoster;
    std::mutex mutex_;
    std::deque<MenuRequest> requests_;
};

class MenuPoster {
public:
    MenuPoster(pennon_desktop::EventLoopProxy proxy, std::shared_ptr<MenuMailbox> mailbox)
        : proxy_(std::move(proxy)), mailbox_(std::move(mailbox)) {}

    // False when the loop has ended (the request is dropped).
    bool post(pennon_desktop::PennonEvent e) const { return proxy_.send_event(e); }
    bool post(MenuRequest request) const;

private:
    pennon_desktop::EventLoopProxy proxy_;
    std::shared_ptr<MenuMailbox> mailbox_;
};

}  // namespace pennon_gui

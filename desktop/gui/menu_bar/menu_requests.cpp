#include "desktop/gui/menu_bar/menu_requests.hpp"

namespace pennon_gui {

using pennon_desktop::PennonEvent;

std::optional<MenuRequest> MenuMailbox::take() {
    std::lock_guard lock(mutex_);
    if (requests_.empty()) return std::nullopt;
    MenuRequest r = std::move(requests_.front());
    requests_.pop_front();
    return r;
}

bool MenuPoster::post(MenuRequest request) const {
    const PennonEvent e =
        std::holds_alternative<BrowseAndOpen>(request) ? PennonEvent::BrowseAndOpen : PennonEvent::OpenContent;
    // Queued before the event, so whoever handles it finds the data; taken
    // back out (the newest) when the loop is gone.
    {
        std::lock_guard lock(mailbox_->mutex_);
        mailbox_->requests_.push_back(std::move(request));
    }
    if (proxy_.send_event(e)) return true;
    std::lock_guard lock(mailbox_->mutex_);
    if (!mailbox_->requests_.empty()) mailbox_->requests_.pop_back();
    return false;
}

}  // namespace pennon_gui

#pragma once
// Asks whether the movie may open a socket to a host and port. The request's
// answer slot is answered once: Allow by the button, Refuse by Cancel, the
// close button, or the dialog going away unanswered.
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/host/host_events.hpp"

#include <utility>

namespace pennon_gui {

class NetworkAccessDialog {
public:
    explicit NetworkAccessDialog(pennon_desktop::host::NetworkAccessRequest request) : request_(std::move(request)) {}
    NetworkAccessDialog(NetworkAccessDialog&& other) noexcept
        : request_(std::move(other.request_)), answered_(std::exchange(other.answered_, true)) {}
    NetworkAccessDialog& operator=(NetworkAccessDialog&&) = delete;
    ~NetworkAccessDialog();

    // One frame of the window's contents, inside the window; true when the
    // dialog is to close.
    bool render_window_contents(const DialogUi& ui);
    // One frame of the window; false once answered or closed.
    bool show(const DialogUi& ui);

    // Answers the requester, at most once; a requester that gave up is no fault.
    void answer(pennon_desktop::host::Answer answer);
    bool answered() const { return answered_; }

    const std::string& host() const { return request_.host; }
    std::uint16_t port() const { return request_.port; }

private:
    pennon_desktop::host::NetworkAccessRequest request_;
    bool answered_ = false;
};

}  // namespace pennon_gui

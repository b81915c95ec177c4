/*
 * Links a blocking channel to the event loop through a detached thread, which owns the receiving
 * end and the proxy, so nothing it uses belongs to the caller.
 */
#include "desktop/player/notification_forwarder.hpp"

#include <thread>

#include "platform/thread.hpp"

namespace pennon_player {

pennon::ChannelSender<pennon_core::PlayerNotification> start_notification_forwarder(
    pennon_desktop::EventLoopProxy proxy) {
    auto [tx, rx] = pennon::channel<pennon_core::PlayerNotification>();
    std::thread([rx = std::move(rx), proxy = std::move(proxy)]() mutable {
        (void)pennon_platform::set_current_thread_name("pennon-notices");
        while (auto note = rx.recv()) {
            pennon_desktop::UserEvent e{pennon_desktop::PennonEvent::Ime};
            e.carried = std::move(*note);
            // The loop has ended: the rest is dropped with the channel.
            if (!proxy.send_event(std::move(e))) break;
        }
    }).detach();
    // tx is a structured binding, which a plain return would not move implicitly.
    return std::move(tx);
}

}  // namespace pennon_player

#pragma once
// Carries one player's notifications (its input-method requests) to the main
// thread as Ime events, unchanged and in order. The core's channel blocks on
// receive, so the forwarder waits on a thread of its own; it ends when the
// player lets go of its sending end or the event loop is gone, and nobody
// waits for it.
#include "base/channel.hpp"
#include "core/input/player_event.hpp"
#include "desktop/event_loop.hpp"

namespace pennon_player {

// The sending end for the player's builder; the forwarder holds the other.
pennon::ChannelSender<pennon_core::PlayerNotification> start_notification_forwarder(
    pennon_desktop::EventLoopProxy proxy);

}  // namespace pennon_player

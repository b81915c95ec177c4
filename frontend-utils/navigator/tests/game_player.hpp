/*
 * Drives one game socket from the player's end: connecting hands the far ends of two channels to
 * the socket, and the test keeps the near ends. Bytes to send go into one channel, and socket
 * actions come out of the other. Both sides share one flow account, so taking received bytes here
 * makes room for the socket to read more. The outcome of the connection has to be taken before any
 * received bytes are looked for.
 */
#pragma once
// One game socket as the player sees it, for the socket tests.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/channel.hpp"
#include "core/backend/socket_action.hpp"
#include "frontend-utils/navigator/game_socket.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::testing {

using namespace std::chrono_literals;

using pennon_core::ConnectOutcome;
using pennon_core::SocketAction;
using pennon_core::SocketClosed;
using pennon_core::SocketOpened;
using pennon_core::SocketReceived;
using Bytes = std::vector<std::uint8_t>;

struct Game {
    pennon::ChannelSender<Bytes> out;
    pennon::ChannelReceiver<SocketAction> actions;
    std::shared_ptr<pennon_core::SocketFlow> flow = std::make_shared<pennon_core::SocketFlow>();
    std::vector<SocketAction> seen = {};

    static Game connect(const GameSocketSettings& s, const std::string& host, std::uint16_t port,
                        std::chrono::milliseconds timeout = 20s) {
        auto [out_tx, out_rx] = pennon::channel<Bytes>();
        auto [act_tx, act_rx] = pennon::channel<SocketAction>();
        Game g{std::move(out_tx), std::move(act_rx)};
        connect_game_socket(s, host, port, timeout, pennon_core::SocketKey{3, 7}, std::move(out_rx),
                            pennon_core::SocketActionSender(std::move(act_tx), g.flow));
        return g;
    }
    // The next action (the player takes what it is given).
    SocketAction next() {
        std::optional<SocketAction> a;
        EXPECT_TRUE(pennon_testlib::eventually([&] { return (a = actions.try_recv()).has_value(); }));
        if (!a) return SocketClosed{};
        // Without this release a long transfer would stall once the share is full.
        if (auto* r = std::get_if<SocketReceived>(&*a)) flow->release(r->bytes.size());
        return *a;
    }
    ConnectOutcome opened() {
        auto a = next();
        auto* o = std::get_if<SocketOpened>(&a);
        EXPECT_TRUE(o);
        if (!o) return ConnectOutcome::Failed;
        EXPECT_EQ(o->key, (pennon_core::SocketKey{3, 7}));
        return o->outcome;
    }
};

}  // namespace pennon_navigator::testing

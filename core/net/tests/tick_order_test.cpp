// Where the networking steps sit in one tick of the player: LocalConnection
// delivery inside the frame, then sockets, the remoting flush, timers and
// the queued actions.
#include <gtest/gtest.h>

#include "core/frame/action_queue.hpp"
#include "core/net/tests/fake_navigator.hpp"
#include "core/net/tests/net_player.hpp"

namespace pennon_core::tick_order_test {
namespace {

using namespace std::chrono_literals;

TEST(NetTick, OneTickRunsTheStepsInOrder) {
    auto s = std::make_shared<net_testing::Shared>();
    auto net = std::make_shared<net_testing::FakeNet>();
    net->note = [s](std::string line) { s->add("navigator " + line); };
    net_testing::PlayerOptions o;
    o.navigator = std::make_unique<net_testing::FakeNavigator>(net);
    net_testing::NetPlayer p(s, std::move(o));
    auto xs = p.object("xs"), nc = p.object("nc"), lc = p.object("lc"), t = p.object("t"), a = p.object("a");

    SocketKey socket;
    p.update([&](UpdateContext& ctx) {
        socket = ctx.root.sockets.open_xml_socket(ctx, xs, std::nullopt, "h.test", 1, 1000ms);
        auto key = NetConnections::connect_to_gateway(ctx, nc, ScriptMachine::Avm1, std::nullopt, "http://h.test/gw");
        ctx.root.net_connections.get(*key)->send("svc", std::nullopt, lso_codec::make(lso_codec::val::Null{}));
        ASSERT_TRUE(ctx.root.local_connections.claim_name("_x", LocalConnectionKind::avm1(lc)));
        ctx.root.local_connections.send("localhost", LocalConnectionKind::avm1(lc), "_x", "m", {});
        ctx.root.timers.add_timer(Avm1MethodCallback{t, "tock", {}}, 1, true, TimerKind::Script);
    });
    ASSERT_FALSE(net->connections[0].actions.send(SocketReceived{socket, {'d', 0}}));
    // The socket's message queues an action: it runs in the tick's action step.
    p.avm1->hooks["onData"] = [&](UpdateContext& ctx, pennon_gc::GcErased) {
        ctx.root.actions.queue(0, QueuedAction{MethodAction{a, "queued", {}}, a});
    };
    s->take();
    p.tick(200);
    EXPECT_EQ(s->take(), (net_testing::Log{"lc.onStatus({level=status})", "lc.m()", "xs.onData('d')", "navigator spawn",
                                           "t.tock()", "a.queued()"}));
}

}  // namespace
}  // namespace pennon_core::tick_order_test

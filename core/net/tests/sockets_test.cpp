// Script sockets over a navigator the test plays: events of both machines,
// XML framing, stale keys, reconnects, and the bounds on undelivered data.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "core/net/sockets.hpp"
#include "core/net/tests/fake_navigator.hpp"
#include "core/net/tests/net_player.hpp"
#include "logs/log_lines.hpp"

namespace pennon_core::sockets_test {
namespace {

using net_testing::FakeNet;
using net_testing::Log;
using namespace std::chrono_literals;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

class SocketPlayer : public ::testing::Test {
protected:
    std::shared_ptr<net_testing::Shared> s = std::make_shared<net_testing::Shared>();
    std::shared_ptr<FakeNet> net = std::make_shared<FakeNet>();
    net_testing::NetPlayer p{s, options()};

    net_testing::PlayerOptions options() {
        net_testing::PlayerOptions o;
        o.navigator = std::make_unique<net_testing::FakeNavigator>(net);
        return o;
    }
    SocketKey open(pennon_gc::GcErased o, bool xml, std::optional<SocketKey> earlier = std::nullopt) {
        SocketKey key;
        p.update([&](UpdateContext& ctx) {
            key = xml ? ctx.root.sockets.open_xml_socket(ctx, o, earlier, "example.test", 843, 20000ms)
                      : ctx.root.sockets.open_socket(ctx, o, earlier, "example.test", 843, 20000ms);
        });
        return key;
    }
    void push(std::size_t connection, SocketAction a) {
        ASSERT_FALSE(net->connections.at(connection).actions.send(std::move(a)));
    }
    void deliver() {
        p.update([](UpdateContext& ctx) { Sockets::deliver_actions(ctx); });
    }
    template <class F>
    auto table(F&& f) {
        std::invoke_result_t<F, Sockets&> out{};
        p.update([&](UpdateContext& ctx) { out = f(ctx.root.sockets); });
        return out;
    }
};

TEST_F(SocketPlayer, XmlMessagesAreFramedByZeroBytes) {
    auto xs = p.object("xs");
    const SocketKey key = open(xs, true);
    ASSERT_EQ(net->connections.size(), 1u);
    EXPECT_EQ(net->connections[0].host, "example.test");
    EXPECT_EQ(net->connections[0].port, 843);
    EXPECT_EQ(net->connections[0].timeout, 20000ms);
    EXPECT_EQ(net->connections[0].key, key);
    push(0, SocketOpened{key, ConnectOutcome::Connected});
    push(0, SocketReceived{key, bytes_of(std::string_view("a\0b\0c", 5))});
    deliver();
    EXPECT_EQ(s->take(), (Log{"xs.onConnect(true)", "xs.onData('a')", "xs.onData('b')"}));
    EXPECT_TRUE(table([&](Sockets& t) { return t.connected(key); }));
    // No zero byte in the chunk: nothing, though "c" waits.
    push(0, SocketReceived{key, bytes_of("d")});
    deliver();
    EXPECT_EQ(s->take(), (Log{}));
    push(0, SocketReceived{key, bytes_of(std::string_view("\0\xff!\0", 4))});
    deliver();
    EXPECT_EQ(s->take(), (Log{"xs.onData('cd')", "xs.onData('\xEF\xBF\xBD!')"}));
    EXPECT_EQ(table([&](Sockets& t) { return t.read_buffer(key)->size(); }), 0u);
    // send puts the text and one zero byte on the outgoing channel.
    p.update([&](UpdateContext& ctx) { ctx.root.sockets.send_xml(key, "abc"); });
    EXPECT_EQ(net->connections[0].outgoing.try_recv(), (std::vector<std::uint8_t>{0x61, 0x62, 0x63, 0x00}));
}

TEST_F(SocketPlayer, AHandlerThatClosesItsSocketEndsTheChunk) {
    auto xs = p.object("xs");
    const SocketKey key = open(xs, true);
    p.avm1->hooks["onData"] = [&](UpdateContext& ctx, pennon_gc::GcErased) { ctx.root.sockets.close(key); };
    push(0, SocketReceived{key, bytes_of(std::string_view("a\0b\0", 4))});
    push(0, SocketClosed{key});
    deliver();
    EXPECT_EQ(s->take(), (Log{"xs.onData('a')"}));
    // The player's close ended the outgoing channel.
    EXPECT_FALSE(net->connections[0].outgoing.recv());
}

TEST_F(SocketPlayer, StaleKeysAndReconnectsWithoutACloseEvent) {
    auto xs = p.object("xs");
    const SocketKey first = open(xs, true);
    push(0, SocketOpened{first, ConnectOutcome::Connected});
    push(0, SocketReceived{first, bytes_of("half")});
    deliver();
    s->take();
    // News of the old socket already on its way when the script connects again.
    push(0, SocketReceived{first, bytes_of(std::string_view("x\0", 2))});
    push(0, SocketClosed{first});
    // Connecting again: the old channel closes, the buffer empties, no onClose.
    const SocketKey second = open(xs, true, first);
    EXPECT_NE(first, second);
    EXPECT_FALSE(net->connections[0].outgoing.recv());
    EXPECT_EQ(table([&](Sockets& t) { return t.read_buffer(first) == nullptr; }), true);
    EXPECT_EQ(table([&](Sockets& t) { return t.read_buffer(second)->size(); }), 0u);
    // The old task's further bytes come back to it: the player is done with them.
    EXPECT_TRUE(net->connections[0].actions.send(SocketReceived{first, bytes_of("more")}));
    // The late news is dropped; the new socket reports its own.
    push(1, SocketOpened{second, ConnectOutcome::Connected});
    deliver();
    EXPECT_EQ(s->take(), (Log{"xs.onConnect(true)"}));
    // A send on the stale key goes nowhere; the closed old task refuses nothing.
    p.update([&](UpdateContext& ctx) { ctx.root.sockets.send_xml(first, "lost"); });
    EXPECT_FALSE(net->connections[1].outgoing.try_recv());
    // A slot freed is used again under a new version.
    p.update([&](UpdateContext& ctx) { ctx.root.sockets.close(second); });
    const SocketKey third = open(xs, true);
    EXPECT_EQ(third.index, second.index);
    EXPECT_NE(third.version, second.version);
    EXPECT_FALSE(table([&](Sockets& t) { return t.connected(second); }));
}

TEST_F(SocketPlayer, As3SocketsHearConnectDataErrorsAndClose) {
    auto so = p.object("so");
    auto bad = p.object("bad");
    const SocketKey key = open(so, false);
    const SocketKey failed = open(bad, false);
    push(0, SocketOpened{key, ConnectOutcome::Connected});
    push(1, SocketOpened{failed, ConnectOutcome::TimedOut});
    push(0, SocketReceived{key, bytes_of("12345")});
    push(0, SocketReceived{key, bytes_of("678")});
    deliver();
    EXPECT_EQ(s->take(), (Log{"so event connect", "bad event ioError Error #2031: Socket Error.",
                              "so event socketData 5 0", "so event socketData 3 0"}));
    EXPECT_FALSE(table([&](Sockets& t) { return t.connected(failed); }));
    EXPECT_EQ(table([&](Sockets& t) { return t.size(); }), 2u);
    EXPECT_EQ(table([&](Sockets& t) { return t.read_buffer(key)->read(100); }), bytes_of("12345678"));
    // flush sends the whole write buffer at once.
    p.update([&](UpdateContext& ctx) {
        *ctx.root.sockets.write_buffer(key) = bytes_of("out");
        ctx.root.sockets.flush(key);
    });
    EXPECT_EQ(net->connections[0].outgoing.try_recv(), bytes_of("out"));
    push(0, SocketReceived{key, bytes_of("left")});
    push(0, SocketClosed{key});
    deliver();
    EXPECT_EQ(s->take(), (Log{"so event socketData 4 0", "so event close"}));
    EXPECT_EQ(table([&](Sockets& t) { return t.size(); }), 1u);
}

TEST_F(SocketPlayer, ASendAfterTheTaskEndedIsLogged) {
    auto so = p.object("so");
    const SocketKey key = open(so, false);
    { auto gone = std::move(net->connections[0].outgoing); }
    pennon::testing::LogLines log("pennon_core::socket");
    p.update([&](UpdateContext& ctx) { ctx.root.sockets.send(key, bytes_of("x")); });
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Failed to send data to socket: Closed(..)"}));
}

// A navigator may hand over an empty chunk: nothing is scanned or buffered.
TEST_F(SocketPlayer, AnEmptyDeliveryBuffersNothing) {
    auto so = p.object("so");
    auto xs = p.object("xs");
    const SocketKey key = open(so, false);
    const SocketKey other = open(xs, true);
    push(0, SocketReceived{key, {}});
    push(1, SocketReceived{other, {}});
    deliver();
    EXPECT_EQ(s->take(), (Log{"so event socketData 0 0"}));
    EXPECT_EQ(table([&](Sockets& t) { return t.read_buffer(key)->size() + t.read_buffer(other)->size(); }), 0u);
}

bool refuse_past_one_mib(std::uint64_t bytes) { return bytes <= (std::uint64_t{1} << 20); }

TEST_F(SocketPlayer, ARefusedReadBufferClosesThatSocketOnly) {
    auto so = p.object("so");
    auto xs = p.object("xs");
    const SocketKey key = open(so, false);
    const SocketKey other = open(xs, true);
    p.update([](UpdateContext& ctx) { ctx.root.sockets.set_admission(&refuse_past_one_mib); });
    pennon::testing::LogLines log("pennon_core::socket");
    push(0, SocketReceived{key, std::vector<std::uint8_t>(700 << 10, 1)});
    push(0, SocketReceived{key, std::vector<std::uint8_t>(700 << 10, 2)});
    push(1, SocketReceived{other, bytes_of(std::string_view("ok\0", 3))});
    deliver();
    EXPECT_EQ(s->take(),
              (Log{"so event socketData 716800 0", "so event ioError Error #2031: Socket Error.", "xs.onData('ok')"}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Closing socket: its read buffer may not grow past 716800 bytes"}));
    EXPECT_FALSE(net->connections[0].outgoing.recv());
    EXPECT_EQ(table([&](Sockets& t) { return t.size(); }), 1u);
}

TEST_F(SocketPlayer, AnXmlMessageWithoutItsZeroWithinSixteenMibCloses) {
    auto xs = p.object("xs");
    const SocketKey key = open(xs, true);
    pennon::testing::LogLines log("pennon_core::socket");
    const std::vector<std::uint8_t> mib(1 << 20, 'x');
    for (int i = 0; i < 16; ++i) {
        push(0, SocketReceived{key, mib});
        deliver();
    }
    EXPECT_EQ(s->take(), (Log{}));  // exactly 16 MiB still waits
    push(0, SocketReceived{key, bytes_of("y")});
    deliver();
    EXPECT_EQ(s->take(), (Log{"xs.onClose()"}));
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{"Closing socket: an XML message ran past 16777216 bytes without its zero byte"}));
}

std::uint64_t rss_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

TEST_F(SocketPlayer, APeerPushingAGibibyteWaitsForASlowPlayer) {
    auto so = p.object("so");
    const SocketKey key = open(so, false);
    std::uint64_t taken = 0;
    // What the player holds of the peer's bytes: those sent and not yet read
    // by the script (on the channel or in the read buffer), and the room the
    // read buffer keeps.
    std::uint64_t peak_unread = 0;
    std::size_t peak_buffer = 0;
    // The script reads everything a socketData event brings.
    p.avm2->hooks["socketData"] = [&](UpdateContext& ctx, pennon_gc::GcErased) {
        SocketReadBuffer* buffer = ctx.root.sockets.read_buffer(key);
        peak_buffer = std::max(peak_buffer, buffer->capacity());
        taken += buffer->read(SIZE_MAX).size();
    };
    constexpr std::uint64_t kTotal = std::uint64_t{1} << 30;
    constexpr std::size_t kChunk = 64 << 10;
    auto actions = std::move(net->connections[0].actions);
    const auto flow = actions.flow();
    std::atomic<std::uint64_t> sent{0};
    std::thread peer([&actions, &sent, key] {
        for (std::uint64_t n = 0; n < kTotal; n += kChunk) {
            if (actions.send(SocketReceived{key, std::vector<std::uint8_t>(kChunk, 7)})) return;
            sent += kChunk;
        }
    });
    std::uint64_t peak = 0;
    while (taken < kTotal) {
        // A slow player: it drains only once the peer waits for room (or has
        // sent everything, or has 256 MiB in flight, which would be a fault).
        while (flow->waiting() == 0 && sent < kTotal && sent - taken < (std::uint64_t{256} << 20))
            std::this_thread::yield();
        peak_unread = std::max(peak_unread, sent - taken);
        deliver();
        s->take();
        peak = std::max(peak, rss_bytes());
    }
    peer.join();
    EXPECT_EQ(taken, kTotal);
    EXPECT_LE(peak_unread, SocketFlow::kLimit);
    EXPECT_LT(peak_buffer, std::size_t{64} << 20);
#ifndef __SANITIZE_ADDRESS__
    // The address sanitizer keeps freed blocks in quarantine (256 MiB), so
    // there the process's peak does not show what the player holds.
    EXPECT_LT(peak, std::uint64_t{64} << 20);
#endif
    RecordProperty("peak_rss_mib", static_cast<int>(peak >> 20));
}

TEST(SocketFlowTest, ASenderWaitsForRoomAndGivesUpWhenClosed) {
    auto [tx, rx] = pennon::channel<SocketAction>();
    auto flow = std::make_shared<SocketFlow>(100);
    SocketActionSender sender(tx, flow);
    EXPECT_FALSE(sender.send(SocketReceived{{1, 1}, std::vector<std::uint8_t>(60)}));
    EXPECT_FALSE(sender.send(SocketReceived{{1, 1}, std::vector<std::uint8_t>(40)}));
    EXPECT_EQ(flow->held(), 100u);
    std::atomic<int> state{0};
    std::thread waiting([&] {
        state = 1;
        state = sender.send(SocketReceived{{1, 1}, std::vector<std::uint8_t>(10)}) ? 3 : 2;
    });
    while (state == 0) std::this_thread::yield();
    // It cannot have sent: there is no room until the release below.
    EXPECT_EQ(state.load(), 1);
    flow->release(60);
    waiting.join();
    EXPECT_EQ(state.load(), 2);
    EXPECT_EQ(flow->held(), 50u);
    // Alone, a chunk past the limit still goes.
    flow->release(50);
    EXPECT_FALSE(sender.send(SocketReceived{{1, 1}, std::vector<std::uint8_t>(500)}));
    flow->close();
    EXPECT_TRUE(sender.send(SocketReceived{{1, 1}, std::vector<std::uint8_t>(1)}));
    // Other actions never wait.
    EXPECT_FALSE(sender.send(SocketClosed{{1, 1}}));
}

// Counts the wakes of the task it names.
class CountedWakes final : public pennon::WakeSink {
public:
    void post(pennon::TaskId) override { ++wakes; }
    std::atomic<int> wakes{0};
};

TEST(SocketFlowTest, ASenderOnThePlayersThreadWaitsAsAFutureAndIsWokenByRoom) {
    auto [tx, rx] = pennon::channel<SocketAction>();
    auto flow = std::make_shared<SocketFlow>(100);
    SocketActionSender sender(tx, flow);
    auto sink = std::make_shared<CountedWakes>();
    const pennon::Waker waker(sink, 1);
    auto first = sender.send_when_room(SocketReceived{{1, 1}, std::vector<std::uint8_t>(80)});
    auto sent = first.poll(waker);
    ASSERT_TRUE(sent.is_ready());
    EXPECT_FALSE(sent.take());
    // No room: pending, and the thread goes on.
    auto second = sender.send_when_room(SocketReceived{{1, 1}, std::vector<std::uint8_t>(30)});
    EXPECT_TRUE(second.poll(waker).is_pending());
    EXPECT_EQ(sink->wakes.load(), 0);
    flow->release(80);
    EXPECT_EQ(sink->wakes.load(), 1);
    sent = second.poll(waker);
    ASSERT_TRUE(sent.is_ready());
    EXPECT_FALSE(sent.take());
    EXPECT_EQ(flow->held(), 30u);
    ASSERT_TRUE(rx.try_recv());
    ASSERT_TRUE(rx.try_recv());
    // A close wakes a waiting sender, which gets its action back.
    auto third = sender.send_when_room(SocketReceived{{1, 1}, std::vector<std::uint8_t>(90)});
    EXPECT_TRUE(third.poll(waker).is_pending());
    flow->close();
    EXPECT_EQ(sink->wakes.load(), 2);
    sent = third.poll(waker);
    ASSERT_TRUE(sent.is_ready());
    EXPECT_TRUE(sent.take());
    EXPECT_FALSE(rx.try_recv());
}

}  // namespace
}  // namespace pennon_core::sockets_test

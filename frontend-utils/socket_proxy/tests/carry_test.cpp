// Carrying over a scripted web socket: messages both ways, pings after the
// game's silence, the watchdog, the blame and the close reasons.
#include <gtest/gtest.h>

#include "frontend-utils/navigator/tcp/tests/loopback.hpp"
#include "frontend-utils/navigator/tests/game_player.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "frontend-utils/socket_proxy/carry.hpp"
#include "frontend-utils/socket_proxy/tests/fake_web_socket.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_socket_proxy::carry_test {
namespace {

using namespace std::chrono_literals;
using pennon_navigator::testing::Bytes;
using pennon_navigator::testing::SocketClosed;
using pennon_navigator::testing::SocketReceived;
using testing::Script;
using Kind = Incoming::Kind;

// Both targets are captured together, so one collection holds the lines that blame a proxy as well
// as the summary written when a socket ends.
const std::vector<std::string> carry_targets = {"pennon_frontend_utils::backends::socket_proxy",
                                                "pennon_frontend_utils::backends::socket_end"};

// One carrying on its own thread, with the player's two channel ends here.
struct Carried {
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::shared_ptr<SocketProxies> proxies =
        std::make_shared<SocketProxies>(std::vector<TableRow>{{"game.test", 5588, 5588, "wss://proxy.test"}});
    Route route = *proxies->lookup("game.test", 5588);
    // An optional, so that finish() can destroy the sender while the other members live on. Losing
    // its sender is how the carrying learns that the game closed.
    std::optional<pennon::ChannelSender<Bytes>> out{};
    pennon::ChannelReceiver<pennon_core::SocketAction> actions;
    std::future<void> done{};

    // Makes two channels and keeps one end of each: blocks go in through out, actions come back
    // through actions. The other ends move into the coroutine that runs carry(), and done becomes
    // ready when that coroutine ends.
    static std::unique_ptr<Carried> start() {
        auto [out_tx, out_rx] = pennon::channel<Bytes>();
        auto [act_tx, act_rx] = pennon::channel<pennon_core::SocketAction>();
        auto c = std::unique_ptr<Carried>(new Carried{.actions = std::move(act_rx)});
        c->out.emplace(std::move(out_tx));
        // The lambda below isn't mutable, so a receiver captured by value would be const and
        // couldn't be moved from. Through the pointer it can.
        auto rx = std::make_shared<pennon::ChannelReceiver<Bytes>>(std::move(out_rx));
        pennon_core::SocketActionSender sender(std::move(act_tx));
        c->done = pennon_navigator::tcp::testing::on_socket_thread<void>(
            [script = c->script, proxies = c->proxies, route = c->route, rx, sender]() -> Task<void> {
                const auto ex = co_await boost::asio::this_coro::executor;
                auto inbox = pennon_navigator::tcp::BlockInbox::start(ex, std::move(*rx));
                // The fake has no descriptor, hence -1 for the probe, where an opened socket has 0
                // or more.
                Opened opened{std::make_unique<testing::FakeWebSocket>(script, ex), LineProbe{-1}};
                co_await carry(std::move(opened), pennon_core::SocketKey{1, 1}, inbox, sender, proxies, route,
                               "game.test:5588");
            });
        return c;
    }
    // Each successful try_recv takes an action off the channel, so the predicate has to keep what
    // it got. The result is empty after a timeout, and callers assert on it before they
    // dereference it.
    std::optional<pennon_core::SocketAction> next() {
        std::optional<pennon_core::SocketAction> a;
        EXPECT_TRUE(pennon_testlib::eventually([&] { return (a = actions.try_recv()).has_value(); }));
        return a;
    }
    // Plays the game closing its socket, then waits for the coroutine. After a close from the
    // proxy's side the carrying is already ending, and this mainly waits for it.
    void finish() {
        out.reset();
        EXPECT_EQ(done.wait_for(60s), std::future_status::ready);
    }
    std::size_t written() {
        std::lock_guard lock(script->mutex);
        return script->written.size();
    }
    int pings() {
        std::lock_guard lock(script->mutex);
        return script->pings;
    }
};

// Moves the clock in small steps, waking the timers, until `done` holds.
template <class F>
bool advance_until(pennon_platform::ManualClock& clock, std::chrono::milliseconds step, int steps, F done) {
    // The condition is tested before each step, so the clock stops moving as soon as it holds and
    // a predicate that consumes an action isn't called again. The short real sleep lets the socket
    // thread react to the timers just woken. The steps must add up to more than the awaited delay:
    // 40 of 1 s cover the 30 s before a ping.
    for (int i = 0; i < steps; ++i) {
        if (done()) return true;
        clock.advance(step);
        pennon_navigator::wake_due_timers();
        std::this_thread::sleep_for(1ms);
    }
    return pennon_testlib::eventually(done);
}

// The line is logged from another thread, so it is waited for. An empty string after a timeout
// makes the callers' searches fail instead of reading a missing element.
std::string end_line(pennon::testing::LogLines& logs) {
    std::vector<std::string> ends;
    EXPECT_TRUE(pennon_testlib::eventually(
        [&] { return !(ends = logs.starting("Game socket to game.test:5588 ended")).empty(); }));
    return ends.empty() ? "" : ends[0];
}

TEST(Carry, MessagesBothWaysEachBlockOneMessage) {
    pennon::testing::LogLines logs(carry_targets);
    auto c = Carried::start();
    c->out->send(Bytes{'a'});
    // An empty block is still written as a message. It adds nothing to the bytes but one to the
    // pieces: 1 + 0 + 2 gives "out 3 B / 3 pieces".
    c->out->send(Bytes{});
    c->out->send(Bytes{'b', 'c'});
    ASSERT_TRUE(pennon_testlib::eventually([&] { return c->written() == 3; }));
    // In the other direction an empty message is dropped: the first action below already holds
    // "héllo", and the piece count ignores it. With é as two bytes in UTF-8, 6 + 3 gives "in 9 B /
    // 2 pieces".
    c->script->push(Script::message(""));
    c->script->push(Script::message("héllo", Kind::Text));
    c->script->push(Script::message("bin"));
    auto a = c->next();
    ASSERT_TRUE(a && std::holds_alternative<SocketReceived>(*a));
    const auto& bytes = std::get<SocketReceived>(*a).bytes;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "héllo");
    a = c->next();
    ASSERT_TRUE(a && std::holds_alternative<SocketReceived>(*a));
    c->finish();
    // Read without the lock, since finish() has waited for the coroutine that sets it.
    EXPECT_TRUE(c->script->closed);
    EXPECT_FALSE(c->actions.try_recv());  // the movie closed it: no Close
    const auto line = end_line(logs);
    EXPECT_NE(line.find("(in 9 B / 2 pieces, out 3 B / 3 pieces;"), std::string::npos) << line;
    EXPECT_NE(line.find("via wss://proxy.test/5588/): the game closed it"), std::string::npos) << line;
    EXPECT_TRUE(logs.starting("The WebSocket proxy ").empty());
}

TEST(Carry, PingsAfterSilenceAndPongRoundTrips) {
    pennon::testing::LogLines logs(carry_targets);
    pennon_platform::ManualClock clock;
    auto c = Carried::start();
    // An answer first, so that the watchdog stays idle.
    c->script->push(Script::message("hi"));
    // The answer must have arrived before the clock moves. Otherwise the steps below could pass
    // the 10 s limit for a first answer.
    ASSERT_TRUE(c->next());
    ASSERT_TRUE(advance_until(clock, 1s, 40, [&] { return c->pings() == 1; }));
    // Puts 20 ms between the ping and its pong, so there is a round trip to measure.
    clock.advance(20ms);
    c->script->push(Script::of(Kind::Pong));
    // A pong nobody asked for adds no round trip.
    c->script->push(Script::of(Kind::Pong));
    // The script is read in order, so once this message comes out both pongs have been handled.
    c->script->push(Script::message("x"));
    ASSERT_TRUE(c->next());
    ASSERT_TRUE(advance_until(clock, 1s, 40, [&] { return c->pings() == 2; }));
    c->finish();
    const auto line = end_line(logs);
    EXPECT_NE(line.find("; last pong "), std::string::npos) << line;
    EXPECT_NE(line.find(", 0 unanswered pings of 2;"), std::string::npos) << line;
}

TEST(Carry, SilentGameServerAfterTheFirstMessageIsBlamed) {
    pennon::testing::LogLines logs(carry_targets);
    pennon_platform::ManualClock clock;
    auto c = Carried::start();
    c->out->send(Bytes{'q'});
    // The wait for an answer counts from the first message, so that has to be written before the
    // clock starts to move.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return c->written() == 1; }));
    std::optional<pennon_core::SocketAction> closed;
    // 40 steps of 500 ms make 20 s, twice the 10 s that answer_within allows.
    ASSERT_TRUE(advance_until(clock, 500ms, 40, [&] { return (closed = c->actions.try_recv()).has_value(); }));
    EXPECT_TRUE(std::holds_alternative<SocketClosed>(*closed));
    const std::string reason = "nothing from the game server 10 s after the game's first message";
    // Exactly one such line: the proxy is blamed once, however far the clock ran.
    EXPECT_EQ(logs.starting("The WebSocket proxy wss://proxy.test/5588/ for the game server game.test:5588 is not "
                            "answering (" +
                            reason + ")")
                  .size(),
              1u);
    c->finish();
    EXPECT_NE(end_line(logs).find("): the engine closed it: " + reason), std::string::npos);
    EXPECT_TRUE(c->proxies->given_up(c->route.address));
}

// Four ways for the far end to finish before a game byte arrived. Each must give the game a close,
// blame the proxy once and leave its own wording in the end line.
TEST(Carry, ClosesAndEndsBeforeAnyAnswerBlameTheProxy) {
    struct Case {
        Incoming in;
        std::string reason;
        std::string end;
    };
    Incoming close_with_reason = Script::of(Kind::Close);
    close_with_reason.code = 1000;
    // The end line must show this on one line and shortened: the newline goes, and of the 103
    // other characters 80 stay, "bye" and 77 times x.
    close_with_reason.reason = "bye\n" + std::string(100, 'x');
    Incoming error = Script::of(Kind::Error);
    // The two texts go to different places: error is appended to the blame's reason, error_words
    // stands in the end line.
    error.error = "Connection reset by peer";
    error.error_words = "ConnectionReset: Connection reset by peer (os error 104)";
    const Case cases[] = {
        {close_with_reason, "closed before the game server answered",
         "the far end closed it (close code 1000, reason \"bye" + std::string(77, 'x') + "\")"},
        {Script::of(Kind::Close), "closed before the game server answered",
         "the far end closed it (close code no code)"},
        {Script::of(Kind::Ended), "closed before the game server answered",
         "the far end ended it without a close (end of stream)"},
        {error, "closed before the game server answered: Connection reset by peer",
         "read error: ConnectionReset: Connection reset by peer (os error 104)"},
    };
    for (const auto& k : cases) {
        // A new collection for each case, so that the count of blame lines below starts from zero.
        pennon::testing::LogLines logs(carry_targets);
        auto c = Carried::start();
        c->script->push(k.in);
        auto a = c->next();
        ASSERT_TRUE(a);
        EXPECT_TRUE(std::holds_alternative<SocketClosed>(*a));
        c->finish();
        const auto blamed = logs.starting("The WebSocket proxy ");
        ASSERT_EQ(blamed.size(), 1u);
        EXPECT_NE(blamed[0].find("(" + k.reason + ")"), std::string::npos) << blamed[0];
        EXPECT_NE(end_line(logs).find("): " + k.end), std::string::npos) << end_line(logs);
    }
}

// The same end that blames the proxy in the test above, but after a message. One answer shows that
// the proxy reached the server, so a later end is no reason to bypass it.
TEST(Carry, NoBlameOnceTheServerAnswered) {
    pennon::testing::LogLines logs(carry_targets);
    auto c = Carried::start();
    c->script->push(Script::message("hello"));
    c->script->push(Script::of(Kind::Ended));
    // The first action is for the message, the second for the end.
    ASSERT_TRUE(c->next());
    ASSERT_TRUE(c->next());
    c->finish();
    EXPECT_TRUE(logs.starting("The WebSocket proxy ").empty());
    EXPECT_FALSE(c->proxies->given_up(c->route.address));
}

}  // namespace
}  // namespace pennon_socket_proxy::carry_test

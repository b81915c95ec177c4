// Game sockets through the test proxy: relayed both ways, and a proxy that
// fails given up with the next socket connecting directly.
#include <gtest/gtest.h>
#include <poll.h>

#include "frontend-utils/navigator/tcp/tests/loopback.hpp"
#include "frontend-utils/navigator/tests/game_player.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "frontend-utils/socket_proxy/tests/proxy_server.hpp"
#include "frontend-utils/socket_proxy/web_socket.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_socket_proxy::through_proxy_test {
namespace {

using namespace std::chrono_literals;
using pennon_navigator::GameSocketSettings;
using pennon_navigator::tcp::testing::Listener;
using pennon_navigator::testing::Bytes;
using pennon_navigator::testing::ConnectOutcome;
using pennon_navigator::testing::Game;
using pennon_navigator::testing::SocketClosed;
using pennon_navigator::testing::SocketReceived;

// Every test here hands these targets to its LogLines before it connects. The lines are what tells
// a proxied socket from a direct one, as both open as Connected.
const std::vector<std::string> socket_targets = {"pennon_frontend_utils::backends::navigator",
                                                 "pennon_frontend_utils::backends::socket_proxy",
                                                 "pennon_frontend_utils::backends::socket_end"};

// One ProxyServer serves the whole suite, while each test makes its own Listener as the game
// server. The listener's port goes into the proxy table and comes back as the last part of the
// proxy's address: a base ending in "/relay" and port 40001 give "/relay/40001/".
class ThroughProxy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        proxy = new testing::ProxyServer();
        // open() verifies the proxy's certificate against the system's store and this file. With
        // neither vouching for it the TLS handshake fails, and a test that wants the relay would
        // get a direct connection.
        set_extra_ca_file(proxy->ca_file());
    }
    static void TearDownTestSuite() {
        delete proxy;
        proxy = nullptr;
    }
    // Game sockets to 127.0.0.1:port go through the proxy path's kind.
    static GameSocketSettings via(const std::string& base, std::uint16_t port) {
        auto table = std::make_shared<SocketProxies>(std::vector<TableRow>{{"127.0.0.1", port, port, base}});
        return GameSocketSettings{pennon_desktop::SocketMode::Allow, {}, nullptr, table};
    }
    // A pointer, so that the server starts in SetUpTestSuite and not while statics are
    // initialised.
    static testing::ProxyServer* proxy;
};
testing::ProxyServer* ThroughProxy::proxy = nullptr;

// Reads until at least n bytes are there, the peer closes or a read fails. One read takes whatever
// has arrived, so the result can be longer than n; comparing the whole string shows surplus bytes
// too.
std::string read_some(int fd, std::size_t n) {
    std::string got;
    char buf[4096];
    while (got.size() < n) {
        const auto r = ::read(fd, buf, sizeof buf);
        if (r <= 0) break;
        got.append(buf, static_cast<std::size_t>(r));
    }
    return got;
}

TEST_F(ThroughProxy, BytesBothWaysAsBinaryMessages) {
    pennon::testing::LogLines logs(socket_targets);
    Listener server;
    const auto port = server.port();
    const std::string base = proxy->wss("/relay");
    auto game = Game::connect(via(base, port), "127.0.0.1", port);
    EXPECT_EQ(game.opened(), ConnectOutcome::Connected);
    const std::string url = base + "/" + std::to_string(port) + "/";
    EXPECT_EQ(logs.starting("Game socket to 127.0.0.1:" + std::to_string(port) +
                            ": connected through the WebSocket proxy " + url)
                  .size(),
              1u);
    game.out.send(Bytes{'h', 'e', 'l', 'l', 'o'});
    game.out.send(Bytes{'!'});
    const int peer = server.accept();
    // TCP keeps no message bounds, so the two sends are checked as one run of 5 + 1 = 6 bytes. The
    // proxy's own log, awaited below, shows that they travelled as two messages.
    EXPECT_EQ(read_some(peer, 6), "hello!");
    ASSERT_EQ(::write(peer, "world", 5), 5);
    auto a = game.next();
    auto* r = std::get_if<SocketReceived>(&a);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::string(r->bytes.begin(), r->bytes.end()), "world");
    ASSERT_TRUE(pennon_testlib::eventually(
        [&] { return proxy->lines_starting("MSG /relay/" + std::to_string(port) + "/ binary").size() == 2; }));
    { auto drop = std::move(game.out); }
    // Dropping game.out is how the game closes its socket. The end line may come a little later,
    // so it is awaited, and the assignment inside the condition keeps the lines that ended the
    // wait.
    std::vector<std::string> ends;
    ASSERT_TRUE(pennon_testlib::eventually([&] {
        return !(ends = logs.starting("Game socket to 127.0.0.1:" + std::to_string(port) + " ended")).empty();
    }));
    // "In" is what the game received: "world", 5 B in one piece. "Out" is what it sent: 5 B and 1
    // B in two pieces.
    EXPECT_NE(ends[0].find("(in 5 B / 1 pieces, out 6 B / 2 pieces;"), std::string::npos) << ends[0];
    EXPECT_NE(ends[0].find("unanswered pings of 0; via " + url + "): the game closed it"), std::string::npos)
        << ends[0];
    ::close(peer);
}

// The proxy gets as far as an open web socket and then closes. The first socket has been reported
// as Connected by then and isn't moved to a direct connection: the game sees it close, and only
// the next socket gains from what was learned.
TEST_F(ThroughProxy, ProxyClosingFirstIsGivenUpAndTheNextSocketGoesDirect) {
    pennon::testing::LogLines logs(socket_targets);
    Listener server;
    const auto port = server.port();
    // Both sockets take these same settings and so share one proxy table; another call of via()
    // would build a new one.
    const auto s = via(proxy->wss("/close"), port);
    const std::string url = proxy->wss("/close") + "/" + std::to_string(port) + "/";
    const std::string game_address = "127.0.0.1:" + std::to_string(port);
    auto first = Game::connect(s, "127.0.0.1", port);
    EXPECT_EQ(first.opened(), ConnectOutcome::Connected);
    EXPECT_TRUE(std::holds_alternative<SocketClosed>(first.next()));
    ASSERT_TRUE(pennon_testlib::eventually([&] { return !logs.starting("The WebSocket proxy " + url).empty(); }));
    EXPECT_EQ(logs.starting("The WebSocket proxy " + url)[0],
              "The WebSocket proxy " + url + " for the game server " + game_address +
                  " is not answering (closed before the game server answered); connecting directly for the next 10 "
                  "minutes");
    auto second = Game::connect(s, "127.0.0.1", port);
    EXPECT_EQ(second.opened(), ConnectOutcome::Connected);
    EXPECT_EQ(logs.starting("Game socket to " + game_address + ": connecting directly, its WebSocket proxy " + url +
                            " being given up (closed before the game server answered)")
                  .size(),
              1u);
    // The first connection the listener hands out has to be the second socket's, as the byte sent
    // there must arrive on it.
    const int peer = server.accept();
    second.out.send(Bytes{'x'});
    EXPECT_EQ(read_some(peer, 1), "x");
    ::close(peer);
}

// open() ties the handshake to the host it connects to, so a certificate for another name ends as
// TlsFailed. The game hasn't been told of any connection yet, so the same socket can still go
// direct and open as Connected.
TEST_F(ThroughProxy, FailedProxyWithWorkingDirectConnectionIsGivenUp) {
    pennon::testing::LogLines logs(socket_targets);
    Listener server;
    const auto port = server.port();
    // A certificate of another name.
    auto s = via(proxy->wrong_name("/x"), port);
    auto game = Game::connect(s, "127.0.0.1", port);
    EXPECT_EQ(game.opened(), ConnectOutcome::Connected);
    const auto given_up = logs.starting("The WebSocket proxy " + proxy->wrong_name("/x") + "/" + std::to_string(port));
    ASSERT_EQ(given_up.size(), 1u);
    // Only the formatter's own words are compared; the cause after them is the TLS library's text.
    EXPECT_NE(given_up[0].find("is not answering (TLS failed: "), std::string::npos) << given_up[0];
    EXPECT_GE(server.accept(), 0);
}

// The proxy is passed over for lack of time, not for a failure, so the line differs from the
// given-up one. It shows the 1900 ms handed to connect as 1.9 s.
TEST_F(ThroughProxy, TooShortTimeOutSkipsTheProxy) {
    pennon::testing::LogLines logs(socket_targets);
    Listener server;
    const auto port = server.port();
    auto game = Game::connect(via(proxy->wss("/relay"), port), "127.0.0.1", port, 1900ms);
    EXPECT_EQ(game.opened(), ConnectOutcome::Connected);
    EXPECT_EQ(logs.starting("Game socket to 127.0.0.1:" + std::to_string(port) +
                            ": connecting directly without trying its WebSocket proxy " + proxy->wss("/relay") + "/" +
                            std::to_string(port) + "/: the game's 1.9 s timeout leaves it too little time")
                  .size(),
              1u);
}

// The proxy gets half of the game's timeout: 7 s / 2 = 3.5 s. Moving the clock by just that ends
// the attempt, and the direct connection opens in the time left.
TEST_F(ThroughProxy, SilentProxyRunsOutOfHalfTheTimeOut) {
    pennon::testing::LogLines logs(socket_targets);
    // Made before the connect, so that the attempt's limit runs on this clock and the test needn't
    // sit through it.
    pennon_platform::ManualClock clock;
    Listener server;
    Listener silent;  // accepts TCP, never answers TLS
    const auto port = server.port();
    auto s = via("wss://127.0.0.1:" + std::to_string(silent.port()), port);
    auto game = Game::connect(s, "127.0.0.1", port, 7s);
    // The attempt's connection waits in the silent listener's queue: its limit is running.
    ASSERT_TRUE(pennon_testlib::eventually([&] {
        // A listening socket polls readable once a connection waits to be accepted. The kernel
        // finishes the TCP handshake without accept(), so the client is already at TLS. The zero
        // timeout only asks; eventually() repeats the question.
        pollfd p{silent.fd(), POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }));
    clock.advance(3500ms);
    // The clock was moved by hand, so the timers that are now due are woken by hand too.
    pennon_navigator::wake_due_timers();
    EXPECT_EQ(game.opened(), ConnectOutcome::Connected);
    const auto given_up = logs.starting("The WebSocket proxy wss://127.0.0.1:" + std::to_string(silent.port()) + "/");
    ASSERT_EQ(given_up.size(), 1u);
    EXPECT_NE(given_up[0].find("is not answering (no answer in 3.5 s)"), std::string::npos) << given_up[0];
}

}  // namespace
}  // namespace pennon_socket_proxy::through_proxy_test

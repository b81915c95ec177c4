/*
 * Tests connecting and keep-alive against real loopback listeners. on_socket_thread runs each
 * connect on its own thread while the test waits on the future. Cases about time install a
 * ManualClock first, wait until the connect has armed a timer, then advance the clock and call
 * wake_due_timers. Attempts are counted as differences from a starting value, since other cases in
 * the process add to the same counter.
 */
#include <gtest/gtest.h>
#include <netinet/tcp.h>

#include "frontend-utils/navigator/tcp/connect.hpp"
#include "frontend-utils/navigator/tcp/keep_alive.hpp"
#include "frontend-utils/navigator/tcp/tests/loopback.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "testlib/logs/log_lines.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_navigator::tcp {
namespace {

using namespace std::chrono_literals;
using testing::Listener;
using testing::on_socket_thread;
using Result = std::expected<Socket, IoError>;
using Addresses = std::vector<asio::ip::address>;

// Stands in for the lookup: whatever the name, it gives these addresses in this order.
Resolver resolves_to(Addresses addresses) {
    return [addresses](const std::string&) -> std::expected<Addresses, IoError> { return addresses; };
}

std::uint16_t peer_port(const Result& r) { return r->remote_endpoint().port(); }

TEST(AttemptOrder, FamiliesInterleaveFromTheFirstOnesFamily) {
    const auto a6 = asio::ip::make_address("::1"), b4 = asio::ip::make_address("10.0.0.2"),
               c4 = asio::ip::make_address("10.0.0.3"), d6 = asio::ip::make_address("fe80::1");
    // The first address is IPv6, so the order is IPv6, IPv4, and then the IPv4 address left over.
    auto order = attempt_order({a6, b4, c4}, 7);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].address(), a6);
    EXPECT_EQ(order[1].address(), b4);
    EXPECT_EQ(order[2].address(), c4);
    EXPECT_EQ(order[2].port(), 7);
    // Starting from IPv4, the two families alternate: b4, a6, c4, d6. Within a family the given
    // order stays.
    order = attempt_order({b4, c4, a6, d6}, 7);
    EXPECT_EQ(order[0].address(), b4);
    EXPECT_EQ(order[1].address(), a6);
    EXPECT_EQ(order[2].address(), c4);
    EXPECT_EQ(order[3].address(), d6);
}

TEST(ConnectTcp, LiteralNeedsNoLookupAndConnectsOnce) {
    Listener server;
    const auto before = attempts_started();
    auto r = on_socket_thread<Result>([&] {
                 // This resolver fails the test if it is called at all.
                 return connect_tcp("127.0.0.1", server.port(), std::nullopt, [](const std::string&) {
                     ADD_FAILURE() << "looked up a literal";
                     return std::expected<Addresses, IoError>(Addresses{});
                 });
             }).get();
    ASSERT_TRUE(r) << r.error().text;
    EXPECT_EQ(peer_port(r), server.port());
    EXPECT_EQ(attempts_started() - before, 1u);
}

TEST(ConnectTcp, NoAddressAndLookupFailures) {
    auto r =
        on_socket_thread<Result>([] { return connect_tcp("nowhere.test", 80, std::nullopt, resolves_to({})); }).get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "nowhere.test has no address");
    EXPECT_EQ(r.error().code, boost::system::errc::no_such_file_or_directory);
    // No resolver is passed here, and .invalid is a reserved name that does not resolve. The
    // system's wording varies, so only a non-empty text is expected.
    r = on_socket_thread<Result>([] { return connect_tcp("host.invalid", 80); }).get();
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().text.empty());
}

TEST(ConnectTcp, AllRefusedGivesTheLastError) {
    std::uint16_t closed_port;
    {
        // The listener takes a free port and closes it at the end of the block, so connecting to
        // that port is refused.
        Listener gone;
        closed_port = gone.port();
    }
    auto r = on_socket_thread<Result>([&] {
                 return connect_tcp("both.test", closed_port, std::nullopt,
                                    resolves_to({asio::ip::make_address("127.0.0.1"), asio::ip::make_address("::1")}));
             }).get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, boost::system::errc::connection_refused);
    // rfind from position 0 is a prefix test, so more words may follow. 111 is ECONNREFUSED on
    // Linux.
    EXPECT_EQ(r.error().words().rfind("ConnectionRefused: Connection refused (os error 111)", 0), 0u)
        << r.error().words();
}

// ::1 does not answer (its listener's queue is full): 127.0.0.1 is tried 250 ms later.
TEST(ConnectTcp, NextAddressAfterTheHeadStart) {
    pennon_platform::ManualClock clock;
    Listener v4;
    // Takes the same port as v4, since connect_tcp is given one port for both addresses.
    Listener v6(true, 0, v4.port());
    auto held = testing::fill_backlog(v6, true);
    const auto before = attempts_started();
    auto pending = on_socket_thread<Result>([&] {
        return connect_tcp("localhost", v4.port(), std::nullopt,
                           resolves_to({asio::ip::make_address("::1"), asio::ip::make_address("127.0.0.1")}));
    });
    // Time may move only once the first attempt has begun and a timer is armed; a timer armed
    // after the advance would count from the later time.
    ASSERT_TRUE(pennon_testlib::eventually([&] { return attempts_started() - before == 1 && live_timers() > 0; }));
    EXPECT_EQ(pending.wait_for(0s), std::future_status::timeout);
    // One millisecond short of the head start, so the count must still be 1; the next millisecond
    // makes 250 and starts the second attempt.
    clock.advance(249ms);
    wake_due_timers();
    EXPECT_EQ(attempts_started() - before, 1u);
    clock.advance(1ms);
    wake_due_timers();
    auto r = pending.get();
    ASSERT_TRUE(r) << r.error().text;
    EXPECT_TRUE(r->remote_endpoint().address().is_v4());
    EXPECT_EQ(attempts_started() - before, 2u);
    // The held sockets keep the IPv6 queue full, so they are closed only after the result is in.
    for (int fd : held) ::close(fd);
}

TEST(ConnectTcp, DeadlineAbortsPendingAttempts) {
    pennon_platform::ManualClock clock;
    Listener stuck(false, 0);
    auto held = testing::fill_backlog(stuck, false);
    // Read from the manual clock, so advancing by exactly 1 s reaches it.
    const auto deadline = pennon_platform::now() + 1s;
    auto pending = on_socket_thread<Result>([&] { return connect_tcp("127.0.0.1", stuck.port(), deadline); });
    ASSERT_TRUE(pennon_testlib::eventually([&] { return live_timers() > 0; }));
    clock.advance(1s);
    wake_due_timers();
    auto r = pending.get();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().timed_out());
    // The timeout carries no text, so it is recognised by its code alone.
    EXPECT_EQ(r.error().text, "");
    for (int fd : held) ::close(fd);
}

// A failed read leaves 0, which none of the expected values equals.
int socket_option(int fd, int level, int name) {
    int v = 0;
    socklen_t n = sizeof v;
    ::getsockopt(fd, level, name, &v, &n);
    return v;
}

TEST(KeepAlive, SetsTheOptionsAndReportsRefusal) {
    Listener server;
    auto r = on_socket_thread<Result>([&] { return connect_tcp("127.0.0.1", server.port()); }).get();
    ASSERT_TRUE(r);
    const int fd = r->native_handle();
    ASSERT_TRUE(keep_alive(fd));
    EXPECT_EQ(socket_option(fd, IPPROTO_TCP, TCP_NODELAY), 1);
    EXPECT_EQ(socket_option(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(socket_option(fd, IPPROTO_TCP, TCP_KEEPIDLE), 30);
    EXPECT_EQ(socket_option(fd, IPPROTO_TCP, TCP_KEEPINTVL), 10);
    EXPECT_EQ(socket_option(fd, IPPROTO_TCP, TCP_KEEPCNT), 6);
    // A descriptor that is no TCP socket refuses: one warning, then the error.
    pennon::testing::LogLines logs("pennon_frontend_utils::backends::navigator");
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // A pipe is no socket, so both TCP_NODELAY and SO_KEEPALIVE are refused: the first gives the
    // warning, the second the returned error.
    auto refused = keep_alive(pipe_fds[0]);
    EXPECT_FALSE(refused);
    const auto warned = logs.starting("A game socket keeps Nagle on (TCP_NODELAY refused: ");
    EXPECT_EQ(warned.size(), 1u);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace pennon_navigator::tcp

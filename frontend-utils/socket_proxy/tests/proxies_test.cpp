/*
 * Exercises the proxy table without any network. Rows are expanded into one route per port,
 * lookups turn a host and port into a route, and giving up on a route bypasses its proxy by
 * address. Time comes from a manual clock, so the ten minutes pass at once and their exact end can
 * be tested. The text helpers for addresses and durations are checked on their own.
 */
#include <gtest/gtest.h>

#include "frontend-utils/socket_proxy/proxies.hpp"
#include "platform/clock.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_socket_proxy::proxies_test {
namespace {

using namespace std::chrono_literals;

// The built-in table's shape, with hosts of the test domain.
std::vector<TableRow> shaped_rows() {
    // The capital A shows that hosts are stored in lower case. The last two rows are ranges that
    // include both ends, seven ports each.
    return {{"A.game.test", 5590, 5590, "wss://pa.test:443"}, {"a.game.test", 5592, 5592, "wss://pa.test:443"},
            {"b.game.test", 5588, 5588, "wss://pb.test:443"}, {"c.game.test", 5588, 5588, "wss://pc.test:443"},
            {"d.game.test", 5588, 5594, "wss://pd.test:443"}, {"e.game.test", 5588, 5594, "wss://pe.test:443"}};
}

TEST(SocketProxies, RoutesFromRows) {
    SocketProxies table(shaped_rows());
    // Four rows of one port and two of seven: 4 + 14 = 18.
    ASSERT_EQ(table.routes().size(), 18u);
    EXPECT_EQ(table.routes()[0].game_host, "a.game.test");
    // The first 11 routes: the four single ports, then the fifth row's range. Routes keep the
    // order of the rows, with ports ascending within a row.
    const std::uint16_t ports[] = {5590, 5592, 5588, 5588, 5588, 5589, 5590, 5591, 5592, 5593, 5594};
    for (std::size_t i = 0; i < std::size(ports); ++i) EXPECT_EQ(table.routes()[i].port, ports[i]) << i;
    auto d = table.lookup("d.game.test", 5594);
    ASSERT_TRUE(d);
    // The row's :443 is the default for wss, so the URL drops it; the address always carries a
    // port and puts it back.
    EXPECT_EQ(d->url.href(), "wss://pd.test/5594/");
    EXPECT_EQ(d->address, "pd.test:443");
    EXPECT_TRUE(table.lookup("A.Game.TEST", 5590));
    // Between this host's two rows, 5590 and 5592, nothing is filled in, and neither is a port
    // below them.
    EXPECT_FALSE(table.lookup("a.game.test", 5589));
    EXPECT_FALSE(table.lookup("d.game.test", 5595));
    EXPECT_TRUE(SocketProxies::built_in()->routes().empty());
    // Compares the shared pointers, so both calls must return the same table.
    EXPECT_EQ(SocketProxies::built_in(), SocketProxies::built_in());
    // A row whose URL doesn't parse is left out.
    SocketProxies broken({{"x.test", 1, 2, "wss://bad host"}});
    EXPECT_TRUE(broken.routes().empty());
}

TEST(SocketProxies, AddressesAndDurations) {
    EXPECT_EQ(address_of(*pennon_url::Url::parse("ws://p.test/1/")), "p.test:80");
    EXPECT_EQ(address_of(*pennon_url::Url::parse("wss://p.test:8443/1/")), "p.test:8443");
    EXPECT_EQ(default_port("ftp"), 21);
    EXPECT_EQ(default_port("gopher"), 0);
    EXPECT_EQ(give_up_text(600s), "10 minutes");
    // Minutes are used just for whole ones: 600 s and 120 s divide by 60, 90 s doesn't.
    EXPECT_EQ(give_up_text(90s), "90 seconds");
    EXPECT_EQ(give_up_text(120s), "2 minutes");
    EXPECT_EQ(give_up_text(500ms), "500 ms");
}

TEST(SocketProxies, GivingUpBypassesEveryRouteOfTheProxyForTenMinutes) {
    pennon::testing::LogLines logs(log_target);
    pennon_platform::ManualClock clock;
    SocketProxies table(shaped_rows());
    const auto row1 = *table.lookup("a.game.test", 5590);
    // Another port of the same game host, behind the same proxy address pa.test:443.
    const auto row2 = *table.lookup("a.game.test", 5592);
    table.give_up(row1, "a.game.test:5590", "no answer in 5 s");
    clock.advance(1s);
    // A second failure replaces the reason and starts the ten minutes again: given up at 0 s and
    // at 1 s, the proxy is bypassed until 601 s.
    table.give_up(row1, "a.game.test:5590", "couldn't connect: refused");
    EXPECT_EQ(logs.lines().back(),
              "The WebSocket proxy wss://pa.test/5590/ for the game server a.game.test:5590 is not answering "
              "(couldn't connect: refused); connecting directly for the next 10 minutes");
    // Failures were recorded for row1 alone, but the list is keyed by address, so row2 is bypassed
    // as well.
    auto skip = table.check(row2);
    ASSERT_TRUE(std::holds_alternative<SocketProxies::Skip>(skip));
    EXPECT_EQ(std::get<SocketProxies::Skip>(skip).reason, "couldn't connect: refused");
    EXPECT_TRUE(std::holds_alternative<SocketProxies::Try>(table.check(*table.lookup("b.game.test", 5588))));
    // Row 5's proxy covers its seven ports and none of row 6.
    table.give_up(*table.lookup("d.game.test", 5588), "d.game.test:5588", "x");
    EXPECT_TRUE(std::holds_alternative<SocketProxies::Skip>(table.check(*table.lookup("d.game.test", 5593))));
    EXPECT_TRUE(std::holds_alternative<SocketProxies::Try>(table.check(*table.lookup("e.game.test", 5588))));
    // Due from the second call: kept until a lookup finds it due.
    clock.advance(599s);
    // The clock is at 600 s, one second before the end. Had the first call's time been kept, this
    // would already be a Try.
    EXPECT_TRUE(std::holds_alternative<SocketProxies::Skip>(table.check(row1)));
    clock.advance(1s);
    // At exactly 601 s the entry is due, yet given_up() just looks and leaves it in place. The
    // check() that follows removes it and allows the proxy again.
    EXPECT_TRUE(table.given_up(row1.address));
    EXPECT_TRUE(std::holds_alternative<SocketProxies::Try>(table.check(row1)));
    EXPECT_FALSE(table.given_up(row1.address));
}

}  // namespace
}  // namespace pennon_socket_proxy::proxies_test

// A remote movie's sockets wait for the host's socket policy (port 843, the
// ones the movie named, then the port itself) and are refused when none
// grants the port; a local movie's go out at once, as ever.
#include <gtest/gtest.h>

#include "core/fetch/policy_files.hpp"
#include "core/net/sockets.hpp"
#include "core/net/tests/fake_navigator.hpp"
#include "core/net/tests/net_player.hpp"

namespace pennon_core::socket_policy_test {
namespace {

using net_testing::FakeNet;
using net_testing::Log;
using namespace std::chrono_literals;

// The meta policy is written before the entries, although it comes second among the parameters so
// that most callers can leave it out.
std::string policy(std::string_view entries, std::string_view meta = "") {
    return fmt::format("<?xml version=\"1.0\"?><cross-domain-policy>{}{}</cross-domain-policy>", meta, entries);
}

struct Player {
    // This and net have to be declared before p: members are built in the order of their
    // declaration, and p's initializer reads both, net through options().
    std::shared_ptr<net_testing::Shared> s = std::make_shared<net_testing::Shared>();
    std::shared_ptr<FakeNet> net = std::make_shared<FakeNet>();
    net_testing::NetPlayer p;

    explicit Player(std::string url) : p(s, options(std::move(url))) {}
    net_testing::PlayerOptions options(std::string url) {
        net_testing::PlayerOptions o;
        o.url = std::move(url);
        o.navigator = std::make_unique<net_testing::FakeNavigator>(net);
        return o;
    }
    // Plays an opening through to its result. The first update only starts it, run_spawned does
    // the asking and connecting, and the second update brings the outcome to the script object.
    // Without the last step a refusal would not appear in the log.
    SocketKey open(pennon_gc::GcErased o, std::uint16_t port, bool xml = false) {
        SocketKey key;
        p.update([&](UpdateContext& ctx) {
            key = xml ? ctx.root.sockets.open_xml_socket(ctx, o, std::nullopt, "game.test", port, 20000ms)
                      : ctx.root.sockets.open_socket(ctx, o, std::nullopt, "game.test", port, 20000ms);
        });
        net->run_spawned();
        p.update([](UpdateContext& ctx) { Sockets::deliver_actions(ctx); });
        return key;
    }
    // Stands for the movie naming a policy file, and has to come before open() for the file to be
    // considered.
    void name(std::string_view url) {
        p.update([&](UpdateContext& ctx) { name_policy_file(ctx, url); });
    }
};

struct Case {
    const char* what;
    // Keyed by host and port. An address not listed here has no policy to give.
    std::map<std::string, std::string> policies;
    std::vector<const char*> named;
    std::uint16_t port;
    bool connects;
    // The exact addresses asked, in order, so a case also fails when one is asked too many.
    std::vector<std::string> asked;
};

class SocketPolicies : public ::testing::TestWithParam<Case> {};

TEST_P(SocketPolicies, DecideWhetherTheSocketGoesOut) {
    const Case& c = GetParam();
    // The movie's address makes it remote. Its host is what the domain patterns of the policies
    // are matched against.
    Player player("http://movies.example.test/m.swf");
    player.net->socket_policies = c.policies;
    for (const char* n : c.named) player.name(n);
    auto so = player.p.object("so");
    const SocketKey key = player.open(so, c.port);
    // Checked in both outcomes, because a right decision may still rest on the wrong policy.
    EXPECT_EQ(player.net->policy_requests, c.asked);
    if (c.connects) {
        // Stops the test here when the count is wrong, since the next lines index the first
        // connection.
        ASSERT_EQ(player.net->connections.size(), 1u);
        EXPECT_EQ(player.net->connections[0].port, c.port);
        EXPECT_EQ(player.net->connections[0].key, key);
        EXPECT_EQ(player.s->take(), Log{});
    } else {
        EXPECT_TRUE(player.net->connections.empty());
        EXPECT_EQ(player.s->take(),
                  (Log{fmt::format("so event securityError Error #2048: Security sandbox violation: "
                                   "http://movies.example.test/m.swf cannot load data from game.test:{}.",
                                   c.port)}));
    }
}

// Grants every domain every port, so when a case using it is refused, the reason is where the
// policy lies and not what it says.
const std::string kAnyPort = policy(R"(<allow-access-from domain="*" to-ports="*"/>)");

// Asking stops at the first grant: port 4040 is covered by 4000-4100 in the named file on 6000, so
// 4040 itself is not asked. A policy that does not grant the port lets the search go on, as with
// 524, one past 516-523. Only a master-only master ends it at once. For a port below 1024 a policy
// named on a high port is not even asked, so 999 goes from 843 straight to 999. Text that is no
// policy counts like no answer.
INSTANTIATE_TEST_SUITE_P(
    Table, SocketPolicies,
    ::testing::Values(
        Case{"the master on 843 grants a low port", {{"game.test:843", kAnyPort}}, {}, 999, true, {"game.test:843"}},
        Case{"no master: the port itself answers",
             {{"game.test:5000", policy(R"(<allow-access-from domain="movies.example.test" to-ports="5000"/>)")}},
             {},
             5000,
             true,
             {"game.test:843", "game.test:5000"}},
        Case{"no policy anywhere", {}, {}, 5000, false, {"game.test:843", "game.test:5000"}},
        Case{"no policy for a port below 1024", {}, {}, 999, false, {"game.test:843", "game.test:999"}},
        Case{"a policy on a high port grants no low port",
             {{"game.test:6000", kAnyPort}},
             {"xmlsocket://game.test:6000"},
             999,
             false,
             {"game.test:843", "game.test:999"}},
        Case{"a named policy on a high port grants a high port",
             {{"game.test:6000", policy(R"(<allow-access-from domain="*.example.test" to-ports="4000-4100"/>)")}},
             {"xmlsocket://game.test:6000"},
             4040,
             true,
             {"game.test:843", "game.test:6000"}},
        Case{"the policy names another domain",
             {{"game.test:843", policy(R"(<allow-access-from domain="other.test" to-ports="*"/>)")}},
             {},
             5000,
             false,
             {"game.test:843", "game.test:5000"}},
        Case{"the master's ports leave this one out",
             {{"game.test:843", policy(R"(<allow-access-from domain="*" to-ports="507,516-523"/>)")}},
             {},
             524,
             false,
             {"game.test:843", "game.test:524"}},
        Case{"a master-only master speaks alone",
             {{"game.test:843", policy(R"(<allow-access-from domain="*" to-ports="80"/>)",
                                       R"(<site-control permitted-cross-domain-policies="master-only"/>)")},
              {"game.test:5000", kAnyPort}},
             {},
             5000,
             false,
             {"game.test:843"}},
        Case{"an answer that is no policy",
             {{"game.test:843", "HTTP/1.0 400 Bad Request"}},
             {},
             5000,
             false,
             {"game.test:843", "game.test:5000"}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // The test framework allows only letters, digits and underscores in these names, so "no
        // policy anywhere" becomes nopolicyanywhere. Two descriptions must therefore differ in
        // more than spaces and punctuation, because the names have to be unique.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST(SocketPolicy, ALocalMovieConnectsWithoutAsking) {
    Player player("file:///games/m.swf");
    auto so = player.p.object("so");
    // No policy is set up and 999 is a low port, so a remote movie would be refused here.
    player.open(so, 999);
    EXPECT_TRUE(player.net->policy_requests.empty());
    ASSERT_EQ(player.net->connections.size(), 1u);
    EXPECT_EQ(player.net->connections[0].port, 999);
}

TEST(SocketPolicy, AnXmlSocketRefusedHearsOnConnectFalse) {
    Player player("http://movies.example.test/m.swf");
    auto xs = player.p.object("xs");
    player.open(xs, 5000, true);
    EXPECT_TRUE(player.net->connections.empty());
    // The refusal reaches an XML socket as onConnect(false), where the other kind gets a
    // securityError event with a text.
    EXPECT_EQ(player.s->take(), (Log{"xs.onConnect(false)"}));
}

TEST(SocketPolicy, EachPolicyIsAskedForOnce) {
    Player player("http://movies.example.test/m.swf");
    player.net->socket_policies = {{"game.test:843", kAnyPort}};
    auto a = player.p.object("a");
    auto b = player.p.object("b");
    // This opening runs to its end before the next begins, so the second socket relies on the
    // policy already held, not on joining a request under way. It uses a different port of the
    // same host, which the held policy covers as well.
    player.open(a, 5000);
    player.open(b, 5001);
    EXPECT_EQ(player.net->policy_requests, (std::vector<std::string>{"game.test:843"}));
    EXPECT_EQ(player.net->connections.size(), 2u);
}

TEST(SocketPolicy, BytesWrittenWhileThePolicyIsAskedForGoOutAfter) {
    Player player("http://movies.example.test/m.swf");
    player.net->socket_policies = {{"game.test:843", kAnyPort}};
    auto so = player.p.object("so");
    SocketKey key;
    // Does not go through open(), which would run the waiting work before there was a chance to
    // write.
    player.p.update([&](UpdateContext& ctx) {
        key = ctx.root.sockets.open_socket(ctx, so, std::nullopt, "game.test", 5000, 20000ms);
        ctx.root.sockets.send(key, {1, 2, 3});
    });
    // The policy has not been asked for yet, so the bytes are held with no connection to take
    // them.
    EXPECT_TRUE(player.net->connections.empty());
    player.net->run_spawned();
    ASSERT_EQ(player.net->connections.size(), 1u);
    // The three bytes come out as one piece, in order, as soon as the connection exists.
    EXPECT_EQ(player.net->connections[0].outgoing.try_recv(), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace pennon_core::socket_policy_test

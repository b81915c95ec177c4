// LocalConnection: name qualification, delivery within a player and between
// the players of one bus, statuses, teardown.
#include <gtest/gtest.h>

#include "core/local_connection/local_connections.hpp"
#include "core/net/tests/net_player.hpp"
#include "logs/log_lines.hpp"

namespace pennon_core::local_connection_test {
namespace {

using net_testing::NetPlayer;
using net_testing::PlayerOptions;

// These are calls to static functions with no player or bus, so the table fixes the naming rules
// on which the bus tests below depend.
TEST(LocalConnectionNames, DomainsAndTheQualificationTable) {
    struct DomainCase {
        const char* url;
        const char* domain;
    };
    // A host is lower-cased and loses its port, but keeps all its labels here; the cut to the last
    // label happens in qualification. File and data URLs and numeric hosts, IPv4 or IPv6, count as
    // localhost, and text that doesn't parse as a URL gives "unknown".
    for (const auto& c : std::vector<DomainCase>{
             {"file:///games/m.swf", "localhost"},
             {"https://One.Two.Three:8080/m.swf", "one.two.three"},
             {"http://192.168.0.4/m.swf", "localhost"},
             {"http://[::1]/m.swf", "localhost"},
             {"data:text/plain,x", "localhost"},
             {"not a url", "unknown"},
         })
        EXPECT_EQ(LocalConnections::get_domain(c.url), c.domain) << c.url;

    struct NameCase {
        const char* domain;
        const char* name;
        // Empty when the name can't be claimed at all. The sending side has no such case: it gives
        // a string for each name.
        std::optional<std::string> listen;
        std::string send;
    };
    // Only the last label of the domain counts: "one.two.three" and "four.three" both give
    // "three:chat", so players on different hosts can meet. A leading underscore drops the domain
    // altogether. A name with a colon already carries its domain, so a sender may use it but a
    // listener may not. The empty name sends to "localhost:", which no listener can get by
    // qualification. In the last row listening lower-cases the label and sending keeps it, so the
    // two meet when the domain is lower-case already, as get_domain returns it.
    for (const auto& c : std::vector<NameCase>{
             {"localhost", "chat", "localhost:chat", "localhost:chat"},
             {"one.two.three", "Chat", "three:chat", "three:chat"},
             {"four.three", "CHAT", "three:chat", "three:chat"},
             {"localhost", "three:chat", std::nullopt, "three:chat"},
             {"one.two.three", "_Chat", "_chat", "_chat"},
             {"localhost", "_CHAT", "_chat", "_chat"},
             {"localhost", "a:b", std::nullopt, "a:b"},
             {"localhost", "", std::nullopt, "localhost:"},
             {"Upper.Label", "x", "label:x", "Label:x"},
         }) {
        SCOPED_TRACE(std::string(c.domain) + " " + c.name);
        EXPECT_EQ(LocalConnections::qualify_for_listening(c.domain, c.name), c.listen);
        EXPECT_EQ(LocalConnections::qualify_for_sending(c.domain, c.name), c.send);
    }
}

TEST(LocalConnectionBus, MemberIdsStartAtOneAndAreNeverUsedAgain) {
    auto bus = std::make_shared<BusState>();
    // Held in optionals so that one member can leave the bus by reset() while the other stays in.
    std::optional<BusMember> a(BusState::join(bus)), b(BusState::join(bus));
    EXPECT_EQ(a->member_id(), 1u);
    EXPECT_EQ(b->member_id(), 2u);
    b.reset();
    // The member is a temporary that leaves at the end of this statement, so the next join finds
    // id 3 free again and still gets 4. Reusing an id could hand a late message to the wrong
    // player.
    EXPECT_EQ(BusState::join(bus).member_id(), 3u);
    EXPECT_EQ(BusState::join(bus).member_id(), 4u);
    // Only the members still in hold an inbox.
    EXPECT_EQ(bus->inboxes.size(), 1u);
    // Member 1 is a, the one member still alive; b and both temporaries took their inboxes with
    // them.
    EXPECT_TRUE(bus->inboxes.contains(1));
}

// Two players on one bus, writing to one log, so a test can check the order of events across both.
// Nothing moves by itself: a test queues messages with send() and then picks whose frame runs
// next.
class TwoPlayers : public ::testing::Test {
protected:
    std::shared_ptr<net_testing::Shared> s = std::make_shared<net_testing::Shared>();
    std::shared_ptr<BusState> bus = std::make_shared<BusState>();
    // Built first, so it joins the bus as member 1 and the player below as member 2; the teardown
    // test counts on the next id being 3. It is an optional so that a test can destroy the player
    // midway.
    std::optional<NetPlayer> one{std::in_place, s, PlayerOptions{"http://one.two.three/m.swf", bus}};
    std::optional<NetPlayer> four{std::in_place, s, PlayerOptions{"http://four.three/m.swf", bus}};

    // Qualifies the name, then claims it for an AVM1 object. False means either that the name
    // can't be listened on, in which case no claim is tried, or that somebody on the bus holds it.
    static bool listen(NetPlayer& p, pennon_gc::GcErased o, std::string_view domain, std::string_view name) {
        bool ok = false;
        p.update([&](UpdateContext& ctx) {
            auto q = LocalConnections::qualify_for_listening(domain, name);
            ok = q && ctx.root.local_connections.claim_name(*q, LocalConnectionKind::avm1(o));
        });
        return ok;
    }
    // Only queues the message. The owner of the name is looked up when the sending player runs its
    // frame, so a test can change the listeners between the two steps.
    static void send(NetPlayer& p, LocalConnectionKind sender, std::string_view domain, std::string_view name,
                     std::string method, std::vector<lso_codec::Shared> args = {}) {
        p.update([&](UpdateContext& ctx) {
            ctx.root.local_connections.send(domain, sender, name, std::move(method), std::move(args));
        });
    }
};

TEST_F(TwoPlayers, AMessageBetweenPlayersRunsAtTheReceiversNextFrame) {
    auto rx = one->object("rx");
    auto tx = four->object("tx");
    ASSERT_TRUE(listen(*one, rx, "one.two.three", "Chat"));
    // Neither the case nor the host matches the listener's, yet both sides qualify to
    // "three:chat".
    send(*four, LocalConnectionKind::avm1(tx), "four.three", "CHAT", "hello",
         {net_testing::amf_string("hi"), net_testing::amf_number(3)});
    // The message is still in the sender's own queue, as that player hasn't run a frame since the
    // send.
    one->run_frame();  // nothing there yet
    EXPECT_EQ(s->take(), (net_testing::Log{}));
    four->run_frame();  // forwarded: the sender hears "status"
    EXPECT_EQ(s->take(), (net_testing::Log{"tx.onStatus({level=status})"}));
    one->run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{"rx.hello('hi',3)"}));
    // Another frame on each side shows that the message left both queues and isn't delivered
    // twice.
    one->run_frame();
    four->run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{}));
}

// Each message is finished, status and then method, before the next one starts. The unowned name
// in the middle shows that a failure keeps its place in the order and doesn't stop the messages
// after it.
TEST_F(TwoPlayers, WithinOnePlayerTheStatusComesBeforeTheMethod) {
    auto rx = one->object("rx");
    auto tx = one->object("tx");
    ASSERT_TRUE(listen(*one, rx, "localhost", "chat"));
    send(*one, LocalConnectionKind::avm1(tx), "localhost", "chat", "first");
    send(*one, LocalConnectionKind::avm1(tx), "localhost", "nobody", "second");
    send(*one, LocalConnectionKind::avm1(tx), "localhost", "chat", "third");
    one->run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{"tx.onStatus({level=status})", "rx.first()", "tx.onStatus({level=error})",
                                           "tx.onStatus({level=status})", "rx.third()"}));
    one->run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{}));
}

TEST_F(TwoPlayers, ClaimsAreExclusiveAcrossTheBus) {
    auto a = one->object("a");
    auto b = one->object("b");
    auto c = four->object("c");
    ASSERT_TRUE(listen(*one, a, "localhost", "_x"));
    // "_X" is lower-cased to "_x", so this is the same name, and a second object of the owning
    // player is refused just as the other player is.
    EXPECT_FALSE(listen(*one, b, "localhost", "_X"));
    EXPECT_FALSE(listen(*four, c, "localhost", "_x"));
    // This name and the empty one fail in qualification, before the bus is asked.
    EXPECT_FALSE(listen(*four, c, "localhost", "a:b"));
    EXPECT_FALSE(listen(*four, c, "localhost", ""));
    // The first claim is untouched: a message reaches a.
    auto tx = four->object("tx");
    send(*four, LocalConnectionKind::avm1(tx), "localhost", "_x", "m");
    four->run_frame();
    one->run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{"tx.onStatus({level=status})", "a.m()"}));
    // Closing frees the name for the other player.
    one->update([](UpdateContext& ctx) { ctx.root.local_connections.close("_x"); });
    EXPECT_TRUE(listen(*four, c, "localhost", "_x"));
}

TEST_F(TwoPlayers, AnUnownedNameGivesOneErrorAndNoCall) {
    auto tx = four->object("tx");
    // Nobody owns the name when the sender's frame runs, so the error is given there and nothing
    // is forwarded. The frames after it would bring out a late call or a second status.
    send(*four, LocalConnectionKind::avm1(tx), "localhost", "nobody", "m", {net_testing::amf_number(1)});
    four->run_frame();
    one->run_frame();
    four->run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{"tx.onStatus({level=error})"}));
}

TEST_F(TwoPlayers, AReceiverThatClosesBeforeItsFrameHearsNothing) {
    auto rx = one->object("rx");
    auto tx = four->object("tx");
    ASSERT_TRUE(listen(*one, rx, "localhost", "_x"));
    send(*four, LocalConnectionKind::avm1(tx), "localhost", "_x", "m");
    four->run_frame();
    // The message has been forwarded by now and waits in this player's inbox. Delivery looks for
    // the listener again and finds none, so the call is dropped. The sender has already heard
    // "status", which means forwarded and not received.
    one->update([](UpdateContext& ctx) { ctx.root.local_connections.close("_x"); });
    one->run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{"tx.onStatus({level=status})"}));
}

TEST_F(TwoPlayers, AMethodThatSendsWaitsForTheNextFrame) {
    auto rx = one->object("rx");
    ASSERT_TRUE(listen(*one, rx, "localhost", "_x"));
    // The hook runs inside call_method, while the player is still delivering. A send from there
    // has to wait for the next frame, or a method that answers itself could keep one delivery
    // going for ever. "pong" has no hook, so the exchange ends there.
    one->avm1->hooks["ping"] = [&](UpdateContext& ctx, pennon_gc::GcErased o) {
        ctx.root.local_connections.send("localhost", LocalConnectionKind::avm1(o), "_x", "pong", {});
    };
    // rx is both sender and listener, so each frame logs its status and then its call.
    send(*one, LocalConnectionKind::avm1(rx), "localhost", "_x", "ping");
    one->run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{"rx.onStatus({level=status})", "rx.ping()"}));
    one->run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{"rx.onStatus({level=status})", "rx.pong()"}));
}

TEST_F(TwoPlayers, As3ReceiversGetAsyncErrorForAMissingOrThrowingMethod) {
    auto rx = one->object("rx");
    auto domain = one->object("domain");
    auto tx = four->object("tx");
    one->update([&](UpdateContext& ctx) {
        // Claimed without qualification, so the name has to be given in its final lower-case form.
        // ASSERT_TRUE in here leaves only the lambda, not the test.
        ASSERT_TRUE(ctx.root.local_connections.claim_name("_as3", LocalConnectionKind::avm2(domain, rx)));
    });
    one->avm2->missing = {"absent"};
    one->avm2->throwing = {"throws"};
    // All three are forwarded in one frame of the sender, which is why the three statuses come
    // before anything the receiver does.
    for (const char* m : {"absent", "throws", "fine"})
        send(*four, LocalConnectionKind::avm2(domain, tx), "localhost", "_as3", m, {net_testing::amf_string("a")});
    four->run_frame();
    one->run_frame();
    // A missing method leaves no call line, since the recorder returns before it logs, and its
    // event carries no error value. A throwing method is logged first, and its event then carries
    // the thrown value, quoted because it is a string. Neither stops "fine" from being called.
    EXPECT_EQ(s->take(),
              (net_testing::Log{
                  "tx event status level=status",
                  "tx event status level=status",
                  "tx event status level=status",
                  "rx event asyncError Error #2095: flash.net.LocalConnection was unable to invoke callback absent.",
                  "rx.throws('a')",
                  "rx event asyncError Error #2095: flash.net.LocalConnection was unable to invoke callback throws. "
                  "error='TypeError'",
                  "rx.fine('a')",
              }));
}

TEST_F(TwoPlayers, TeardownFreesEveryNameAtOnce) {
    auto rx = one->object("rx");
    auto rx2 = one->object("rx2");
    auto tx = four->object("tx");
    ASSERT_TRUE(listen(*one, rx, "localhost", "_a"));
    ASSERT_TRUE(listen(*one, rx2, "localhost", "_b"));
    // Queued in the sender but not yet forwarded when its receiver is destroyed below.
    send(*four, LocalConnectionKind::avm1(tx), "localhost", "_a", "late");
    EXPECT_EQ(bus->name_owners.size(), 2u);
    // Destroying the player takes its bus member along, which gives up both names and the inbox
    // without any close() call.
    one.reset();
    EXPECT_TRUE(bus->name_owners.empty());
    EXPECT_EQ(bus->inboxes.size(), 1u);
    // The message queued toward the torn-down player fails at delivery.
    four->run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{"tx.onStatus({level=error})"}));
    auto c = four->object("c");
    EXPECT_TRUE(listen(*four, c, "localhost", "_a"));
    // A player built later takes a new id.
    NetPlayer later(s, PlayerOptions{"file:///m.swf", bus});
    // Id 1 is free since the teardown, but ids only go up: 1 and 2 were given to the fixture's
    // players, so this one gets 3.
    later.update([](UpdateContext& ctx) { EXPECT_EQ(ctx.root.local_connections.bus_member->member_id(), 3u); });
}

// The default options carry no bus. Claiming, the status and the error for an unowned name work as
// they do on a shared bus, all within one frame.
TEST(LocalConnectionAlone, APlayerWithoutABusDeliversOnlyToItself) {
    auto s = std::make_shared<net_testing::Shared>();
    NetPlayer p(s, PlayerOptions{});
    auto rx = p.object("rx");
    auto tx = p.object("tx");
    p.update([&](UpdateContext& ctx) {
        EXPECT_TRUE(ctx.root.local_connections.claim_name("_x", LocalConnectionKind::avm1(rx)));
        ctx.root.local_connections.send("localhost", LocalConnectionKind::avm1(tx), "_x", "m", {});
        ctx.root.local_connections.send("localhost", LocalConnectionKind::avm1(tx), "_y", "m", {});
    });
    p.run_frame();
    EXPECT_EQ(s->take(), (net_testing::Log{"tx.onStatus({level=status})", "rx.m()", "tx.onStatus({level=error})"}));
}

TEST(LocalConnectionAlone, WithoutARootMovieAvm1CallbacksAreSkippedWithALine) {
    auto s = std::make_shared<net_testing::Shared>();
    PlayerOptions o;
    // Objects can still be made, as NetPlayer::object needs only the player's heap and not a
    // movie.
    o.with_movie = false;
    NetPlayer p(s, std::move(o));
    auto tx = p.object("tx");
    pennon::testing::LogLines log("pennon_core::avm1::globals::local_connection");
    p.update([&](UpdateContext& ctx) {
        ctx.root.local_connections.send("localhost", LocalConnectionKind::avm1(tx), "_y", "m", {});
        // Called directly, in the same update as the send, so the test doesn't depend on what a
        // frame does without a movie. The unowned name would give an error status; here that
        // callback becomes the log line instead.
        LocalConnections::deliver(ctx);
    });
    EXPECT_EQ(s->take(), (net_testing::Log{}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Ignored LocalConnection callback as there's no root movie"}));
}

}  // namespace
}  // namespace pennon_core::local_connection_test

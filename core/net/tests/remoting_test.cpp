// NetConnections and AMF remoting against the test navigator: answers written
// by the test side's Python AMF0 writer, requests read back by its reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/loading/tests/test_navigator.hpp"
#include "core/net/net_connections.hpp"
#include "core/net/remoting.hpp"
#include "core/net/tests/net_player.hpp"
#include "core/scripting/stub.hpp"
#include "logs/log_lines.hpp"

namespace pennon_core::remoting_test {
namespace {

namespace fs = std::filesystem;
using net_testing::Log;
using pennon_loading::testing::Route;
using pennon_loading::testing::TestNavigator;

const fs::path kAnswers = NET_FIXTURES;
const fs::path kTools = NET_TOOLS;
constexpr const char* kGateway = "http://pennon.test/gateway";

// A file that cannot be opened gives an empty vector and no error, so a misspelled name shows up
// only as an answer that reaches nobody.
std::vector<std::uint8_t> answer(const char* name) {
    std::ifstream in(kAnswers / (std::string(name) + ".amf"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The Python reader's JSON of a packet.
std::string python_reads(const std::vector<std::uint8_t>& packet) {
    // The process id keeps test processes running side by side from overwriting each other's
    // packet. Within one process the name is reused, which works because each call removes the
    // file before it returns.
    const fs::path file = fs::temp_directory_path() / fmt::format("pennon_net_packet_{}.amf", ::getpid());
    {
        // The inner scope closes the stream, so the whole packet is on disk before Python opens
        // it.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(packet.data()), static_cast<std::streamsize>(packet.size()));
    }
    // Standard error is joined to the output, so a Python failure appears in the text of the
    // failed comparison.
    const std::string command = "python3 " + (kTools / "amf0.py").string() + " read " + file.string() + " 2>&1";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
        ::pclose(pipe);
    }
    // pclose has waited for the reader to end, so nothing needs the file any more.
    fs::remove(file);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A call's arguments travel as one strict array. It is made here for the test and has no object id
// to be referred to by, hence INVALID.
lso_codec::Shared strict(std::vector<lso_codec::Shared> values) {
    return lso_codec::make(lso_codec::val::StrictArray{lso_codec::ObjectId::INVALID, std::move(values)});
}

class Remoting : public ::testing::Test {
protected:
    std::shared_ptr<net_testing::Shared> s = std::make_shared<net_testing::Shared>();
    // Not owned: the navigator belongs to the player in p, and this pointer is good only as long
    // as that player lives.
    TestNavigator* nav = nullptr;
    std::optional<net_testing::NetPlayer> p;

    void SetUp() override {
        auto n = std::make_unique<TestNavigator>(kAnswers);
        // The plain pointer has to be taken before n is moved into the options, since n is empty
        // afterwards.
        nav = n.get();
        net_testing::PlayerOptions o;
        o.navigator = std::move(n);
        p.emplace(s, std::move(o));
    }
    // For addresses that connect_to_gateway accepts. It gives no key for one it refuses, so the
    // test of a refused scheme calls it directly instead of coming through here.
    ConnectionKey gateway(pennon_gc::GcErased owner, std::string url = kGateway,
                          ScriptMachine machine = ScriptMachine::Avm1) {
        std::optional<ConnectionKey> key;
        p->update([&](UpdateContext& ctx) {
            key = NetConnections::connect_to_gateway(ctx, owner, machine, std::nullopt, url);
        });
        EXPECT_TRUE(key);
        return *key;
    }
    void call(ConnectionKey key, std::string command, std::optional<pennon_gc::GcErased> responder,
              std::vector<lso_codec::Shared> args = {}, ScriptMachine machine = ScriptMachine::Avm1) {
        p->update([&](UpdateContext& ctx) {
            // An AVM1 call with a responder takes the AVM1 entry point, which is given the object
            // itself. An AVM2 call, or one without a responder, is queued on the connection
            // directly.
            if (responder && machine == ScriptMachine::Avm1) {
                NetConnections::send_avm1(ctx, key, std::move(command), strict(std::move(args)), *responder);
                return;
            }
            // A key whose connection has been closed finds nothing, and the call is dropped
            // without a word.
            auto* c = ctx.root.net_connections.get(key);
            if (!c) return;
            std::optional<ResponderHandle> handle;
            // The answer arrives in a later update, so the responder is stashed among the dynamic
            // roots; otherwise the collector could free it while the call is under way. The handle
            // also carries the machine.
            if (responder)
                handle = ResponderHandle{
                    machine, ctx.root.dynamic_roots.stash(ctx.mc, responder->downcast_unchecked<AnyResponder>())};
            c->send(std::move(command), std::move(handle), strict(std::move(args)));
        });
    }
    // One tick (the flush), then the jobs run to their ends.
    void flush() {
        p->tick(1);
        nav->run();
    }
    void route(const std::string& path, const char* answer_name) {
        nav->route(kGateway + path, Route{.bytes = answer(answer_name)});
    }
};

TEST_F(Remoting, RepliesReachTheirCallsByAddress) {
    route("/a", "addressing");
    auto nc = p->object("nc");
    auto r1 = p->object("r1"), r2 = p->object("r2"), r3 = p->object("r3");
    const ConnectionKey key = gateway(nc, std::string(kGateway) + "/a");
    call(key, "svc.one", r1, {net_testing::amf_number(1)});
    call(key, "svc.two", r2);
    call(key, "svc.three", r3);
    flush();
    // Replies are delivered in the order of the answer, not of the calls, and each finds its call
    // by the number in its address. The second call is answered twice and hears both, so the first
    // reply must not use up its responder.
    EXPECT_EQ(s->take(), (Log{"r2.onResult('two')", "r1.onStatus({code=one})", "r2.onResult('plus two')",
                              "r3.onResult('[1,'x',null]')"}));
    // Three calls queued before one tick leave together in a single packet.
    EXPECT_EQ(nav->requests().size(), 1u);
}

// How the recording side shows n strict arrays nested around null.
std::string nested_text(int n) {
    // The inner array is shown as quoted text inside the outer one, so n levels need n - 1
    // wrappings: nested_text(2) is ['[null]'].
    std::string t = "[null]";
    for (int i = 1; i < n; ++i) t = "['" + t + "']";
    return t;
}

TEST_F(Remoting, AnswerVersionsTrailingBytesAndHeaders) {
    struct Case {
        const char* answer;
        Log heard;
    };
    // An empty log says more than that r heard nothing: nc is recorded too, so an answer refused
    // for its version or its trailing bytes is not reported to the connection as a failed call
    // either. The last case sits near the nesting limit and must still come through whole.
    for (const auto& c : std::vector<Case>{
             {"version_3", {"r.onResult('three')"}},
             {"version_1_0", {}},
             {"version_0_1", {}},
             {"trailing", {}},
             {"with_headers", {"r.onResult(42)"}},
             {"nested_100", {"r.onResult('" + nested_text(100) + "')"}},
         }) {
        SCOPED_TRACE(c.answer);
        // Each case gets its own address and its own connection, so nothing left over from one
        // answer can reach the next.
        route(std::string("/") + c.answer, c.answer);
        auto nc = p->object("nc");
        auto r = p->object("r");
        const ConnectionKey key = gateway(nc, std::string(kGateway) + "/" + c.answer);
        // Two calls are made, yet no case expects more than one line: a call whose number the
        // answer leaves out simply hears nothing.
        call(key, "svc", r);
        call(key, "svc", r);
        flush();
        EXPECT_EQ(s->take(), c.heard);
    }
}

TEST_F(Remoting, AnAnswerNestingPastTheBudgetIsRefusedWithItsLine) {
    route("/deep", "deep");
    auto nc = p->object("nc");
    auto r = p->object("r");
    const ConnectionKey key = gateway(nc, std::string(kGateway) + "/deep");
    call(key, "svc", r);
    call(key, "svc", r);
    pennon::testing::LogLines log("pennon_core::amf_guard", pennon::testing::LogLines::AllLevels);
    flush();
    EXPECT_EQ(s->take(), (Log{}));  // not even the reply before the deep one
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Finding the text with rfind at position 0 is a test of how the line begins, so whatever
    // detail follows the reason is left open.
    EXPECT_EQ(lines[0].rfind("AMF: a NetConnection response refused: the value nests too deep", 0), 0u) << lines[0];
    // The decoder alone: a budget of 2000 levels would take it.
    const auto body = answer("deep");
    // The budget is the caller's to give. The answer with 100 nested arrays is refused at 99 and
    // taken at 101, and the test above shows that the player's own budget lets it through.
    EXPECT_EQ(decode_remoting_answer(body, 100).error(), AnswerRefusal::TooDeep);
    EXPECT_EQ(decode_remoting_answer(answer("nested_100"), 99).error(), AnswerRefusal::TooDeep);
    EXPECT_TRUE(decode_remoting_answer(answer("nested_100"), 101));
}

TEST_F(Remoting, RequestsCarryEveryHeaderAndNumberCallsPerFlush) {
    auto a = p->object("a"), b = p->object("b"), r = p->object("r");
    const ConnectionKey ka = gateway(a, std::string(kGateway) + "/ra");
    const ConnectionKey kb = gateway(b, std::string(kGateway) + "/rb");
    // Headers are set on a connection, not on a call, and go out with each later packet of that
    // connection.
    auto header = [&](ConnectionKey k, const char* name, bool must, lso_codec::Shared value) {
        p->update([&](UpdateContext& ctx) {
            ctx.root.net_connections.set_header(k, lso_codec::packet::PacketHeader{name, must, std::move(value)});
        });
    };
    header(ka, "Credentials", true, net_testing::amf_string("old"));
    header(ka, "other", false, net_testing::amf_number(1));
    // The names differ only in their first letter's case and still count as one header. The
    // replacement brings its own must-understand flag, so the true given first is gone from the
    // packet.
    header(ka, "credentials", false, net_testing::amf_string("new"));  // replaces, goes last
    call(ka, "svc.first", r, {net_testing::amf_string("x"), net_testing::amf_number(2)});
    // A call without a responder still takes a number, which is why the one after it is answered
    // under /3 and not /2.
    call(ka, "svc.second", std::nullopt);
    call(ka, "svc.third", r);
    call(kb, "other.call", r);
    flush();
    // Set after the first flush, so only the third request can show it. The two older headers are
    // sent again beside it, since a flush does not clear them.
    header(ka, "late", false, lso_codec::make(lso_codec::val::Bool{true}));
    call(ka, "svc.next", r);
    flush();
    flush();  // nothing queued: no request
    const auto& requests = nav->requests();
    // Two requests come from the first flush, one for each connection, and one from the second.
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& q : requests) {
        EXPECT_EQ(q.request.method, NavigationMethod::Post);
        ASSERT_TRUE(q.request.body);
        EXPECT_EQ(q.request.body->second, "application/x-amf");
        EXPECT_TRUE(q.request.headers.empty());
    }
    EXPECT_EQ(requests[0].url, std::string(kGateway) + "/ra");
    // The whole text is compared, so the order of headers and of messages is pinned as well.
    // Numbers read back as 1.0 because AMF0 stores them as doubles.
    EXPECT_EQ(python_reads(requests[0].request.body->first),
              R"({"headers": [{"must_understand": false, "name": "other", "value": 1.0}, )"
              R"({"must_understand": false, "name": "credentials", "value": "new"}], "messages": [)"
              R"({"body": ["x", 2.0], "response": "/1", "target": "svc.first"}, )"
              R"({"body": [], "response": "/2", "target": "svc.second"}, )"
              R"({"body": [], "response": "/3", "target": "svc.third"}], "version": 0})");
    // The other connection counts its calls from /1 by itself and carries none of the headers set
    // on the first.
    EXPECT_EQ(requests[1].url, std::string(kGateway) + "/rb");
    EXPECT_EQ(python_reads(requests[1].request.body->first),
              R"({"headers": [], "messages": [{"body": [], "response": "/1", "target": "other.call"}], "version": 0})");
    // Numbering starts over with each flush: this is the fourth call made on the connection, yet
    // its address is /1.
    EXPECT_EQ(python_reads(requests[2].request.body->first),
              R"({"headers": [{"must_understand": false, "name": "other", "value": 1.0}, )"
              R"({"must_understand": false, "name": "credentials", "value": "new"}, )"
              R"({"must_understand": false, "name": "late", "value": true}], "messages": [)"
              R"({"body": [], "response": "/1", "target": "svc.next"}], "version": 0})");
}

TEST_F(Remoting, FailedFlushesTellEachMachineAndLeaveTheResponders) {
    nav->route(std::string(kGateway) + "/down", Route{.refuse = true});
    // The bytes are a good answer that breaks off after ten of them, so the failure comes in the
    // middle of the body. A part of an answer must not be delivered as if it were complete.
    nav->route(std::string(kGateway) + "/cut", Route{.bytes = answer("addressing"), .cut_after = 10});
    auto one = p->object("one"), three = p->object("three"), r = p->object("r");
    const ConnectionKey k1 = gateway(one, std::string(kGateway) + "/down", ScriptMachine::Avm1);
    const ConnectionKey k3 = gateway(three, std::string(kGateway) + "/cut", ScriptMachine::Avm2);
    call(k1, "svc", r);
    call(k3, "svc", r, {}, ScriptMachine::Avm2);
    pennon::testing::LogLines log("pennon_core::net_connection");
    flush();
    // The failure is told to the connection objects, not to r. AVM1 gets onStatus with no
    // argument, while AVM2 gets a netStatus event that names the address.
    EXPECT_EQ(s->take(), (Log{"one.onStatus()",
                              "three event netStatus code=NetConnection.Call.Failed level=error "
                              "details=http://pennon.test/gateway/cut description=HTTP: Failed"}));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    // The refused fetch has a fixed reason and is compared whole. For the broken-off one only the
    // beginning of the line is pinned.
    EXPECT_EQ(lines[0],
              "Couldn't submit AMF Packet to http://pennon.test/gateway/down: Could not fetch: \"connection refused\"");
    EXPECT_EQ(lines[1].rfind("Couldn't submit AMF Packet to http://pennon.test/gateway/cut: ", 0), 0u) << lines[1];
    // A failure does not remove the entry.
    p->update([&](UpdateContext& ctx) { EXPECT_TRUE(ctx.root.net_connections.get_uri(k1)); });
}

TEST_F(Remoting, ClosingAfterTheFlushStillDeliversAndAFailureThenOnlyLogs) {
    route("/a", "addressing");
    nav->route(std::string(kGateway) + "/down", Route{.refuse = true});
    auto nc = p->object("nc"), other = p->object("other");
    auto r1 = p->object("r1"), r2 = p->object("r2");
    const ConnectionKey key = gateway(nc, std::string(kGateway) + "/a");
    const ConnectionKey down = gateway(other, std::string(kGateway) + "/down");
    call(key, "svc", r1);
    call(key, "svc", r2);
    call(down, "svc", r1);
    // Only the tick, not flush(): the packets have left, but the navigator has not run, so the
    // closes below fall between a request and its answer.
    p->tick(1);
    p->update([&](UpdateContext& ctx) {
        NetConnections::close(ctx, key, true);
        NetConnections::close(ctx, down, true);
    });
    // Throws away what the two closes reported, so the next take shows only what arrives
    // afterwards.
    s->take();
    pennon::testing::LogLines log("pennon_core::net_connection");
    nav->run();
    // The replies depend on the stashed responders, not on the connection, so they arrive even
    // though its entry is gone. The same answer also replies to a third call, which this packet
    // did not contain, and that reply goes nowhere.
    EXPECT_EQ(s->take(), (Log{"r2.onResult('two')", "r1.onStatus({code=one})", "r2.onResult('plus two')"}));
    // The one line is for the refused address. Its connection has been closed, so no object is
    // left to be told and the log above stays free of it.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(Remoting, APacketTheWriterRefusesTakesTheFailurePath) {
    auto nc = p->object("nc"), r = p->object("r");
    const ConnectionKey key = gateway(nc, kGateway, ScriptMachine::Avm2);
    // The name of a call is written with a 16-bit length, which ends at 65535, so 70000 characters
    // cannot be written.
    call(key, std::string(70000, 'c'), r, {}, ScriptMachine::Avm2);
    pennon::testing::LogLines log("pennon_core::net_connection");
    flush();
    // The packet fails before it reaches the navigator, yet the connection hears the same event as
    // after a failed fetch.
    EXPECT_TRUE(nav->requests().empty());
    EXPECT_EQ(s->take(), (Log{"nc event netStatus code=NetConnection.Call.Failed level=error "
                              "details=http://pennon.test/gateway description=HTTP: Failed"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Couldn't submit AMF Packet to http://pennon.test/gateway: "
                                                     "Could not fetch: \"the AMF packet is too large to write\""}));
    // The next calls go out again.
    call(key, "svc", r, {}, ScriptMachine::Avm2);
    // The refused call must have left the queue. Were it still there, this packet would be too
    // large again and no request would be counted.
    flush();
    EXPECT_EQ(nav->requests().size(), 1u);
}

TEST_F(Remoting, ConnectionsConnectCloseAndQueue) {
    auto as1 = p->object("as1"), as3 = p->object("as3");
    ConnectionKey local;
    std::optional<ConnectionKey> caps, rtmp;
    p->update([&](UpdateContext& ctx) {
        local = NetConnections::connect_to_local(ctx, as1, ScriptMachine::Avm1, std::nullopt);
        // Connecting again with the old key closes the first connection before the new one opens,
        // which gives the order Success, Closed, Success in the log below. The old key is replaced
        // by the new one here.
        local = NetConnections::connect_to_local(ctx, as1, ScriptMachine::Avm1, local);
        // The scheme is matched without regard to case, while the address is kept exactly as
        // written.
        caps = NetConnections::connect_to_gateway(ctx, as3, ScriptMachine::Avm2, std::nullopt, "HTTP://Pennon.test/GW");
        // A scheme that is no HTTP gives no key and records a stub. It leaves the connection
        // passed in alone: caps still has its address three lines on, and as3 has heard nothing.
        rtmp = NetConnections::connect_to_gateway(ctx, as3, ScriptMachine::Avm2, caps, "rtmp://pennon.test/live");
        // A local connection gives the text "null" as its address and is connected at once. A
        // gateway connection does not count as connected, for nothing has been sent yet.
        EXPECT_EQ(ctx.root.net_connections.get_uri(local), "null");
        EXPECT_TRUE(ctx.root.net_connections.connected(local));
        EXPECT_EQ(ctx.root.net_connections.get_uri(*caps), "HTTP://Pennon.test/GW");
        EXPECT_FALSE(ctx.root.net_connections.connected(*caps));
        EXPECT_EQ(ctx.stubs.size(), 1u);
    });
    EXPECT_FALSE(rtmp);
    EXPECT_EQ(s->take(), (Log{"as1.onStatus({code=NetConnection.Connect.Success,level=status})",
                              "as1.onStatus({code=NetConnection.Connect.Closed,level=status})",
                              "as1.onStatus({code=NetConnection.Connect.Success,level=status})"}));
    // A call on a local connection, and calls queued before a close, never go.
    auto r = p->object("r");
    call(local, "svc", r);
    // Queued but not flushed. The close below comes before any tick, so the call goes away with
    // its connection.
    call(*caps, "svc", r, {}, ScriptMachine::Avm2);
    p->update([&](UpdateContext& ctx) {
        NetConnections::close(ctx, *caps, true);
        NetConnections::close(ctx, local, true);
        NetConnections::close(ctx, local, true);  // stale: nothing
        EXPECT_FALSE(ctx.root.net_connections.get_uri(local));
        EXPECT_FALSE(ctx.root.net_connections.get_uri(*caps));
    });
    flush();
    EXPECT_TRUE(nav->requests().empty());
    // Closing an AVM2 remoting connection raises two events, the second with an empty code,
    // description and details. A local connection reports its close once, and the stale close adds
    // no line.
    EXPECT_EQ(s->take(), (Log{"as3 event netStatus code=NetConnection.Connect.Closed level=status",
                              "as3 event netStatus code= description= details= level=status",
                              "as1.onStatus({code=NetConnection.Connect.Closed,level=status})"}));
    // An AVM1 remoting close: the info object, then no argument.
    const ConnectionKey gw = gateway(as1);
    p->update([&](UpdateContext& ctx) { NetConnections::close(ctx, gw, true); });
    EXPECT_EQ(s->take(), (Log{"as1.onStatus({code=NetConnection.Connect.Closed,level=status})", "as1.onStatus()"}));
}

TEST(RemotingAddress, TheCallNumberTable) {
    struct Case {
        const char* uri;
        std::optional<std::uint64_t> call;
        ResponderCallback callback = ResponderCallback::Result;
    };
    // The number is an unsigned 64-bit value with at most one plus sign before it.
    // 18446744073709551615 is the largest that fits; one more overflows and gives no address
    // instead of wrapping round to 0. Zero is read although the packets above number their calls
    // from 1. The leading slash is required, and onResult and onStatus are the endings accepted
    // here.
    for (const auto& c : std::vector<Case>{
             {"/2/onResult", 2},
             {"/1/onStatus", 1, ResponderCallback::Status},
             {"/+2/onResult", 2},
             {"/-2/onResult", std::nullopt},
             {"//onResult", std::nullopt},
             {"/0/onResult", 0},
             {"/4/onResult", 4},
             {"/++2/onResult", std::nullopt},
             {"/ 2/onResult", std::nullopt},
             {"/2/onFault", std::nullopt},
             {"2/onResult", std::nullopt},
             {"/onResult", std::nullopt},
             {"/18446744073709551615/onStatus", 18446744073709551615ull, ResponderCallback::Status},
             {"/18446744073709551616/onStatus", std::nullopt},
         }) {
        SCOPED_TRACE(c.uri);
        const auto a = parse_reply_address(c.uri);
        // Both are present or both are absent after this, so the values of a and c.call can be
        // read once the check below has passed.
        ASSERT_EQ(a.has_value(), c.call.has_value());
        if (!a) continue;
        EXPECT_EQ(a->call, *c.call);
        EXPECT_EQ(a->callback, c.callback);
    }
}

}  // namespace
}  // namespace pennon_core::remoting_test

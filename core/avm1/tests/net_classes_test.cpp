// NetConnection, LocalConnection, XMLSocket and NetStream in the headless
// player: status events, remoting calls and headers read back from the
// recording navigator by the net tests' Python AMF0 reader, two players
// talking over one bus, and a socket whose far end the test plays.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/avm1/tests/net_player.hpp"
#include "core/local_connection/bus.hpp"

namespace net_classes_test {

namespace {

using avm1_net_test::NetPlayer;

// The file is used in two ways: run as a command, its "read" mode prints a packet as text, and its
// parent folder goes on Python's module path so that a test can import amf0 and write a packet.
std::string amf_tool() { return (avm1_twin::tests_dir() / "../../net/tests/tools/amf0.py").string(); }

// One connection is local, connected with null or no argument, and the other has an HTTP address.
// The test checks the script's trace first, then the bytes the HTTP connection posted.
TEST(Avm1NetConnection, StatusEventsCallsHeadersAndResponders) {
    NetPlayer p(
        "function show(i) { if (i == undefined) return 'none'; return i.code + ' ' + i.level; }"
        "var nc = new NetConnection(); nc.onStatus = function (i) { trace('local ' + show(i)); };"
        "trace(nc.isConnected + ' ' + nc.uri); nc.connect(null); trace(nc.isConnected + ' ' + nc.uri + ' ' + "
        "nc.protocol); nc.connect(); nc.close(); trace(nc.isConnected); nc.close();"
        "var r = new NetConnection(); r.onStatus = function (i) { trace('remote ' + show(i)); };"
        "r.connect('HTTP://pennon.test/gateway'); trace(r.isConnected + ' ' + r.uri + ' ' + r.protocol);"
        "r.connect('rtmp://elsewhere/app'); trace(r.uri);"
        "r.addHeader('Credentials', true, {userid: 'u'});"
        "var answer = {onResult: function (v) { trace('result ' + v.total + ' ' + v.items.length + ' ' + v.items[2]); "
        "}};"
        "r.call('svc.add', answer, 1, 'two', [3]); r.call('svc.note');"
        "var deep = {}; var c = deep; for (var i = 0; i < 3000; i++) { c.c = {}; c = c.c; }"
        "trace(r.call('svc.deep', null, deep));"
        "trace(NetConnection.prototype.isConnected);");
    // The constructor reports a failed assembly or open with EXPECT and carries on, leaving null
    // pointers behind step() and navigator(). The ASSERT has to end the test before either is
    // used.
    ASSERT_TRUE(p.ok());
    const std::string write_answer =
        "python3 -c \"import sys; sys.path.insert(0, '" + std::filesystem::path(amf_tool()).parent_path().string() +
        "'); import amf0; open(sys.argv[1], 'wb').write(amf0.write_packet([('/1/onResult', "
        "'', {'total': 3, 'items': [1, 2, 'three']})]))\" " +
        (p.folder() / "gateway").string();
    ASSERT_EQ(std::system(write_answer.c_str()), 0);
    p.step(4);
    // Connecting again while connected reports Closed before the new Success, and the second
    // close() reports nothing. The HTTP connection keeps its address but never counts as
    // connected, calls no onStatus here, and keeps its old uri after the rtmp attempt. The last
    // two undefined lines are the return of the svc.deep call and isConnected read from the
    // prototype.
    EXPECT_EQ(p.out(),
              "false undefined\nlocal NetConnection.Connect.Success status\ntrue null rtmp\n"
              "local NetConnection.Connect.Closed status\nlocal NetConnection.Connect.Success status\n"
              "local NetConnection.Connect.Closed status\nfalse\n"
              "false HTTP://pennon.test/gateway undefined\nHTTP://pennon.test/gateway\nundefined\nundefined\n"
              "result 3 3 three\n");
    const auto& requests = p.navigator().requests();
    ASSERT_EQ(requests.size(), 2u);
    // Both calls and the header are looked for in this one request, since calls made in the same
    // script travel in one packet.
    const auto& post = requests[1].request;
    ASSERT_TRUE(post.body);
    const auto file = p.folder() / "request.amf";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Python opens the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(post.body->first.data()),
               static_cast<std::streamsize>(post.body->first.size()));
    const std::string json = avm1_twin::shell("python3 " + amf_tool() + " read " + file.string());
    // "/1" and "/2" are the response names of the two calls. The second has one too, though
    // svc.note was given no responder.
    for (const char* part : {"Credentials", "userid", "svc.add", "/1", "two", "svc.note", "/2"})
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
    // An argument nested 3000 objects deep keeps its call out of the packet, while the calls made
    // before it still go.
    EXPECT_EQ(json.find("svc.deep"), std::string::npos) << json;
}

TEST(Avm1LocalConnection, TwoPlayersOnOneBus) {
    // The two players share nothing but this state. Each would otherwise keep to its own bus and
    // the sends would find no listener.
    auto bus = std::make_shared<pennon_core::BusState>();
    auto on_bus = [bus](pennon_loading::testing::HeadlessOptions& o) { o.bus = bus; };
    // Of the connects, '_Chan' and 'plain' succeed. 'other' fails because lc is already connected,
    // '_chan' because names ignore case and it is taken, and the rest because a name must be a
    // string, without a colon, and not empty.
    NetPlayer receiver(
        "var lc = new LocalConnection(); lc.m = function (a, b, c) { trace('got ' + a + ' ' + b.k + ' ' + c.length); };"
        "trace(lc.connect('_Chan')); trace(lc.connect('other')); var twin = new LocalConnection();"
        "trace(twin.connect('_chan')); trace(twin.connect(5)); trace(twin.connect('a:b')); trace(twin.connect(''));"
        "trace(lc.domain()); var named = new LocalConnection(); trace(named.connect('plain'));"
        "named.m = function () { trace('named'); };",
        on_bus, "receiver.swf");
    NetPlayer sender(
        "var s = new LocalConnection(); s.onStatus = function (i) { trace('status ' + i.level); };"
        "trace(s.send('_CHAN', 'm', 1, {k: 'v'}, [1, 2, 3])); trace(s.send('_chan', 'close'));"
        "trace(s.send('_chan', 'Close')); trace(s.send('nobody', 'm')); trace(s.send('_chan'));"
        "trace(s.send('test:plain', 'm'));",
        on_bus, "sender.swf");
    ASSERT_TRUE(receiver.ok() && sender.ok());
    // The receiver runs first so that its names are on the bus when the sender looks for them. It
    // runs again last to take the calls queued for it, which is why "got" and "named" end its
    // output.
    receiver.step();
    sender.step(2);
    receiver.step(2);
    EXPECT_EQ(receiver.out(), "true\nfalse\nfalse\nfalse\nfalse\nfalse\npennon.test\ntrue\ngot 1 v 3\nnamed\n");
    // The six sends give four trues, and each of those gets one onStatus. True only means the send
    // was accepted: 'nobody' returns true and then reports the error. 'close' is refused but
    // 'Close' is not, so that check minds case, unlike channel names. 'plain' is reached as
    // 'test:plain'.
    EXPECT_EQ(sender.out(),
              "true\nfalse\ntrue\ntrue\nfalse\ntrue\nstatus status\nstatus status\nstatus error\nstatus status\n");
}

TEST(Avm1XmlSocket, MessagesEventsAndTheBytesOfSend) {
    NetPlayer p(
        "var s = new XMLSocket(); trace(s.timeout); s.timeout = -1; trace(s.timeout); s.timeout = 1.9; "
        "trace(s.timeout);"
        "s.timeout = 20000;"
        "s.onConnect = function (ok) { trace('connect ' + ok); s.send('abc'); };"
        "s.onData = function (m) { trace('data [' + m + ']'); XMLSocket.prototype.onData.call(this, m); };"
        "s.onXML = function (d) { trace('xml ' + d.status + ' ' + d.firstChild.nodeName); };"
        "s.onClose = function () { trace('closed'); };"
        "trace(s.connect('host.test', 65537));"
        "var f = new XMLSocket(); f.onConnect = function (ok) { trace('second ' + ok); }; f.connect(null, -1);");
    ASSERT_TRUE(p.ok());
    p.step();
    // This refers to the navigator's own list, so the receivers and senders used below are the
    // live ends of the script's sockets.
    auto& socks = p.sockets();
    ASSERT_EQ(socks.size(), 2u);
    EXPECT_EQ(socks[0].host, "host.test");
    // Ports wrap to 16 bits: 65537 - 65536 = 1, and -1 becomes 65535 below. A null host stands for
    // the movie's own host.
    EXPECT_EQ(socks[0].port, 1);
    EXPECT_EQ(socks[0].timeout, std::chrono::milliseconds(20000));
    EXPECT_EQ(socks[1].host, "pennon.test");
    EXPECT_EQ(socks[1].port, 65535);
    using pennon_core::SocketOpened, pennon_core::SocketReceived, pennon_core::SocketClosed;
    (void)socks[0].actions.send(SocketOpened{socks[0].key, pennon_core::ConnectOutcome::Connected});
    (void)socks[1].actions.send(SocketOpened{socks[1].key, pennon_core::ConnectOutcome::Failed});
    p.step();
    // Starting from a std::string makes + '\0' append a zero byte; on a bare literal it would add
    // 0 to a pointer. Three messages are complete here, and "<c>sp" has to wait for its zero byte
    // in the next delivery.
    const std::string three = std::string("<a/>") + '\0' + "<b>" + '\0' + "plain<" + '\0' + "<c>sp";
    (void)socks[0].actions.send(SocketReceived{socks[0].key, std::vector<std::uint8_t>(three.begin(), three.end())});
    p.step();
    const std::string rest = std::string("lit</c>") + '\0';
    (void)socks[0].actions.send(SocketReceived{socks[0].key, std::vector<std::uint8_t>(rest.begin(), rest.end())});
    p.step();
    (void)socks[0].actions.send(SocketClosed{socks[0].key});
    p.step();
    // The timeout is an unsigned 32-bit whole number, so -1 reads back as 4294967295 and 1.9 as 1.
    // The replaced onData hands each message to the prototype's, which parses it and calls onXML
    // even when the status is an error.
    EXPECT_EQ(p.out(),
              "20000\n4294967295\n1\ntrue\nconnect true\nsecond false\n"
              "data [<a/>]\nxml 0 a\ndata [<b>]\nxml -9 b\ndata [plain<]\nxml -6 null\n"
              "data [<c>split</c>]\nxml 0 c\nclosed\n");
    // Drained until empty, because the test doesn't depend on how many chunks a send is split
    // into.
    std::vector<std::uint8_t> sent;
    while (auto chunk = socks[0].outgoing.try_recv()) sent.insert(sent.end(), chunk->begin(), chunk->end());
    // send() ends the message with a zero byte, the same mark that ends incoming ones.
    EXPECT_EQ(sent, (std::vector<std::uint8_t>{'a', 'b', 'c', 0}));
}

TEST(Avm1NetStream, FiguresPauseAndStubs) {
    // No clip is ever named, so time and byte counts stay 0, while bufferLength follows bufferTime
    // from 0.1 to 3. Of the three pause calls with an argument, two report Pausing: in a version 8
    // movie the non-empty string '0' counts as true. The seek and close add no status.
    NetPlayer p(
        "var nc = new NetConnection(); nc.connect(null); var ns = new NetStream(nc);"
        "ns.onStatus = function (i) { trace('status ' + i.code + (i.description ? ' ' + i.description : '')); };"
        "trace(ns.bufferTime + ' ' + ns.bufferLength + ' ' + ns.time + ' ' + ns.bytesLoaded + ' ' + ns.bytesTotal);"
        "ns.setBufferTime(3); trace(ns.bufferTime + ' ' + ns.bufferLength); trace(ns.onPeerConnect());"
        "ns.play(); ns.pause(); trace('toggled'); ns.pause(); trace('toggled back'); ns.pause(true); ns.pause(false);"
        "ns.pause('0'); ns.seek(2.5); ns.close(); trace(NetStream.prototype.time);");
    ASSERT_TRUE(p.ok());
    p.step(2);
    EXPECT_EQ(p.out(),
              "0.1 0.1 0 0 0\n3 3\ntrue\nstatus NetStream.Play.Start\ntoggled\ntoggled back\n"
              "status NetStream.Pause.Notify Pausing\nstatus NetStream.Pause.Notify Pausing\nundefined\n");
}

}  // namespace

namespace {

// A clip ffmpeg encodes, played from the served folder: status events,
// onMetaData against ffprobe, time and bytes, pause, seek and close.
TEST(Avm1NetStream, PlaysAnFfmpegClip) {
    // The interval's count n is the script's clock, one tick per 100 ms: pause at 3, compare and
    // seek at 5, close at 7, compare again at 10. The gaps give a clock that wrongly kept running
    // time to show.
    NetPlayer p(
        "var nc = new NetConnection(); nc.connect(null); var ns = new NetStream(nc);"
        "ns.onStatus = function (i) { trace('status ' + i.code); };"
        "ns.onMetaData = function (m) { trace('meta ' + m.width + ' ' + m.height + ' ' + m.duration); };"
        "ns.play('clip.flv'); var n = 0; var last = -1;"
        "var id = setInterval(function () {"
        "  n = n + 1;"
        "  if (n == 3) { trace('moving ' + (ns.time > 0) + ' ' + (ns.bytesLoaded == ns.bytesTotal)); ns.pause(true);"
        "    last = ns.time; }"
        "  if (n == 5) { trace('held ' + (ns.time == last)); ns.seek(0); }"
        "  if (n == 7) { ns.close(); last = ns.time; trace('closed'); }"
        "  if (n == 10) { trace('after close ' + (ns.time == last)); clearInterval(id); }"
        "}, 100);");
    ASSERT_TRUE(p.ok());
    const std::string clip = (p.folder() / "clip.flv").string();
    // Made after the player is opened but before its first step, which is when the file is needed.
    // Two seconds of video outlast the ticks up to the close, so playback can't end by itself
    // first.
    ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=2 "
                           "-f lavfi -i sine=sample_rate=22050:duration=2 -c:v flv1 -c:a adpcm_swf " +
                           clip)
                              .c_str()),
              0);
    // The values come bare, one to a line, with width and height before duration; the reads below
    // depend on that order.
    const std::string probe = avm1_twin::shell(
        "ffprobe -v error -select_streams v -show_entries stream=width,height -show_entries format=duration "
        "-of default=nw=1:nk=1 " +
        clip);
    std::istringstream figures(probe);
    std::string width, height, duration;
    figures >> width >> height >> duration;
    p.step(40);
    const std::string out = p.out();
    // The metadata ffmpeg wrote, as ffprobe reads it (duration to its printed digits).
    const auto meta = out.find("meta " + width + " " + height + " ");
    ASSERT_NE(meta, std::string::npos) << out;
    // Skips the matched text: for a 64 by 48 clip, "meta 64 48 " is 6 + 2 + 2 + 1 = 11 characters.
    // stod then stops at the line's end.
    const double script_duration = std::stod(out.substr(meta + 6 + width.size() + height.size() + 1));
    EXPECT_NEAR(script_duration, std::stod(duration), 0.05) << out;
    size_t at = 0;
    for (const char* step : {"status NetStream.Play.Start", "moving true true", "status NetStream.Pause.Notify",
                             "held true", "status NetStream.Seek.Notify", "closed", "after close true"}) {
        const auto found = out.find(step, at);
        EXPECT_NE(found, std::string::npos) << step << " in order in\n" << out;
        // Each search starts at the last step found, which checks the order. A missing step leaves
        // the position alone, so the later ones are still looked for.
        if (found != std::string::npos) at = found;
    }
    // Nothing after close: no status, no end of playback.
    const auto closed = out.find("closed");
    // The loop above only uses EXPECT. Without this check, a missing "closed" would make the
    // search below start past the end and pass without testing anything.
    ASSERT_NE(closed, std::string::npos);
    EXPECT_EQ(out.find("status", closed), std::string::npos) << out;
}

}  // namespace

namespace {

// A peer that never sends the zero byte: the buffer stops growing and the
// socket ends as a peer close would.
TEST(Avm1XmlSocket, APeerWithoutAZeroByteIsClosed) {
    NetPlayer p(
        "var s = new XMLSocket(); s.onConnect = function (ok) { trace('connect ' + ok); };"
        "s.onData = function (m) { trace('data ' + m.length); }; s.onClose = function () { trace('closed'); };"
        "s.connect('host.test', 9);");
    ASSERT_TRUE(p.ok());
    p.step();
    ASSERT_EQ(p.sockets().size(), 1u);
    auto& peer = p.sockets()[0];
    (void)peer.actions.send(pennon_core::SocketOpened{peer.key, pennon_core::ConnectOutcome::Connected});
    p.step();
    // 1 MiB without a zero byte; up to 20 of these are sent, so the limit has to be reached within
    // 20 MiB.
    const std::vector<std::uint8_t> chunk(std::size_t{1} << 20, 'a');
    for (int i = 0; i < 20; ++i) {
        // A true result means the message couldn't be delivered because the player has dropped its
        // end, so there is no more to send.
        if (peer.actions.send(pennon_core::SocketReceived{peer.key, chunk})) break;
        p.step();
    }
    p.step(2);
    // No "data" line: the unfinished message is dropped, not handed to onData, and onClose runs
    // once.
    EXPECT_EQ(p.out(), "connect true\nclosed\n");
}

}  // namespace

}  // namespace net_classes_test

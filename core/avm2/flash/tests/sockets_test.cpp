// flash.net.Socket and XMLSocket, the haxe program Sockets in a headless
// player served from http://pennon.test/: the read and write family against
// a real TCP echo server in Python (what it received checked against
// Python's own struct, codecs and an AMF0 writer), the edge cases against a
// peer the test plays, the refused receive buffer, XML framing and domain,
// and allowNetworking "none".
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "core/avm2/flash/net/xml_socket.hpp"
#include "core/net/sockets.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "net_movie.hpp"
#include "socket_navigator.hpp"
#include "testlib/logs/log_lines.hpp"

namespace sockets_test {

namespace {

using flash_net_test::FakePeer;
using flash_net_test::SocketNavigator;
using pennon_core::ConnectOutcome;
using pennon_core::SocketClosed;
using pennon_core::SocketOpened;
using pennon_core::SocketReceived;
using SockBytes = std::vector<std::uint8_t>;

class SocketMovie {
public:
    SocketMovie(const std::string& role, bool real, const flash_net_test::NetMovie::Options& more = {},
                std::vector<std::pair<std::string, std::string>> params = {})
        : dir_("as3-sockets") {
        std::filesystem::copy_file(flash_test::program("Sockets"), dir_.path / "Sockets.swf");
        pennon_loading::testing::HeadlessOptions o;
        o.url = "http://pennon.test/Sockets.swf";
        o.parameters = std::move(params);
        o.parameters.emplace_back("role", role);
        o.navigator = [this, real] {
            auto n = std::make_unique<SocketNavigator>(dir_.path, real);
            nav_ = n.get();
            return n;
        };
        o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        o.trace = [this](std::string_view line) { lines_.emplace_back(line); };
        if (more) more(o);
        auto opened = pennon_loading::testing::Headless::open(o);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (opened) h_ = std::move(*opened);
    }

    bool ok() const { return h_ != nullptr; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            if (nav_) nav_->inner.run();
            h_->step();
            // The host's executor between frames: a remote movie's socket
            // goes out once its policy check has run.
            if (nav_) nav_->inner.run();
        }
    }
    std::vector<FakePeer>& peers() { return nav_->peers; }
    void push(std::size_t peer, pennon_core::SocketAction a) {
        ASSERT_FALSE(peers().at(peer).actions.send(std::move(a)));
    }
    // The lists the script flushed so far to a peer.
    std::vector<SockBytes> sent(std::size_t peer) {
        std::vector<SockBytes> out;
        while (auto b = peers().at(peer).outgoing.try_recv()) out.push_back(std::move(*b));
        return out;
    }
    // The lines traced since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
        taken_ = lines_.size();
        return out;
    }
    pennon_loading::testing::Headless& headless() { return *h_; }

private:
    testlib::TempFolder dir_;
    SocketNavigator* nav_ = nullptr;
    std::unique_ptr<pennon_loading::testing::Headless> h_;
    std::vector<std::string> lines_;
    std::size_t taken_ = 0;
};

SockBytes sock_hex(const std::string& h) {
    SockBytes out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

std::string sock_tools() { return (flash_net_test::source_dir() / "core/avm2/flash/tests/tools").string(); }

// Lines traced until one starts with `last` (real connections answer in
// their own time: the frames run until then, within half a minute).
std::vector<std::string> sock_run_until(SocketMovie& p, const std::string& last) {
    std::vector<std::string> out;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
        p.step();
        for (auto& l : p.take()) out.push_back(std::move(l));
        if (!out.empty() && out.back().rfind(last, 0) == 0) break;
        std::this_thread::yield();
    }
    return out;
}

// What the program writes in one byte order, as Python's struct and codecs
// give it; the object by AMF3 (from the format) or by the AMF0 writer.
std::string sock_expected_round(const char* order, const char* object) {
    return std::string("struct.pack('") + order + "?bhiIfd', True, -2, -3, -4, 0xFFFFFFFB, 1.5, -0.1) + struct.pack('" +
           order + "H', 6) + 'h\\u00e9llo'.encode() + '\\u20ac!'.encode() + '\\u00e9'.encode('cp1252') + " +
           "'\\u00e9'.encode() + '\\u4e2d'.encode('shift_jis') + b'cde' + " + object;
}

TEST(As3Socket, ReadAndWriteFamilyAgainstAPythonEchoServer) {
    testlib::TempFolder dir("as3-echo");
    const auto record = dir.path / "received";
    const std::string server = "python3 " + sock_tools() + "/socket_server.py echo " + record.string();
    FILE* srv = popen(server.c_str(), "r");
    ASSERT_TRUE(srv);
    char port[32] = {};
    ASSERT_TRUE(fgets(port, sizeof port, srv));
    std::vector<std::string> lines;
    {
        SocketMovie p("echo", true, {}, {{"port", std::string(port, strcspn(port, "\n"))}});
        ASSERT_TRUE(p.ok());
        lines = sock_run_until(p, "closed");
    }
    pclose(srv);
    const std::string values = "-2|-3|-4|4294967291|1.5|-0.1|h\u00e9llo|\u20ac!|\u00e9|\u00e9|\u4e2d|cde|k=7";
    EXPECT_EQ(lines, (std::vector<std::string>{"connected true", "echo event connect", "big true|" + values,
                                               "little true|" + values, "tail end 0", "closed false"}));
    // The bytes the server received, against Python's encodings of the same values.
    const std::string py = "python3 -c \"import sys, struct; sys.path.insert(0, '" +
                           (flash_net_test::source_dir() / "core/net/tests/tools").string() +
                           "'); import amf0; sys.stdout.write((" +
                           sock_expected_round(">", "bytes.fromhex('0a0b01036b040701')") + " + " +
                           sock_expected_round("<", "amf0.write_value({'k': 7.0})") + " + b'end').hex())\"";
    const SockBytes want = sock_hex(flash_net_test::shell(py));
    std::ifstream f(record, std::ios::binary);
    const SockBytes got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(want.size(), 115u);
    EXPECT_EQ(got, want);
}

TEST(As3Socket, EdgeCasesAgainstAPeerTheTestPlays) {
    pennon::testing::LogLines log(std::vector<std::string>{"pennon_core::stub"});
    SocketMovie p("edges", false);
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(
        p.take(),
        (std::vector<std::string>{
            "timeout 20000", "timeout 100 250", "endian bigEndian", "objectEncoding 3", "endian null threw 2008",
            "endian other threw 2008", "objectEncoding 1 threw 2008", "readInt unconnected threw 2002",
            "writeInt unconnected threw 2002", "writeBytes null unconnected threw 2002", "flush unconnected threw 2002",
            "close unconnected threw 2002", "bytesAvailable 0", "bytesPending 0", "port 65536 threw 2003",
            "port -1 threw 2003", "connect false", "readByte connecting threw 2002", "port 0 ok"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Encountered stub: AVM2 flash.net.Socket.bytesPending getter"}));
    ASSERT_EQ(p.peers().size(), 3u);
    EXPECT_EQ(p.peers()[0].host, "example.test");
    EXPECT_EQ(p.peers()[0].port, 843);
    EXPECT_EQ(p.peers()[0].timeout, std::chrono::milliseconds(20000));
    EXPECT_EQ(p.peers()[1].host, "zero.test");
    EXPECT_EQ(p.peers()[1].port, 0);
    EXPECT_EQ(p.peers()[2].host, "bad.test");

    const auto key = p.peers()[0].key;
    p.push(0, SocketOpened{key, ConnectOutcome::Connected});
    p.push(2, SocketOpened{p.peers()[2].key, ConnectOutcome::Failed});
    p.step();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"s event connect", "connected true", "writeUTF long threw 2006",
                                                  "writeBytes past end threw 2030", "writeBytes null threw 2007",
                                                  "bad event ioError"}));
    // writeInt in big-endian order, an empty second flush, "utf-16" written as
    // UTF-8, writeUTF's prefix, a little-endian short; failed writes add nothing.
    EXPECT_EQ(p.sent(0), (std::vector<SockBytes>{{1, 2, 3, 4},
                                                 {},
                                                 sock_hex("c3a90003"
                                                          "68c3a9"
                                                          "0201"),
                                                 {}}));

    const std::vector<std::pair<SockBytes, std::vector<std::string>>> stages = {
        {sock_hex("010203"),
         {"socketData 1 3 0 available 3", "readInt threw 2030", "available 3", "readShort 258", "available 1"}},
        {sock_hex("41004200"),
         {"socketData 2 4 0 available 5", "readUnsignedByte 3", "readMultiByte utf-16 1:65533", "available 0"}},
        {sock_hex("00056162"),
         {"socketData 3 4 0 available 4", "readUTF short threw 2030", "available 2", "readUTFBytes ab"}},
        {sock_hex("efbbbf616200636465"),
         {"socketData 4 9 0 available 9", "readUTFBytes mark ab", "available 1", "readByte 101", "readUTFBytes 0 []"}},
        {sock_hex("0102fffe3ff8000000000000"),
         {"socketData 5 12 0 available 12", "readUnsignedShort little 513", "readShort little -257", "readDouble 1.5"}},
        {sock_hex("0605686907"), {"socketData 6 5 0 available 5", "readObject hi", "available 1", "readByte 7"}},
        {sock_hex("30313233343536373839"),
         {"socketData 7 10 0 available 10", "readBytes too many threw 2030", "readBytes null threw 2007",
          "readBytes 4 at 2 6 1 xy0123", "readBytes rest 6 456789", "available 0"}},
        {sock_hex("616263646566"),
         {"socketData 8 6 0 available 6", "close false 0", "close again threw 2002", "readByte closed threw 2002"}},
    };
    for (const auto& [bytes, want] : stages) {
        p.push(0, SocketReceived{key, bytes});
        p.step();
        EXPECT_EQ(p.take(), want);
    }
    // A local close ends the connection without a close event.
    EXPECT_FALSE(p.peers()[0].outgoing.recv());
    ASSERT_EQ(p.peers().size(), 4u);
    EXPECT_EQ(p.peers()[3].port, 844);
    // A connect over a live connection drops it silently with its bytes.
    p.push(3, SocketOpened{p.peers()[3].key, ConnectOutcome::Connected});
    p.push(3, SocketReceived{p.peers()[3].key, sock_hex("01")});
    p.step();
    EXPECT_EQ(p.take(),
              (std::vector<std::string>{"s event connect", "socketData 9 1 0 available 1", "after reconnect false 0"}));
    EXPECT_FALSE(p.peers()[3].outgoing.recv());
    ASSERT_EQ(p.peers().size(), 5u);
    // The peer's close: the close event.
    p.push(4, SocketOpened{p.peers()[4].key, ConnectOutcome::Connected});
    p.push(4, SocketClosed{p.peers()[4].key});
    p.step();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"s event connect", "s event close"}));
}

// A SecureSocket asks for TLS, which the player has not: its connect reaches
// no peer (the navigator is never asked, no byte is sent) and fails with the
// socket's ioError at the next delivery; a plain socket beside it connects.
TEST(As3Socket, ASecureSocketNeverGetsAPlainConnection) {
    pennon::testing::LogLines log("avm2");
    SocketMovie p("secure", false);
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"isSupported false", "connected false", "flush threw 2002",
                                                  "secure event ioError", "secure error 2031 false"}));
    ASSERT_EQ(p.peers().size(), 1u);
    EXPECT_EQ(p.peers()[0].host, "plain.test");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "SecureSocket.connect to tls.test:443: TLS is not supported, no connection is made"}));
    p.step();
    EXPECT_TRUE(p.take().empty());
}

bool sock_refuse_past_one_mib(std::uint64_t bytes) { return bytes <= (std::uint64_t{1} << 20); }

TEST(As3Socket, ARefusedReceiveBufferEndsWithASocketError) {
    pennon::testing::LogLines log("pennon_core::socket");
    SocketMovie p("mend", false);
    ASSERT_TRUE(p.ok());
    p.step();
    ASSERT_EQ(p.peers().size(), 1u);
    p.headless().player().mutate_with_update_context(
        [](pennon_core::UpdateContext& ctx) { ctx.root.sockets.set_admission(&sock_refuse_past_one_mib); });
    const auto key = p.peers()[0].key;
    p.push(0, SocketOpened{key, ConnectOutcome::Connected});
    p.push(0, SocketReceived{key, SockBytes(700 << 10, 1)});
    p.push(0, SocketReceived{key, SockBytes(700 << 10, 2)});
    p.step();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"s event connect", "socketData 716800 716800", "s event ioError",
                                                  "after error false 0"}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Closing socket: its read buffer may not grow past 716800 bytes"}));
    // The connection is told to end.
    EXPECT_FALSE(p.peers()[0].outgoing.recv());
}

TEST(As3XmlSocket, MessagesAreFramedByZeroBytes) {
    SocketMovie p("xml", false);
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"domain pennon.test", "timeout 20000"}));
    ASSERT_EQ(p.peers().size(), 1u);
    const auto key = p.peers()[0].key;
    p.push(0, SocketOpened{key, ConnectOutcome::Connected});
    p.step();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"x event connect", "connected true"}));
    EXPECT_EQ(p.sent(0), (std::vector<SockBytes>{sock_hex("3c612f3e00"), sock_hex("313200")}));
    p.push(0, SocketReceived{key, sock_hex("6f6e6500"
                                           "7477")});
    p.step();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"data [one] data"}));
    // A message split over deliveries, an empty one, and a close from a listener.
    p.push(0, SocketReceived{key, sock_hex("6fc3a90000"
                                           "62796500"
                                           "72657374")});
    p.step();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"data [two\u00e9] data", "data [] data", "data [bye] data"}));
    EXPECT_FALSE(p.peers()[0].outgoing.recv());
}

// The process's resident set now and at its peak since the last reset, in bytes.
[[maybe_unused]] std::pair<std::uint64_t, std::uint64_t> resident() {
    std::ifstream in("/proc/self/status");
    std::string line;
    std::uint64_t now = 0, peak = 0;
    while (std::getline(in, line)) {
        if (line.starts_with("VmRSS:")) now = std::stoull(line.substr(6)) * 1024;
        if (line.starts_with("VmHWM:")) peak = std::stoull(line.substr(6)) * 1024;
    }
    return {now, peak};
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// What the test bounds, in bytes: the resident set's peak since reset_peak,
// from `start` (the resident set then). Under the address sanitizer the
// resident set also holds the freed blocks in quarantine and the red zones:
// there it is the heap's live blocks now, from those at `start`.
struct Held {
#if defined(__SANITIZE_ADDRESS__)
    std::uint64_t start = __sanitizer_get_current_allocated_bytes();
    std::uint64_t grown() const {
        const std::uint64_t now = __sanitizer_get_current_allocated_bytes();
        return now > start ? now - start : 0;
    }
#else
    std::uint64_t start = resident().first;
    std::uint64_t grown() const {
        const std::uint64_t peak = resident().second;
        return peak > start ? peak - start : 0;
    }
#endif
};

// A flood without zero bytes: what arrives is kept once (the resident set
// grows by at most twice the bytes kept), until the unfinished message passes
// 16 MiB and the socket ends with its close event.
TEST(As3XmlSocket, AFloodWithoutZeroBytesIsKeptOnceUntil16MiBThenCloses) {
    SocketMovie p("xml", false);
    ASSERT_TRUE(p.ok());
    p.step();
    p.take();
    const auto key = p.peers()[0].key;
    p.push(0, SocketOpened{key, ConnectOutcome::Connected});
    p.step();
    p.take();
    (void)p.sent(0);
    constexpr std::size_t chunk = 64 * 1024, mib = 1024 * 1024, limit = 16 * mib;
    const SockBytes flood(chunk, 'x');
    reset_peak();
    const Held held;
    const auto start = std::chrono::steady_clock::now();
    std::size_t kept = 0;
    for (std::size_t checkpoint : {1 * mib, 4 * mib, 8 * mib, limit}) {
        while (kept < checkpoint) {
            for (int i = 0; i < 16; ++i) p.push(0, SocketReceived{key, flood});
            kept += 16 * chunk;
            p.step();
        }
        const std::uint64_t grown = held.grown();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%zu MiB kept: %.1f MiB more held than at the start, %.2f s\n", kept / mib,
                    double(grown) / double(mib), seconds);
        // Twice what is kept, with a floor for the first chunks' fixed costs
        // (the heap's first pages, the event queue).
        EXPECT_LE(grown, std::max<std::uint64_t>(2 * kept, 4 * mib)) << kept / mib << " MiB kept";
        EXPECT_EQ(p.take(), std::vector<std::string>{}) << "nothing delivered at " << kept / mib << " MiB";
    }
    // One byte past the limit ends the socket; its zero byte comes too late.
    p.push(0, SocketReceived{key, SockBytes{'x'}});
    p.push(0, SocketReceived{key, SockBytes{0}});
    p.step();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"x event close"}));
    EXPECT_FALSE(p.peers()[0].outgoing.recv()) << "the connection is told to end";
}

// The domain: a web URL's host as the parser writes it, and the local
// machine's name for a file URL or a URL without a host.
TEST(As3XmlSocket, DomainOfAMovieUrl) {
    pennon::testing::LogLines log("pennon_core::avm2::globals::flash::net::xml_socket");
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"http://PENNON.Test/Sockets.swf", "pennon.test"},
        {"https://[0:0::1]:8080/a.swf", "[::1]"},
        {"http://10.0.0.1/a.swf", "10.0.0.1"},
        {"file:///tmp/Sockets.swf", "localhost"},
        {"file://server/share/a.swf", "localhost"},
        {"data:text/plain,x", "localhost"},
        {"not a url", std::nullopt},
    };
    for (const auto& [url, want] : cases) EXPECT_EQ(pennon_avm2_flash::xml_socket_domain_of(url), want) << url;
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"XMLSocket::connect: Unable to parse movie URL"}));
}

// A movie opened from its file: the local name, and no network to connect to.
TEST(As3XmlSocket, AMovieFromAFileIsOnTheLocalMachine) {
    std::vector<std::string> lines;
    pennon_loading::testing::HeadlessOptions o;
    o.movie = flash_test::program("Sockets");
    o.parameters = {{"role", "xml"}};
    o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
    o.trace = [&](std::string_view line) { lines.emplace_back(line); };
    auto h = pennon_loading::testing::Headless::open(o);
    ASSERT_TRUE(h) << h.error();
    (*h)->step();
    (*h)->step();
    EXPECT_EQ(lines, (std::vector<std::string>{"domain localhost", "timeout 20000", "x event ioError"}));
}

TEST(As3Socket, AllowNetworkingNoneRefusesBeforeAnythingStarts) {
    SocketMovie p("unnetworked", false, [](pennon_loading::testing::HeadlessOptions& o) {
        o.configure = [](pennon_core::PlayerBuilder& b) { b.settings().networking_access = 2; };
    });
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(), (std::vector<std::string>{"Socket.connect threw 2146", "port first threw 2003",
                                                  "XMLSocket.connect threw 2146"}));
    EXPECT_TRUE(p.peers().empty());
}

}  // namespace

}  // namespace sockets_test

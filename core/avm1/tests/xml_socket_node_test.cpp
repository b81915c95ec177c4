// XMLSocket over real TCP connections to the node server beside this file
// (xml_socket_server.js): messages in one chunk and cut across chunks, onXML,
// onConnect true and false, onClose on a close from the server, the bytes of
// `send` as the server received them, and a server flooding 1 GiB without a
// zero byte under a 256 MiB memory ceiling.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm2/flash/tests/socket_navigator.hpp"
#include "core/loading/tests/headless.hpp"
#include "memory/memory_ceiling.hpp"
#include "testlib/files/temp_folder.hpp"

namespace xml_socket_node_test {

namespace {

// The node server, started for one test; it ends by itself after its one
// connection, or at the end of the test by its pid.
class NodeSocketServer {
public:
    explicit NodeSocketServer(const std::filesystem::path& record) {
        const std::string cmd =
            "exec node " + (avm1_twin::tests_dir() / "xml_socket_server.js").string() + " " + record.string();
        out_ = popen(cmd.c_str(), "r");
        if (!out_) return;
        char line[64] = {};
        if (!fgets(line, sizeof line, out_)) return;
        std::istringstream(line) >> pid_ >> port >> closed_port;
    }
    ~NodeSocketServer() {
        // Not yet waited for: the pid is still the server's, even once it ended.
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        if (out_) pclose(out_);
    }
    bool ok() const { return pid_ > 0 && port > 0 && closed_port > 0; }

    int port = 0, closed_port = 0;

private:
    FILE* out_ = nullptr;
    int pid_ = 0;
};

// A movie of one frame script in the twins' JavaScript subset, in a headless
// player whose navigator opens real TCP connections.
class NodeSocketPlayer {
public:
    explicit NodeSocketPlayer(const std::string& js) : dir_("avm1-xmlsock") {
        const std::string text = avm1_twin::compile(js);
        auto movie = avm1asm::assemble_movie(".version 8\n" + text);
        EXPECT_TRUE(movie) << (movie ? "" : movie.error().to_string()) << "\n" << text;
        if (!movie) return;
        std::ofstream(dir_.path / "movie.swf", std::ios::binary)
            .write(reinterpret_cast<const char*>(movie->data()), static_cast<std::streamsize>(movie->size()));
        pennon_loading::testing::HeadlessOptions o;
        o.url = "http://pennon.test/movie.swf";
        o.navigator = [this] {
            auto n = std::make_unique<flash_net_test::SocketNavigator>(dir_.path, true);
            nav_ = n.get();
            return n;
        };
        o.avm1 = [] { return std::make_unique<pennon_core::avm1::PlayerAvm1Side>(); };
        o.trace = [this](std::string_view line) { lines_.emplace_back(line); };
        auto opened = pennon_loading::testing::Headless::open(o);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (opened) h_ = std::move(*opened);
    }

    bool ok() const { return h_ != nullptr; }
    flash_net_test::SocketNavigator& navigator() { return *nav_; }

    // Frames until a line equal to `last` is traced (the connections answer
    // in their own time), within a minute; every line traced so far.
    std::vector<std::string> run_until(const std::string& last) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < give_up) {
            nav_->inner.run();
            h_->step();
            if (!lines_.empty() && lines_.back() == last) break;
            std::this_thread::yield();
        }
        return lines_;
    }

private:
    testlib::TempFolder dir_;
    flash_net_test::SocketNavigator* nav_ = nullptr;
    std::unique_ptr<pennon_loading::testing::Headless> h_;
    std::vector<std::string> lines_;
};

std::string xmlsock_read_file(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The process's peak resident size in KiB, and its reset to the present one.
long xmlsock_peak_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
void xmlsock_reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

TEST(Avm1XmlSocketNode, MessagesEventsAndTheBytesOfSend) {
    testlib::TempFolder dir("avm1-xmlsock-server");
    const auto record = dir.path / "received";
    NodeSocketServer server(record);
    ASSERT_TRUE(server.ok());
    // The refused connection first, then the served one.
    NodeSocketPlayer p(
        "var s = new XMLSocket();"
        "s.onConnect = function (ok) { trace('connect ' + ok); s.send('split'); };"
        "s.onData = function (m) {"
        "  trace('data [' + m + ']'); XMLSocket.prototype.onData.call(this, m);"
        "  if (m == '<b>x</b>') s.send('more');"
        "  if (m == '<c>split</c>') {"
        "    s.send('h\u00e9llo <&> \u4e2d'); s.send(new XML('<r a=\"1\"><q/>t</r>')); s.send(7); s.send('bye');"
        "  }"
        "};"
        "s.onXML = function (d) { trace('xml ' + d.status + ' ' + d.firstChild.nodeName); };"
        "s.onClose = function () { trace('closed'); };"
        "var f = new XMLSocket();"
        "f.onConnect = function (ok) { trace('refused ' + ok); s.connect('127.0.0.1', " +
        std::to_string(server.port) +
        "); };"
        "f.onClose = function () { trace('refused closed'); };"
        "trace(f.connect('127.0.0.1', " +
        std::to_string(server.closed_port) + "));");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.run_until("closed"),
              (std::vector<std::string>{"true", "refused false", "connect true", "data [<a/>]", "xml 0 a",
                                        "data [<b>x</b>]", "xml 0 b", "data [<c>split</c>]", "xml 0 c", "closed"}));
    // The cut message came in more than one read.
    EXPECT_GE(p.navigator().chunk_sizes().size(), 2u);
    // Each send is the value's text in UTF-8 and a zero byte.
    static const char want[] =
        "split\0more\0h\u00e9llo <&> \u4e2d\0<r a=\"1\"><q />t</r>\0"
        "7\0bye";
    EXPECT_EQ(xmlsock_read_file(record), std::string(want, sizeof want));
}

class XmlSockCeiling {
public:
    explicit XmlSockCeiling(std::uint64_t bytes) : before_(pennon_memory::memory_ceiling::limit()) {
        pennon_memory::memory_ceiling::set_limit(bytes);
    }
    ~XmlSockCeiling() { pennon_memory::memory_ceiling::set_limit(before_); }

private:
    std::uint64_t before_;
};

TEST(Avm1XmlSocketNode, AGibibyteWithoutAZeroByteEndsInOnClose) {
    testlib::TempFolder dir("avm1-xmlsock-flood");
    NodeSocketServer server(dir.path / "received");
    ASSERT_TRUE(server.ok());
    const XmlSockCeiling ceiling(std::uint64_t{256} << 20);
    NodeSocketPlayer p(
        "var s = new XMLSocket();"
        "s.onConnect = function (ok) { trace('connect ' + ok); s.send('flood'); };"
        "s.onData = function (m) { trace('data ' + m.length); };"
        "s.onClose = function () { trace('closed'); };"
        "s.connect('127.0.0.1', " +
        std::to_string(server.port) + ");");
    ASSERT_TRUE(p.ok());
    xmlsock_reset_peak();
    const long before = xmlsock_peak_kib();
    EXPECT_EQ(p.run_until("closed"), (std::vector<std::string>{"connect true", "closed"}));
    const long grown_kib = xmlsock_peak_kib() - before;
    std::uint64_t delivered = 0;
    for (const auto n : p.navigator().chunk_sizes()) delivered += n;
    // Cut at the message limit plus what the flow held: far below the gibibyte,
    // and the process's peak below the ceiling.
    EXPECT_LT(delivered, std::uint64_t{64} << 20);
    EXPECT_LT(grown_kib, 256L << 10) << "peak resident size grew " << grown_kib << " KiB";
    std::printf("flood: %llu bytes delivered, peak resident size grew %ld KiB\n",
                static_cast<unsigned long long>(delivered), grown_kib);
}

}  // namespace

}  // namespace xml_socket_node_test

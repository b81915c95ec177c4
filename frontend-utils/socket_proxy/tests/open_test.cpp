// Opening a proxy's web socket against the test proxy: each failing step's
// text, and the opening request as the proxy saw it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "frontend-utils/navigator/tcp/tests/loopback.hpp"
#include "frontend-utils/socket_proxy/tests/proxy_server.hpp"
#include "frontend-utils/socket_proxy/web_socket.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_socket_proxy::open_test {
namespace {

using pennon_navigator::tcp::testing::on_socket_thread;

// The attempt's failure text, or "open" after a successful handshake (the
// web socket is closed on its own thread).
std::string attempt(const std::string& url) {
    // Runs the coroutine on a socket thread and blocks here for its result. The URL must parse, as
    // the result is dereferenced unchecked.
    return on_socket_thread<std::string>([url]() -> Task<std::string> {
               const auto address = *pennon_url::Url::parse(url);
               const auto abort = std::make_shared<Abort>();
               auto opened = co_await open(address, abort);
               if (!opened) co_return fmt::format("{}", opened.error());
               // EXPECT and not ASSERT: the latter expands to a plain return, which a coroutine
               // can't contain.
               EXPECT_GE(opened->probe.fd, 0);
               co_await opened->socket->close();
               co_return "open";
           })
        .get();
}

class OpenProxy : public ::testing::Test {
protected:
    // One proxy process serves all tests of the suite. Its certificate authority is registered
    // before the first attempt, because the wss attempts that should succeed depend on it.
    static void SetUpTestSuite() {
        proxy = new testing::ProxyServer();
        set_extra_ca_file(proxy->ca_file());
    }
    static void TearDownTestSuite() {
        delete proxy;
        proxy = nullptr;
    }
    static testing::ProxyServer* proxy;
};
testing::ProxyServer* OpenProxy::proxy = nullptr;

TEST_F(OpenProxy, FailingStepsAndTheirTexts) {
    EXPECT_EQ(attempt("https://localhost/1/"), "https:// isn't a WebSocket address");
    std::uint16_t closed_port;
    {
        // Borrows a port number and gives it up at the end of the block, so that nobody listens
        // there when the attempt connects.
        pennon_navigator::tcp::testing::Listener gone;
        closed_port = gone.port();
    }
    EXPECT_EQ(attempt("ws://127.0.0.1:" + std::to_string(closed_port) + "/"),
              "couldn't connect: Connection refused (os error 111)");
    // rfind with position 0 is a prefix test. Only the failing step is fixed; the detail after it
    // is left open.
    EXPECT_EQ(attempt(proxy->wrong_name("/x/")).rfind("TLS failed: ", 0), 0u);
    EXPECT_EQ(attempt(proxy->wss("/404/")), "it answered 404 Not Found instead of a WebSocket");
    const auto hung = attempt(proxy->hangup());
    EXPECT_EQ(hung.rfind("the WebSocket handshake failed: ", 0), 0u) << hung;
}

TEST_F(OpenProxy, OpensOverTlsWithTheRequestOfTheAddress) {
    EXPECT_EQ(attempt(proxy->wss("/5588/?q=1")), "open");
    // The same request twice, to compare the keys of two handshakes below.
    EXPECT_EQ(attempt(proxy->wss("/5588/?q=1")), "open");
    EXPECT_EQ(attempt(proxy->ws("/plain/")), "open");
    std::vector<std::string> seen;
    // The proxy's output comes in through a reader thread, so the lines may lag behind the
    // finished handshakes. The space that ends the prefix keeps longer paths out.
    ASSERT_TRUE(
        pennon_testlib::eventually([&] { return (seen = proxy->lines_starting("REQ /5588/?q=1 ")).size() == 2; }));
    // Cuts a value out of the logged header pairs: from ["Upgrade", "websocket"] it takes
    // websocket. It gives an empty string when the name is absent, and the name's case must match.
    auto header = [](const std::string& line, const std::string& name) {
        const std::string key = "[\"" + name + "\", \"";
        const auto at = line.find(key);
        if (at == std::string::npos) return std::string();
        const auto from = at + key.size();
        return line.substr(from, line.find('"', from) - from);
    };
    EXPECT_EQ(header(seen[0], "Host"), "localhost:" + seen[0].substr(0, 0) + header(seen[0], "Host").substr(10));
    // Just the prefix is compared, since the port is whatever the proxy process reported.
    EXPECT_EQ(header(seen[0], "Host").rfind("localhost:", 0), 0u);
    EXPECT_EQ(header(seen[0], "Upgrade"), "websocket");
    EXPECT_EQ(header(seen[0], "Sec-WebSocket-Version"), "13");
    EXPECT_EQ(header(seen[0], "User-Agent"), "Pennon/0.7.1 (https://fraymark.games/pennon)");
    const std::string key0 = header(seen[0], "Sec-WebSocket-Key"), key1 = header(seen[1], "Sec-WebSocket-Key");
    // The key is 16 random bytes in base64: 16 bytes take 24 characters with the padding. It must
    // be new for each handshake, so the two differ.
    EXPECT_EQ(key0.size(), 24u);
    EXPECT_NE(key0, key1);
    // Searched in the whole line, so the header may not appear at all, not even empty.
    EXPECT_EQ(seen[0].find("Origin"), std::string::npos);
    EXPECT_EQ(seen[0].find("Sec-WebSocket-Protocol"), std::string::npos);
}

}  // namespace
}  // namespace pennon_socket_proxy::open_test

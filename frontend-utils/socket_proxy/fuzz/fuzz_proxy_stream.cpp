// A hostile proxy: after a proper handshake it sends whatever the input
// holds (frames, closes, garbage) and ends. The carrying must end cleanly,
// with every data message handed on and at most one Close.
#include <utility>  // before Asio's awaitable

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/websocket/detail/hybi13.hpp>

#include <cstdio>
#include <cstdlib>
#include <future>

#include "base/channel.hpp"
#include "frontend-utils/socket_proxy/beast_socket.hpp"
#include "frontend-utils/socket_proxy/byte_stream_of.hpp"
#include "frontend-utils/socket_proxy/carry.hpp"

namespace {

using namespace pennon_socket_proxy;
namespace asio = boost::asio;
namespace test = boost::beast::test;

using FedStream = ByteStreamOf<test::stream>;

// The proxy's side of the handshake, by hand: the client's request read
// whole, and its key answered.
Task<void> accept_handshake(test::stream& server) {
    std::string request;
    boost::system::error_code ec;
    co_await asio::async_read_until(server, asio::dynamic_buffer(request), "\r\n\r\n",
                                    asio::redirect_error(asio::use_awaitable, ec));
    const std::string_view field = "Sec-WebSocket-Key: ";
    const auto at = request.find(field);
    if (ec || at == std::string::npos) {
        std::fprintf(stderr, "no handshake request: %s\n", ec.message().c_str());
        std::abort();
    }
    const auto from = at + field.size();
    const std::string key = request.substr(from, request.find("\r\n", from) - from);
    boost::beast::websocket::detail::sec_ws_accept_type accept;
    boost::beast::websocket::detail::make_sec_ws_accept(accept, key);
    const std::string answer =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        std::string(accept.data(), accept.size()) + "\r\n\r\n";
    co_await asio::async_write(server, asio::buffer(answer), asio::redirect_error(asio::use_awaitable, ec));
}

Task<void> carry_fed(std::vector<std::uint8_t> input,
                     std::shared_ptr<pennon::ChannelReceiver<std::vector<std::uint8_t>>> out,
                     pennon_core::SocketActionSender actions) {
    auto ex = co_await asio::this_coro::executor;
    auto context = pennon_navigator::tcp::socket_context();
    auto next = std::make_shared<FedStream>(*context);
    auto* fed = next.get();
    test::stream server(*context);
    fed->stream.connect(server);
    asio::co_spawn(ex, accept_handshake(server), asio::detached);
    auto ws = co_await handshake(std::move(next), "proxy.test", "/5588/");
    if (!ws) {
        std::fprintf(stderr, "handshake: %s\n", fmt::format("{}", ws.error()).c_str());
        std::abort();
    }
    fed->stream.append(boost::beast::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
    server.close();
    auto proxies =
        std::make_shared<SocketProxies>(std::vector<TableRow>{{"game.test", 5588, 5588, "wss://proxy.test"}});
    auto route = *proxies->lookup("game.test", 5588);
    auto inbox = pennon_navigator::tcp::BlockInbox::start(ex, std::move(*out));
    // Named: g++ 12 destroys some temporaries of a co_await expression twice.
    Opened opened{std::move(*ws), LineProbe{-1}};
    co_await carry(std::move(opened), pennon_core::SocketKey{1, 1}, inbox, std::move(actions), proxies, route,
                   "game.test:5588");
}

Task<void> carry_and_tell(std::vector<std::uint8_t> input,
                          std::shared_ptr<pennon::ChannelReceiver<std::vector<std::uint8_t>>> out,
                          pennon_core::SocketActionSender actions, std::shared_ptr<std::promise<void>> promise) {
    co_await carry_fed(std::move(input), std::move(out), std::move(actions));
    promise->set_value();
}

void run_fed(std::vector<std::uint8_t> input, std::shared_ptr<pennon::ChannelReceiver<std::vector<std::uint8_t>>> out,
             pennon_core::SocketActionSender actions, std::shared_ptr<std::promise<void>> promise) {
    pennon_navigator::tcp::spawn_socket_thread("fuzz-socket",
                                               [=] { return carry_and_tell(input, out, actions, promise); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [out_tx, out_rx] = pennon::channel<std::vector<std::uint8_t>>();
    auto [act_tx, act_rx] = pennon::channel<pennon_core::SocketAction>();
    // The movie says something first, so the writer runs too.
    out_tx.send(std::vector<std::uint8_t>{'h', 'i'});
    auto promise = std::make_shared<std::promise<void>>();
    auto finished = promise->get_future();
    auto rx = std::make_shared<pennon::ChannelReceiver<std::vector<std::uint8_t>>>(std::move(out_rx));
    pennon_core::SocketActionSender sender(std::move(act_tx));
    std::vector<std::uint8_t> input(data, data + size);
    run_fed(std::move(input), rx, sender, promise);
    finished.wait();
    int closes = 0;
    while (auto a = act_rx.try_recv()) {
        if (std::holds_alternative<pennon_core::SocketClosed>(*a)) ++closes;
        else if (closes > 0) std::abort();  // nothing after the Close
    }
    if (closes > 1) std::abort();
    return 0;
}

// A hostile proxy: after a proper handshake it sends whatever the input
// holds (frames, closes, garbage) and ends. The carrying must end cleanly,
// with every data message handed on and at most one Close.
#include <utility>  // before Asio's awaitable

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/beast/_experimental/test/stream.hpp>

#include <cstdio>
#include <cstdlib>
#include <future>

#include "base/channel.hpp"
#include "frontend-utils/socket_proxy/beast_socket.hpp"
#include "frontend-utils/socket_proxy/carry.hpp"

namespace {

using namespace pennon_socket_proxy;
using pennon_socket_proxy::beast_detail::BeastSocket;
namespace test = boost::beast::test;
namespace websocket = boost::beast::websocket;

using FedSocket = BeastSocket<test::stream>;

Task<void> carry_fed(std::vector<std::uint8_t> input,
                     std::shared_ptr<pennon::ChannelReceiver<std::vector<std::uint8_t>>> out,
                     pennon_core::SocketActionSender actions) {
    auto ex = co_await boost::asio::this_coro::executor;
    auto context = pennon_navigator::tcp::socket_context();
    auto ws = std::make_unique<FedSocket>(*context);
    websocket::stream<test::stream> server(*context);
    ws->stream().next_layer().connect(server.next_layer());
    ws->configure();
    boost::asio::co_spawn(
        ex,
        [&server]() -> Task<void> {
            boost::system::error_code ec;
            co_await server.async_accept(boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        },
        boost::asio::detached);
    boost::system::error_code ec;
    co_await ws->stream().async_handshake("proxy.test", "/5588/",
                                          boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    if (ec) {
        std::fprintf(stderr, "handshake: %s\n", ec.message().c_str());
        std::abort();
    }
    ws->stream().next_layer().append(
        boost::beast::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
    server.next_layer().close();
    auto proxies =
        std::make_shared<SocketProxies>(std::vector<TableRow>{{"game.test", 5588, 5588, "wss://proxy.test"}});
    auto route = *proxies->lookup("game.test", 5588);
    auto inbox = pennon_navigator::tcp::BlockInbox::start(ex, std::move(*out));
    // Named: g++ 12 destroys some temporaries of a co_await expression twice.
    Opened opened{std::move(ws), LineProbe{-1}};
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

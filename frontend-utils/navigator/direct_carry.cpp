#include "frontend-utils/navigator/direct_carry.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <sstream>

#include "base/log.hpp"
#include "frontend-utils/navigator/tcp/branches.hpp"
#include "frontend-utils/socket_end/texts.hpp"
#include "frontend-utils/socket_end/tick.hpp"

namespace pennon_navigator {
namespace {

using pennon_socket_end::End;
using tcp::asio::use_awaitable;

constexpr std::size_t direct_read_size = 4096;

End direct_error_end(const char* side, const boost::system::error_code& ec) {
    return End{End::Error{side, pennon_socket_end::error_words(tcp::IoError::of(ec).words())}};
}

}  // namespace

std::string direct_route_label(const tcp::Socket& socket) {
    boost::system::error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    if (ec) return "direct";
    std::ostringstream out;
    out << peer;
    return "direct " + out.str();
}

tcp::Task<void> carry_direct(tcp::Socket socket, pennon_core::SocketKey key, std::shared_ptr<tcp::BlockInbox> inbox,
                             pennon_core::SocketActionSender actions, std::string game) {
    const auto ex = co_await tcp::asio::this_coro::executor;
    pennon_core::SocketActionSender writer_actions = actions;
    const std::string route = direct_route_label(socket);
    const int fd = socket.native_handle();
    auto life = std::make_shared<pennon_socket_end::Life>();

    tcp::Branches<End> branches(ex);
    tcp::Signal tick_wake(ex);
    bool tick_stop = false;

    branches.add([&]() -> tcp::Task<std::optional<End>> {
        std::vector<std::uint8_t> buffer(direct_read_size);
        for (;;) {
            std::fill(buffer.begin(), buffer.end(), 0);
            boost::system::error_code ec;
            const std::size_t n = co_await socket.async_read_some(tcp::asio::buffer(buffer),
                                                                  tcp::asio::redirect_error(use_awaitable, ec));
            if (branches.stopping()) co_return std::nullopt;
            if (!ec && n > 0) {
                life->received(n);
                if (!tcp::send_action(actions,
                                      pennon_core::SocketReceived{
                                          key, std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n)})) {
                    if (!branches.finish_first()) co_return std::nullopt;
                    co_return End{End::PlayerGone{}};
                }
                continue;
            }
            if (ec == tcp::asio::error::eof || (!ec && n == 0)) {
                if (!branches.finish_first()) co_return std::nullopt;
                (void)tcp::send_action(actions, pennon_core::SocketClosed{key});
                co_return End{End::FarEndEnded{}};
            }
            if (tcp::IoError::of(ec).timed_out()) continue;
            if (!branches.finish_first()) co_return std::nullopt;
            (void)tcp::send_action(actions, pennon_core::SocketClosed{key});
            co_return direct_error_end("read", ec);
        }
    });
    branches.add([&]() -> tcp::Task<std::optional<End>> {
        std::vector<std::uint8_t> pending;
        for (;;) {
            while (auto block = inbox->try_take()) pending.insert(pending.end(), block->begin(), block->end());
            const bool closed = inbox->closed();
            if (!pending.empty()) {
                boost::system::error_code ec;
                const std::size_t n = co_await socket.async_write_some(tcp::asio::buffer(pending),
                                                                       tcp::asio::redirect_error(use_awaitable, ec));
                if (branches.stopping()) co_return std::nullopt;
                if (!ec) {
                    life->sent(n);
                    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
                    continue;
                }
                if (tcp::IoError::of(ec).timed_out()) continue;
                if (!branches.finish_first()) co_return std::nullopt;
                (void)tcp::send_action(writer_actions, pennon_core::SocketClosed{key});
                co_return direct_error_end("write", ec);
            }
            if (closed) {
                if (!branches.finish_first()) co_return std::nullopt;
                co_return End{End::GameClosed{}};
            }
            co_await inbox->wait(std::nullopt);
            if (branches.stopping()) co_return std::nullopt;
        }
    });
    branches.add([&]() -> tcp::Task<std::optional<End>> {
        co_await pennon_socket_end::tick(pennon_socket_end::socket_period, life, game, route, fd, false, tick_wake,
                                         tick_stop);
        co_return std::nullopt;
    });
    branches.on_stop([&] {
        tick_stop = true;
        tick_wake.notify();
        inbox->interrupt();
        boost::system::error_code ignored;
        socket.cancel(ignored);
    });

    const End end = co_await branches.run();
    life->ended(game, route, end, false);
    boost::system::error_code ec;
    socket.shutdown(tcp::Socket::shutdown_send, ec);
    if (ec)
        PENNON_WARN("pennon_frontend_utils::backends::navigator",
                    "Shutting down the write half of the TCP stream to {} failed: {}", game, ec.message());
    socket.close(ec);
}

}  // namespace pennon_navigator

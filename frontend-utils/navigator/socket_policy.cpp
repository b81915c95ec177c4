/*
 * Fetches a policy string over a short-lived TCP connection on a thread of its own and hands the
 * outcome back through a oneshot channel. After connecting, two branches race: one writes the
 * request and reads the answer, the other waits for the deadline. Whichever claims the finish
 * first supplies the result, and the socket is closed once both have ended.
 */
#include "frontend-utils/navigator/socket_policy.hpp"

#include <fmt/format.h>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/oneshot.hpp"
#include "frontend-utils/navigator/tcp/branches.hpp"
#include "frontend-utils/navigator/tcp/connect.hpp"

namespace pennon_navigator {
namespace {

using pennon_core::LoadError;
using Answer = std::expected<std::string, LoadError>;

LoadError io(std::string text) { return LoadError(LoadError::Kind::IoError, std::move(text)); }

tcp::Task<Answer> ask(std::string host, std::uint16_t port, std::chrono::milliseconds timeout) {
    // One deadline covers connecting, sending and reading, so a slow connect leaves less time for
    // the answer.
    const auto deadline = pennon_platform::now() + timeout;
    auto connected = co_await tcp::connect_tcp(host, port, deadline);
    if (!connected) {
        // The timed-out error carries an empty text, so it gets wording of its own here.
        if (connected.error().timed_out()) co_return std::unexpected(io("no connection in time"));
        co_return std::unexpected(io(connected.error().text));
    }
    tcp::Socket socket = std::move(*connected);
    const auto ex = co_await tcp::asio::this_coro::executor;
    tcp::Branches<Answer> branches(ex);
    branches.add([&]() -> tcp::Task<std::optional<Answer>> {
        static constexpr char kRequest[] = "<policy-file-request/>";
        boost::system::error_code ec;
        // The request and its zero byte.
        co_await tcp::asio::async_write(socket, tcp::asio::buffer(kRequest, sizeof kRequest),
                                        tcp::asio::redirect_error(tcp::asio::use_awaitable, ec));
        // Checked before ec, because stopping cancels the socket and that cancellation must not be
        // reported as a failure of the request.
        if (branches.stopping()) co_return std::nullopt;
        if (ec) {
            if (!branches.finish_first()) co_return std::nullopt;
            co_return Answer(std::unexpected(io(ec.message())));
        }
        std::string answer;
        std::vector<char> buffer(4096);
        for (;;) {
            const std::size_t n = co_await socket.async_read_some(
                tcp::asio::buffer(buffer), tcp::asio::redirect_error(tcp::asio::use_awaitable, ec));
            if (branches.stopping()) co_return std::nullopt;
            // Only the n bytes just read are searched, since the rest of the buffer may be left
            // from an earlier read. A read of "abc", a zero byte and "xy" appends "abc" and drops
            // what follows.
            const auto end = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n), '\0');
            answer.append(buffer.begin(), end);
            const bool whole = end != buffer.begin() + static_cast<std::ptrdiff_t>(n) || ec == tcp::asio::error::eof ||
                               (!ec && n == 0);
            // The size test below comes before the others, so an overlong answer is refused even
            // when its zero byte arrived: 65536 bytes pass, 65537 do not.
            if (whole || ec || answer.size() > kMaxSocketPolicyBytes) {
                if (!branches.finish_first()) co_return std::nullopt;
                if (answer.size() > kMaxSocketPolicyBytes)
                    co_return Answer(std::unexpected(io("the answer has no end")));
                if (!whole) co_return Answer(std::unexpected(io(ec.message())));
                co_return Answer(std::move(answer));
            }
        }
    });
    tcp::Signal stop(ex);
    branches.add([&]() -> tcp::Task<std::optional<Answer>> {
        while (!branches.stopping() && !tcp::reached(deadline)) co_await tcp::wait_on(stop, deadline);
        if (branches.stopping() || !branches.finish_first()) co_return std::nullopt;
        co_return Answer(std::unexpected(io("no answer in time")));
    });
    // Cancelling wakes a pending write or read, and the notify wakes the deadline branch; run()
    // waits for both, and they hold references to locals of this coroutine.
    branches.on_stop([&] {
        boost::system::error_code ignored;
        socket.cancel(ignored);
        stop.notify();
    });
    Answer answer = co_await branches.run();
    boost::system::error_code ignored;
    socket.close(ignored);
    co_return answer;
}

}  // namespace

pennon::Future<Answer> request_socket_policy(std::string host, std::uint16_t port, std::chrono::milliseconds timeout) {
    auto [tx, rx] = pennon::oneshot<Answer>();
    // The sender is move-only in use, as send consumes it; the shared pointer lets the task's
    // closure hold it and still move from it.
    auto sender = std::make_shared<pennon::Sender<Answer>>(std::move(tx));
    tcp::spawn_socket_thread("pennon-policy", [sender, host, port, timeout]() -> tcp::Task<void> {
        Answer answer = co_await ask(host, port, timeout);
        std::move(*sender).send(std::move(answer));
    });
    auto got = co_await rx;
    // A channel that ends without a value becomes an ordinary IoError for the caller.
    if (!got) co_return std::unexpected(io("the request ended"));
    co_return std::move(*got);
}

}  // namespace pennon_navigator

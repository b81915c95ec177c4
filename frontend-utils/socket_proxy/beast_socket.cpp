// The WebSocket client's stream behind the WebSocket interface (Boost.Beast),
// its one instance: over a ByteStream, whatever the connection.
#include "frontend-utils/socket_proxy/beast_socket.hpp"

#include <fmt/format.h>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>

#include "frontend-utils/navigator/maker.hpp"
#include "frontend-utils/navigator/tcp/io_error.hpp"
#include "frontend-utils/socket_end/texts.hpp"

namespace pennon_socket_proxy {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace tcp = pennon_navigator::tcp;
using asio::use_awaitable;

constexpr std::size_t ws_largest_message = 16777216;
constexpr std::size_t ws_read_buffer = 16384;
constexpr std::size_t ws_write_buffer = 131072;

bool ws_is_end_of_stream(const boost::system::error_code& ec) {
    return ec == asio::error::eof || ec == asio::ssl::error::stream_truncated || ec == websocket::error::closed ||
           ec == asio::error::connection_aborted || ec == asio::error::not_connected;
}

// The end line's words of a client error: an I/O error's class and text, or the client's own text.
std::string ws_error_words(const boost::system::error_code& ec) {
    if (ec.category() == boost::system::system_category() || ec.category() == boost::system::generic_category() ||
        ec.category() == asio::error::get_misc_category())
        return pennon_socket_end::error_words(tcp::IoError::of(ec).words());
    return pennon_socket_end::error_words(ec.message());
}

std::string ws_user_agent() { return fmt::format("Pennon/0.7.1 ({})", pennon_navigator::product_address); }

// The client never offers permessage-deflate, so the stream is built without
// it: the same exchanges, and much less code to compile.
using ClientStream = websocket::stream<ByteStream, false>;

class BeastSocket final : public WebSocket {
public:
    explicit BeastSocket(std::shared_ptr<ByteStream::Kind> next) : ws_(ByteStream(std::move(next))) {
        buffer_.reserve(ws_read_buffer);
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::pong) controls_.push_back(Incoming::Kind::Pong);
            else if (kind == websocket::frame_type::ping) controls_.push_back(Incoming::Kind::Ping);
        });
        ws_.read_message_max(ws_largest_message);
        ws_.write_buffer_bytes(ws_write_buffer);
        ws_.auto_fragment(false);
        ws_.binary(true);
    }
    ClientStream& stream() { return ws_; }

    Task<Incoming> read() override {
        for (;;) {
            if (!controls_.empty()) {
                Incoming c;
                c.kind = controls_.front();
                controls_.pop_front();
                co_return c;
            }
            if (held_) {
                Incoming m = std::move(*held_);
                held_.reset();
                co_return m;
            }
            boost::system::error_code ec;
            buffer_.clear();
            co_await ws_.async_read(buffer_, asio::redirect_error(use_awaitable, ec));
            Incoming m;
            if (!ec) {
                m.kind = ws_.got_text() ? Incoming::Kind::Text : Incoming::Kind::Binary;
                const auto* p = static_cast<const std::uint8_t*>(buffer_.data().data());
                m.bytes.assign(p, p + buffer_.size());
            } else if (ec == websocket::error::closed) {
                m.kind = Incoming::Kind::Close;
                const auto& r = ws_.reason();
                if (r.code != websocket::close_code::none) m.code = static_cast<std::uint16_t>(r.code);
                m.reason = std::string(r.reason.data(), r.reason.size());
            } else if (ws_is_end_of_stream(ec)) {
                m.kind = Incoming::Kind::Ended;
            } else {
                m.kind = Incoming::Kind::Error;
                m.error = ec.message();
                m.error_words = ws_error_words(ec);
            }
            held_ = std::move(m);
        }
    }

    Task<std::optional<WriteError>> write(std::vector<std::uint8_t> message) override {
        boost::system::error_code ec;
        ws_.binary(true);
        co_await ws_.async_write(asio::buffer(message), asio::redirect_error(use_awaitable, ec));
        if (ec) co_return WriteError{ec.message(), ws_error_words(ec)};
        co_return std::nullopt;
    }

    Task<std::optional<WriteError>> ping() override {
        boost::system::error_code ec;
        co_await ws_.async_ping({}, asio::redirect_error(use_awaitable, ec));
        if (ec) co_return WriteError{ec.message(), ws_error_words(ec)};
        co_return std::nullopt;
    }

    Task<void> close() override {
        // The close frame is written by hand-off to the client; its answer is not awaited.
        if (ws_.is_open()) {
            ws_.async_close(websocket::close_code::none, [](const boost::system::error_code&) {});
        }
        co_return;
    }

    void cancel() override { ws_.next_layer().cancel(); }

private:
    ClientStream ws_;
    beast::flat_buffer buffer_;
    std::deque<Incoming::Kind> controls_;
    std::optional<Incoming> held_;
};

}  // namespace

Task<std::expected<std::unique_ptr<WebSocket>, OpenError>> handshake(std::shared_ptr<ByteStream::Kind> next,
                                                                     std::string authority, std::string target) {
    auto ws = std::make_unique<BeastSocket>(std::move(next));
    ws->stream().set_option(websocket::stream_base::decorator(
        [](websocket::request_type& req) { req.set(beast::http::field::user_agent, ws_user_agent()); }));
    websocket::response_type answer;
    boost::system::error_code ec;
    co_await ws->stream().async_handshake(answer, authority, target, asio::redirect_error(use_awaitable, ec));
    if (!ec) co_return std::move(ws);
    if (ec == websocket::error::upgrade_declined && answer.result() != beast::http::status::switching_protocols) {
        const auto phrase = beast::http::obsolete_reason(answer.result());
        co_return std::unexpected(
            OpenError{OpenError::Kind::Declined,
                      fmt::format("{} {}", answer.result_int(), std::string(phrase.data(), phrase.size()))});
    }
    co_return std::unexpected(OpenError{OpenError::Kind::Handshake, ec.message()});
}

}  // namespace pennon_socket_proxy

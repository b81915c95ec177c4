// A byte stream given up with an operation pending, against a peer that
// never reads nor writes: the operation ends aborted, and only then is the
// stream freed (TLS's operations touch their stream as they end).
#include <sys/socket.h>

#include <utility>  // before Asio's headers

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <optional>
#include <vector>

#include "frontend-utils/navigator/tcp/tests/loopback.hpp"
#include "frontend-utils/socket_proxy/byte_stream_of.hpp"

namespace pennon_socket_proxy::byte_stream_test {
namespace {

namespace asio = boost::asio;
using Plain = ByteStreamOf<asio::ip::tcp::socket>;
using Tls = ByteStreamOf<asio::ssl::stream<asio::ip::tcp::socket>>;

enum class Op { Read, Write };
enum class Layer { Plain, Tls };

struct Case {
    Layer layer;
    Op op;
};

class GivenUp : public ::testing::TestWithParam<Case> {};

TEST_P(GivenUp, PendingOperationEndsAbortedBeforeTheStreamIsFreed) {
    const Case c = GetParam();
    asio::io_context io;
    pennon_navigator::tcp::testing::Listener listener;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::address_v4::loopback(), listener.port()});
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    const int fd = socket.native_handle();

    asio::ssl::context tls(asio::ssl::context::tls_client);
    // Not make_shared: the weak pointer below would keep a freed stream's
    // memory, and the sanitizer would not see it touched.
    std::shared_ptr<ByteStream::Kind> kind;
    if (c.layer == Layer::Plain) {
        kind = std::shared_ptr<Plain>(new Plain(std::move(socket)));
    } else {
        auto t = std::shared_ptr<Tls>(new Tls(std::move(socket), tls));
        // The first read or write starts the handshake: its hello is the pending write.
        SSL_set_connect_state(t->stream.native_handle());
        kind = t;
    }
    const std::weak_ptr<ByteStream::Kind> weak = kind;
    std::optional<ByteStream> stream(std::in_place, std::move(kind));

    // The peer's window and our send buffer full: the next write waits for good.
    if (c.op == Op::Write) {
        const std::vector<char> junk(65536, 'j');
        while (::send(fd, junk.data(), junk.size(), MSG_DONTWAIT) > 0) {}
    }

    std::vector<char> bytes(65536, 'b');
    int ended = 0;
    boost::system::error_code last;
    auto done = [&](const boost::system::error_code& ec, std::size_t) {
        ++ended;
        last = ec;
    };
    // Until one operation stays pending (a write the kernel still took ends at once).
    for (int tries = 0; tries < 64; ++tries) {
        ended = 0;
        if (c.op == Op::Read) stream->async_read_some(asio::buffer(bytes), done);
        else stream->async_write_some(asio::buffer(bytes), done);
        io.poll();
        io.restart();
        if (ended == 0) break;
        ASSERT_FALSE(last) << last.message();
    }
    ASSERT_EQ(ended, 0) << "nothing stayed pending";

    stream.reset();
    EXPECT_FALSE(weak.expired()) << "the pending operation holds the stream";
    io.run_for(std::chrono::seconds(60));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(last, asio::error::operation_aborted) << last.message();
    EXPECT_TRUE(weak.expired());
    ::close(peer);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GivenUp,
                         ::testing::Values(Case{Layer::Plain, Op::Read}, Case{Layer::Plain, Op::Write},
                                           Case{Layer::Tls, Op::Read}, Case{Layer::Tls, Op::Write}),
                         [](const auto& info) {
                             return std::string(info.param.layer == Layer::Plain ? "Plain" : "Tls") +
                                    (info.param.op == Op::Read ? "Read" : "Write");
                         });

}  // namespace
}  // namespace pennon_socket_proxy::byte_stream_test

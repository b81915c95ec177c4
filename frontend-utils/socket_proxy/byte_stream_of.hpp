#pragma once
// A ByteStream kind for one Asio stream type, which it owns; held by a
// shared_ptr, which its pending operations share until they end.
#include <utility>  // before Asio's headers

#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <memory>

#include "frontend-utils/socket_proxy/byte_stream.hpp"

namespace pennon_socket_proxy {

template <class Stream>
class ByteStreamOf final : public ByteStream::Kind, public std::enable_shared_from_this<ByteStreamOf<Stream>> {
public:
    template <class... A>
    explicit ByteStreamOf(A&&... args) : stream(std::forward<A>(args)...) {}

    ByteStream::executor_type executor() override { return stream.get_executor(); }
    void read_some(BufferRun<boost::asio::mutable_buffer> buffers, ByteStream::Done done) override {
        stream.async_read_some(buffers, held(std::move(done)));
    }
    void write_some(BufferRun<boost::asio::const_buffer> buffers, ByteStream::Done done) override {
        stream.async_write_some(buffers, held(std::move(done)));
    }
    void teardown(boost::beast::role_type role, ByteStream::Ended ended) override {
        using boost::beast::websocket::async_teardown;
        async_teardown(role, stream,
                       [self = this->shared_from_this(),
                        ended = std::move(ended)](const boost::system::error_code& ec) mutable { ended(ec); });
    }
    void cancel() override {
        boost::system::error_code ignored;
        auto& lowest = boost::beast::get_lowest_layer(stream);
        if constexpr (requires { lowest.cancel(ignored); }) lowest.cancel(ignored);
        else lowest.close();
    }
    void close() override { boost::beast::close_socket(boost::beast::get_lowest_layer(stream)); }

    Stream stream;

private:
    // The completion, holding this stream until it has run.
    auto held(ByteStream::Done done) {
        return [self = this->shared_from_this(), done = std::move(done)](const boost::system::error_code& ec,
                                                                         std::size_t n) mutable { done(ec, n); };
    }
};

}  // namespace pennon_socket_proxy

#pragma once
// The bytes under the WebSocket client (TCP, TLS over TCP, a test stream)
// behind one virtual interface: the client, slow to compile, is built once
// for this one stream instead of once for each kind.
#include <utility>  // before Asio's headers

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/system/error_code.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

namespace pennon_socket_proxy {

// At most this many buffers of a sequence go to one read or write; an
// operation on a part of the bytes is allowed, and the callers go on.
template <class Buffer>
struct BufferRun {
    using value_type = Buffer;
    using const_iterator = const Buffer*;
    static constexpr std::size_t capacity = 16;
    std::array<Buffer, capacity> items{};
    std::size_t count = 0;

    template <class Sequence>
    static BufferRun of(const Sequence& buffers) {
        BufferRun run;
        for (auto i = boost::asio::buffer_sequence_begin(buffers), end = boost::asio::buffer_sequence_end(buffers);
             i != end && run.count < capacity; ++i) {
            const Buffer b(*i);
            if (b.size() != 0) run.items[run.count++] = b;
        }
        return run;
    }
    const Buffer* begin() const { return items.data(); }
    const Buffer* end() const { return items.data() + count; }
};

class ByteStream {
public:
    using executor_type = boost::asio::any_io_executor;
    using Done = std::move_only_function<void(const boost::system::error_code&, std::size_t)>;
    using Ended = std::move_only_function<void(const boost::system::error_code&)>;

    // One kind of stream, held by shared_ptr: each pending operation holds it
    // too, so that a stream given up with a write still pending (TLS's ops
    // touch the stream when they end) lives until that operation has ended.
    // Each operation's completion runs on the stream's executor.
    class Kind {
    public:
        virtual ~Kind() = default;
        virtual executor_type executor() = 0;
        virtual void read_some(BufferRun<boost::asio::mutable_buffer> buffers, Done done) = 0;
        virtual void write_some(BufferRun<boost::asio::const_buffer> buffers, Done done) = 0;
        // The WebSocket close's end of the connection (TLS's close first).
        virtual void teardown(boost::beast::role_type role, Ended ended) = 0;
        // Stops what is pending.
        virtual void cancel() = 0;
        // Closes the connection underneath (the client's timeouts).
        virtual void close() = 0;
    };

    explicit ByteStream(std::shared_ptr<Kind> kind) : kind_(std::move(kind)) {}
    ByteStream(ByteStream&&) = default;
    ByteStream& operator=(ByteStream&&) = delete;
    // Closes the connection: what is pending ends with operation_aborted and lets the kind go.
    ~ByteStream() {
        if (kind_) kind_->close();
    }

    executor_type get_executor() { return kind_->executor(); }
    Kind& kind() { return *kind_; }
    void cancel() { kind_->cancel(); }

    template <class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, BufferRun<boost::asio::mutable_buffer> run) {
                kind_->read_some(run, Done(std::move(handler)));
            },
            token, BufferRun<boost::asio::mutable_buffer>::of(buffers));
    }

    template <class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, BufferRun<boost::asio::const_buffer> run) {
                kind_->write_some(run, Done(std::move(handler)));
            },
            token, BufferRun<boost::asio::const_buffer>::of(buffers));
    }

    // Found by the WebSocket client through argument-dependent lookup.
    template <class Handler>
    friend void async_teardown(boost::beast::role_type role, ByteStream& stream, Handler&& handler) {
        stream.kind_->teardown(role, Ended(std::forward<Handler>(handler)));
    }

    friend void beast_close_socket(ByteStream& stream) { stream.kind_->close(); }

private:
    std::shared_ptr<Kind> kind_;
};

}  // namespace pennon_socket_proxy

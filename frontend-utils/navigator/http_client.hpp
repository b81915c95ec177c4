#pragma once
// The navigator's HTTP client: libcurl's multi interface, transfers at once
// spread over a few multi handles, each on its own thread; libcurl is opened
// by the first request. A client is a set of easy-handle settings;
// the fresh-connection client forbids reusing connections, so each of its
// requests opens a new one. The cookie jar is one share handle both clients
// of a navigator use.
#include <fmt/core.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/future.hpp"
#include "memory/admission.hpp"
#include "platform/clock.hpp"
#include "url/url.hpp"

namespace pennon_navigator {

// A body's room: a block of the process allocator, which the player can take
// over as a ByteArray's storage without copying.
using Room = pennon_memory::admission::Buffer<std::uint8_t>;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// What went wrong with a request. `text` is the client's own display text
// (it names the request's URL); `causes` are the texts of its chain of
// causes, innermost last.
struct HttpError {
    enum class Kind : std::uint8_t {
        Builder,   // the request could not be built
        Connect,   // no connection: name lookup, TCP, TLS handshake, proxy tunnel
        Timeout,   // connect or read time-out
        Request,   // failed on the connection before an answer
        Redirect,  // a redirect that may not be followed
        Body,      // failed while the body arrived
    };
    Kind kind = Kind::Request;
    std::string text;
    std::vector<std::string> causes;

    bool is_connect() const { return kind == Kind::Connect; }
    bool is_timeout() const { return kind == Kind::Timeout; }
    // The client's "error sending request" kind.
    bool is_request() const { return kind == Kind::Request || kind == Kind::Connect || kind == Kind::Timeout; }
};

// Why the client refused its proxy setting.
struct ProxyError {
    enum class Kind : std::uint8_t { BadUrl, UnknownScheme, NoHost };
    Kind kind = Kind::BadUrl;
    pennon_url::ParseError parse = {};  // for BadUrl
    std::string scheme;                 // for UnknownScheme
};

class CookieJar {
public:
    CookieJar();
    ~CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // Takes one Set-Cookie value as if received from `from`; false when
    // refused (no host, no name, a domain the URL isn't in).
    bool add_set_cookie(std::string_view value, const pennon_url::Url& from);
    // The cookies in Netscape form, for tests.
    std::vector<std::string> lines();
    // libcurl's share handle, made by the first call; null without libcurl.
    void* share() const;

private:
    struct Locks;
    mutable std::once_flag made_;
    mutable void* share_ = nullptr;
    std::unique_ptr<Locks> locks_;
};

struct ClientSettings {
    std::string user_agent;
    std::optional<std::string> referer;
    // A proxy for all schemes; none leaves libcurl's default (the
    // environment's proxy variables).
    std::optional<std::string> proxy;
    // Certificates trusted besides the system's (tests bring their own CA);
    // verification is never off.
    std::optional<std::filesystem::path> extra_ca_file;
    // Keep no connection: every request opens a new one.
    bool fresh_connections = false;
};

// A request ready to send; copies are independent.
struct HttpRequest {
    bool post = false;
    pennon_url::Url url;
    HeaderList headers;
    std::vector<std::uint8_t> body;
};

struct TransferState;

// An answer whose headers have arrived; its body is read with chunk().
// Dropping it stops the transfer and closes its connection.
class HttpResponse {
public:
    explicit HttpResponse(std::shared_ptr<TransferState> state);
    HttpResponse(HttpResponse&&) noexcept;
    HttpResponse& operator=(HttpResponse&&) noexcept;
    ~HttpResponse();

    std::uint16_t status() const;
    // "HTTP/1.1", "HTTP/2.0".
    const std::string& version() const;
    const HeaderList& headers() const;
    // The first value of a header (name in any case).
    std::optional<std::string> header(std::string_view name) const;
    // The URL after redirects.
    const pennon_url::Url& url() const;
    // From Content-Length, when the body's length is exact.
    std::optional<std::uint64_t> content_length() const;
    // When the body last moved (on the program's clock): the answer, its
    // latest bytes, or the reader freeing room for a paused transfer.
    pennon_platform::Instant moved() const;

    using Piece = std::expected<std::optional<std::vector<std::uint8_t>>, HttpError>;
    // The next piece of the body; none at its end.
    pennon::Poll<Piece> poll_chunk(const pennon::Waker& waker);
    struct ChunkFuture {
        HttpResponse* response;
        pennon::Poll<Piece> poll(const pennon::Waker& w) { return response->poll_chunk(w); }
    };
    ChunkFuture chunk() { return ChunkFuture{this}; }
    // The reader has room for this many more bytes (4 MiB at least): the
    // transfer runs ahead of it that far before it pauses.
    void allow_buffered(std::uint64_t bytes);
    // A piece whose bytes the reader has copied: its room takes later ones.
    void recycle(std::vector<std::uint8_t> piece);

    // Collecting: the rest of the body goes straight into the reader's
    // storage (pieces already queued first, as far as they fit: the rest
    // waits, the storage reported full), its first `skip` bytes dropped,
    // instead of into pieces; the transfer pauses while the storage is full
    // or taken out, and readies the storage's pages ahead of its bytes.
    // Pieces are not used again for this answer. Only the storage's first
    // `limit` bytes are filled (the storage counts as full there) until
    // fill_whole_storage().
    void collect_into(Room storage, std::uint64_t skip = 0, std::uint64_t limit = UINT64_MAX);
    // The whole storage may be filled from now on, in place: pieces still
    // queued from before the lend go in first, and a transfer paused at the
    // limit goes on.
    void fill_whole_storage();
    // The same up to the storage's first `limit` bytes.
    void fill_storage_to(std::uint64_t limit);
    // Once the storage is full to its limit the transfer moves the limit to
    // `limit` itself (a part the reader admitted ahead), instead of waiting
    // for a reader that may be late. Once only: each step is admitted anew.
    void fill_next_to(std::uint64_t limit);
    // The limit of collect_into, UINT64_MAX once the whole storage may be filled.
    std::uint64_t collect_limit() const;
    // The reader waiting for the collected bytes is woken once the storage
    // holds this many bytes (once); else only at the end, a full storage or
    // an error. A poll reports the bytes added whenever it comes.
    void wake_when_stored(std::uint64_t bytes);
    struct Collected {
        enum class Kind : std::uint8_t { Added, Full, End } kind = Kind::Added;
        std::uint64_t added = 0;  // Added: bytes stored since the last poll
    };
    using Progress = std::expected<Collected, HttpError>;
    pennon::Poll<Progress> poll_collected(const pennon::Waker& waker);
    struct CollectFuture {
        HttpResponse* response;
        pennon::Poll<Progress> poll(const pennon::Waker& w) { return response->poll_collected(w); }
    };
    CollectFuture collected() { return CollectFuture{this}; }
    // The storage back, with the bytes still to be skipped; the transfer
    // waits until collect_into() gives room again.
    std::pair<Room, std::uint64_t> take_collected();
    // Moves the collected bytes into `bigger` (more room, nothing in it),
    // which becomes the storage, while the transfer goes on writing: the
    // bytes stored so far are copied outside the lock. Nothing happens when
    // the storage is taken out.
    void move_collected(Room bigger);
    // Bytes of the body still to be skipped (some left at its end: the body
    // was shorter than what the storage held).
    std::uint64_t collect_skip_left() const;

private:
    std::shared_ptr<TransferState> state_;
};

using Answer = std::expected<HttpResponse, HttpError>;

// A thread that waits on file descriptors itself (the window loop) may take
// the answers to the requests it sends while no other transfer is under way:
// it watches the answer's socket in its own wait, and the answer then wakes
// that thread alone instead of the driver's thread first and the waiting
// one after it. For the calling thread:
namespace answer_watch {
// From now on, requests sent from this thread leave their answer's socket to it.
void take_on_this_thread();
// The socket to watch for input, -1 for none.
int socket();
// The socket showed input (or an error): its bytes are read here, and the
// driver's thread takes over a transfer that still runs after them.
void ready(int fd);
// For tests: the sockets of idle kept connections are armed for input on the
// driver's thread, as libcurl leaves one whose wish to read it kept past a
// transfer's end (no callback then hands it over at the next request). Those
// libcurl has not used since lose the wish again, and with `keep` false no
// other is given one.
void keep_idle_wishes_for_test(bool keep = true);
}  // namespace answer_watch

// For tests: the transfers each running driver (a thread with its own
// multi handle) was given and has not ended yet.
std::vector<std::size_t> transfer_loads_for_test();

class HttpClient {
public:
    // Fails for a proxy the client can't use.
    static std::expected<std::shared_ptr<HttpClient>, ProxyError> build(ClientSettings settings,
                                                                        std::shared_ptr<CookieJar> jar);

    // Starts the transfer at once on the runtime; dropping the future before
    // the answer aborts it.
    pennon::Future<Answer> execute(HttpRequest request) const;
    const ClientSettings& settings() const { return settings_; }
    // Opens libcurl and starts the transfer driver on the blocking pool, so
    // that the first request finds them ready (nothing waits for it).
    static void prepare();
    // Waits until that opening has ended. An exit while it runs would let
    // OpenSSL's exit handler free what the opening thread is still filling.
    static void finish_preparing();

private:
    HttpClient(ClientSettings settings, std::shared_ptr<CookieJar> jar)
        : settings_(std::move(settings)), jar_(std::move(jar)) {}
    ClientSettings settings_;
    std::shared_ptr<CookieJar> jar_;
};

}  // namespace pennon_navigator

template <>
struct fmt::formatter<pennon_navigator::ProxyError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_navigator::ProxyError& e, FormatContext& ctx) const {
        using Kind = pennon_navigator::ProxyError::Kind;
        switch (e.kind) {
            case Kind::UnknownScheme: return fmt::format_to(ctx.out(), "unknown proxy scheme {}", e.scheme);
            case Kind::NoHost: return fmt::format_to(ctx.out(), "proxy without a host");
            case Kind::BadUrl: break;
        }
        return fmt::format_to(ctx.out(), "{}", e.parse);
    }
};

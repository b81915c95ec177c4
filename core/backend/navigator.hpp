#pragma once
// Fetching and opening URLs on the player's behalf. The core never opens a
// connection or a file for a load itself: every load goes through the host's
// navigator, by way of Player::fetch.
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/channel.hpp"
#include "base/future.hpp"
#include "core/backend/body.hpp"
#include "core/backend/socket_action.hpp"
#include "url/url.hpp"

namespace pennon_core {

enum class NavigationMethod : std::uint8_t { Get = 0, Post = 1 };

// Variables sent with a page opened outside the player, and how.
struct NavigationForm {
    NavigationMethod method = NavigationMethod::Get;
    std::vector<std::pair<std::string, std::string>> variables;  // in the order given
    bool operator==(const NavigationForm&) const = default;
};

struct Request {
    std::string url;  // as written; possibly relative
    NavigationMethod method = NavigationMethod::Get;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order given
    // The body and its content type; none for a plain GET.
    std::optional<std::pair<std::vector<std::uint8_t>, std::string>> body;

    static Request get(std::string url) { return Request{std::move(url), NavigationMethod::Get, {}, std::nullopt}; }
};

// Why a load failed. Each kind has its own display text; the payload is the
// text in it (empty for Cancelled).
class LoadError {
public:
    enum class Kind : std::uint8_t {
        Cancelled,
        HttpNotOk,
        InvalidDomain,
        BlockedHost,
        InvalidSwf,
        InvalidBitmap,
        InvalidSound,
        UnexpectedData,
        FetchError,
        Avm1Error,
        IoError,
        ParseIntError,
        // A remote movie's load that no policy file allows; the payload says
        // which movie and which URL.
        SecurityViolation,
    };
    LoadError(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}

    // What an answer that was not OK said: its status, whether it came after a
    // redirect, and the length of its body.
    struct Http {
        std::uint16_t status = 0;
        bool redirected = false;
        std::uint64_t length = 0;
        bool operator==(const Http&) const = default;
    };
    // HttpNotOk for `url`.
    static LoadError http_not_ok(std::string url, std::uint16_t status, bool redirected, std::uint64_t length);

    Kind kind() const { return kind_; }
    const std::string& payload() const { return payload_; }
    // The answer's figures for HttpNotOk; status 0 and not redirected for any other kind.
    Http http() const { return http_; }
    // "Blocked host: *.ads.test", "Could not fetch: \"no route\"".
    std::string display() const;
    bool operator==(const LoadError&) const = default;

private:
    Kind kind_;
    std::string payload_;
    Http http_;
};

struct ErrorResponse {
    std::string url;  // the URL the failure is about
    LoadError error;
};

using BodyResult = std::expected<Body, LoadError>;
// The next piece of a body; none once it is exhausted.
using ChunkResult = std::expected<std::optional<std::vector<std::uint8_t>>, LoadError>;
using LoadResult = std::expected<void, LoadError>;

// A response whose headers arrived; the loaders read its body, either whole
// with body() or piece by piece with next_chunk(), never both.
class SuccessResponse {
public:
    virtual ~SuccessResponse() = default;
    // The final URL, after redirects.
    virtual std::string url() const = 0;
    // Replaces what url() reports (the player's URL rules rewrite it).
    virtual void set_url(std::string url) = 0;
    // The whole body. It takes the response's state: the response is spent
    // after this call and is only dropped.
    virtual pennon::Future<BodyResult> body() = 0;
    // The body's declared character set; none when none was declared.
    virtual std::optional<std::string> text_encoding() const = 0;
    // 0 when there is none (local files).
    virtual std::uint16_t status() const = 0;
    virtual bool redirected() const = 0;
    // After an error the response still answers: the next call tries again.
    virtual pennon::Future<ChunkResult> next_chunk() = 0;
    // The body's length as announced before reading it; none when not announced.
    virtual std::expected<std::optional<std::uint64_t>, LoadError> expected_length() = 0;
};

using FetchResult = std::expected<std::unique_ptr<SuccessResponse>, ErrorResponse>;

class NavigatorBackend {
public:
    virtual ~NavigatorBackend() = default;
    // Open a URL outside the player (a browser window); `target` names the
    // window; the form's variables, when given, go with its method.
    virtual void navigate_to_url(const std::string& url, const std::string& target,
                                 const std::optional<NavigationForm>& form) = 0;
    // As navigate_to_url, with "blank" in any letter case meaning "_blank".
    void navigate_to_url_normalized(const std::string& url, const std::string& target,
                                    const std::optional<NavigationForm>& form = std::nullopt);
    // Starts a load; the future is polled on the player's thread.
    virtual pennon::Future<FetchResult> fetch(Request request) = 0;
    // The absolute URL a load of `url` would use.
    virtual std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) = 0;
    // Runs a load to its end on the host's executor; an error is only logged.
    virtual void spawn_future(pennon::Future<LoadResult> future) = 0;
    // The URL the navigator really uses for `url`.
    virtual pennon_url::Url pre_process_url(pennon_url::Url url) { return url; }
    // Opens a TCP connection for a script socket. Exactly one Opened goes to
    // `actions` first, then what arrives and Closed; bytes coming on
    // `outgoing` are written in order, and its closing closes the connection.
    // Sending received bytes on `actions` waits while the player has 8 MiB of
    // this socket's bytes not yet taken, and fails once it closed the socket.
    // A navigator without sockets (the null one) answers Failed at once.
    virtual void connect_socket(std::string host, std::uint16_t port, std::chrono::milliseconds timeout, SocketKey key,
                                pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                                SocketActionSender actions);
    // Asks `host`:`port` for its socket policy: connects, sends
    // "<policy-file-request/>" and a zero byte, and gives the answer up to
    // its zero byte (or the peer's close), within `timeout`. A navigator
    // without sockets fails at once.
    virtual pennon::Future<std::expected<std::string, LoadError>> fetch_socket_policy(
        std::string host, std::uint16_t port, std::chrono::milliseconds timeout);
};

// The null navigator's executor: it holds spawned tasks until run() polls
// them; tasks spawned after it is gone are dropped unpolled.
class NullExecutor {
public:
    using Queue = std::deque<pennon::Future<void>>;
    NullExecutor() : queue_(std::make_shared<Queue>()) {}
    std::weak_ptr<Queue> spawner() const { return queue_; }
    // Polls every queued task once, keeping those still pending; gives the
    // number of tasks that finished.
    std::size_t run();

private:
    std::shared_ptr<Queue> queue_;
};

// May a local file of this many bytes be read whole into memory?
using LocalBodyAdmission = bool (*)(std::uint64_t bytes);
// Under 1 MiB always; larger bodies ask the memory admission.
bool admits_local_body(std::uint64_t bytes);

// Loads a local URL for the named navigator: a "file:" URL is read from disk
// (only regular files; large bodies ask `admits`), anything else fails.
pennon::Future<FetchResult> fetch_path(NavigatorBackend& navigator, std::string_view name, const std::string& url,
                                       LocalBodyAdmission admits = &admits_local_body);

}  // namespace pennon_core

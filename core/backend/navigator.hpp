#pragma once
// Fetching and opening URLs on the player's behalf. The core never opens a
// connection or a file for a load itself: every load goes through the host's
// navigator, by way of Player::fetch.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/future.hpp"

namespace pennon_core {

enum class NavigationMethod : std::uint8_t { Get = 0, Post = 1 };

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
    };
    LoadError(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind() const { return kind_; }
    const std::string& payload() const { return payload_; }
    // "Blocked host: *.ads.test", "Could not fetch: \"no route\"".
    std::string display() const;
    bool operator==(const LoadError&) const = default;

private:
    Kind kind_;
    std::string payload_;
};

struct ErrorResponse {
    std::string url;  // the URL the failure is about
    LoadError error;
};

// A response whose headers arrived; the loaders read its body.
class SuccessResponse {
public:
    virtual ~SuccessResponse() = default;
    // The final URL, after redirects.
    virtual std::string url() const = 0;
    // Replaces what url() reports (the player's URL rules rewrite it).
    virtual void set_url(std::string url) = 0;
    // 0 when there is none (local files).
    virtual std::uint16_t status() const = 0;
    virtual bool redirected() const = 0;
};

using FetchResult = std::expected<std::unique_ptr<SuccessResponse>, ErrorResponse>;

class NavigatorBackend {
public:
    virtual ~NavigatorBackend() = default;
    // Open a URL outside the player (a browser window); `target` names the window.
    virtual void navigate_to_url(const std::string& url, const std::string& target) = 0;
    // Starts a load; the future is polled on the player's thread.
    virtual pennon::Future<FetchResult> fetch(Request request) = 0;
};

// Serves nothing yet: every fetch fails at its first poll.
class NullNavigatorBackend final : public NavigatorBackend {
public:
    void navigate_to_url(const std::string&, const std::string&) override {}
    pennon::Future<FetchResult> fetch(Request request) override;
};

}  // namespace pennon_core

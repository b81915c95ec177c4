#pragma once
// The desktop player's navigator: local files and bundle content read with
// the host's permission, HTTP and HTTPS on the navigator's runtime, links
// handed to the host.
#include <fmt/core.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/backend/navigator.hpp"
#include "desktop/cli.hpp"
#include "frontend-utils/content.hpp"
#include "frontend-utils/navigator/cache/http_cache.hpp"
#include "frontend-utils/navigator/fetch/response.hpp"
#include "frontend-utils/navigator/send.hpp"
#include "frontend-utils/socket_proxy/proxies.hpp"

namespace pennon_desktop::host {
class NavigatorInterface;
}

namespace pennon_navigator {

// Who runs the player's futures (the desktop: its main-thread task pool).
class FutureSpawner {
public:
    virtual ~FutureSpawner() = default;
    virtual void spawn(pennon::Future<pennon_core::LoadResult> future) = 0;
};

struct NavigatorSettings {
    pennon_url::Url base_url;
    std::optional<std::string> device_id = {};
    std::optional<pennon_url::Url> referer = {};
    std::optional<std::string> cookie = {};
    std::optional<pennon_url::Url> proxy = {};
    bool upgrade_to_https = false;
    pennon_desktop::SocketMode socket_mode = pennon_desktop::SocketMode::Ask;
    std::set<std::string> socket_allow = {};
    // Certificates trusted besides the system's (tests); none takes the
    // bundle the environment names.
    std::optional<std::filesystem::path> extra_ca_file = {};
    // The disk HTTP cache; none: no request uses one.
    std::optional<cache::HttpCache> cache = {};
    // Where the `cookie` option counts as sent from; the base URL when none.
    std::optional<pennon_url::Url> cookie_origin = {};
    // The game sockets' proxy table; the process's built-in one when none.
    std::shared_ptr<pennon_socket_proxy::SocketProxies> socket_proxies = {};
};

// The limits a player's disk cache opens with.
inline constexpr std::uint64_t cache_budget = std::uint64_t{512} << 20;
inline constexpr std::uint64_t cache_daily_limit = std::uint64_t{256} << 20;

// The URL with its last path segment dropped (the path ends in "/"); query
// and fragment kept. A URL without path segments stays as it is.
pennon_url::Url folder_of(const pennon_url::Url& url);

// The certificate bundle the environment names: CURL_CA_BUNDLE (as curl reads
// it), else SSL_CERT_FILE (as OpenSSL does); a company's proxy brings its own
// authority.
std::optional<std::filesystem::path> ca_file_from_environment();

// "Pennon/0.7.1 (address)".
std::string user_agent();

class ExternalNavigatorBackend final : public pennon_core::NavigatorBackend {
public:
    ExternalNavigatorBackend(std::shared_ptr<FutureSpawner> spawner,
                             std::shared_ptr<pennon_desktop::host::NavigatorInterface> interface,
                             NavigatorSettings settings, std::shared_ptr<pennon_frontend::PlayingContent> content);
    ~ExternalNavigatorBackend() override;

    void navigate_to_url(const std::string& url, const std::string& target,
                         const std::optional<pennon_core::NavigationForm>& form) override;
    pennon::Future<pennon_core::FetchResult> fetch(pennon_core::Request request) override;
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override;
    void spawn_future(pennon::Future<pennon_core::LoadResult> future) override;
    pennon_url::Url pre_process_url(pennon_url::Url url) override;
    void connect_socket(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                        pennon_core::SocketKey key, pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                        pennon_core::SocketActionSender actions) override;
    pennon::Future<std::expected<std::string, pennon_core::LoadError>> fetch_socket_policy(
        std::string host, std::uint16_t port, std::chrono::milliseconds timeout) override;

    const Clients& clients() const { return clients_; }
    const std::shared_ptr<CookieJar>& cookies() const { return jar_; }
    const pennon_url::Url& base_url() const { return settings_.base_url; }
    void set_admission(fetch::BodyAdmission admits) { admits_ = admits; }

private:
    std::shared_ptr<FutureSpawner> spawner_;
    std::shared_ptr<pennon_desktop::host::NavigatorInterface> interface_;
    NavigatorSettings settings_;
    std::shared_ptr<pennon_frontend::PlayingContent> content_;
    std::shared_ptr<CookieJar> jar_;
    Clients clients_;
    fetch::BodyAdmission admits_ = &fetch::admits_body;
};

// The header list with "X-Device-ID" set to `id` (replaced in place, else appended).
void put_device_id(pennon_core::Request& request, const std::string& id);

// A bundle path segment refused, as the URL wrote it.
struct BundlePathError {
    enum class Kind : std::uint8_t { InvalidUtf8, RefusedSegment };
    Kind kind = Kind::RefusedSegment;
    std::string segment;
};

// A bundle file URL's path decoded segment by segment; an error for a segment
// that isn't UTF-8, is "." or "..", or holds "/", "\" or NUL.
std::expected<std::string, BundlePathError> bundle_path(std::string_view url_path);

}  // namespace pennon_navigator

template <>
struct fmt::formatter<pennon_navigator::BundlePathError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_navigator::BundlePathError& e, FormatContext& ctx) const {
        if (e.kind == pennon_navigator::BundlePathError::Kind::InvalidUtf8)
            return fmt::format_to(ctx.out(), "invalid utf-8 sequence in {}", e.segment);
        return fmt::format_to(ctx.out(), "refused path segment {}", e.segment);
    }
};

/*
 * Turns a movie's requests for URLs and sockets into local reads, network transfers and game
 * connections. The constructor prepares the cookie jar and two HTTP clients that share it. After
 * that, fetch resolves each address against the base URL, applies the https upgrade and hands it
 * to local_file or network_fetch. Socket calls take their mode and proxies from the same settings,
 * and a load's future is passed to the spawner to be run.
 */
#include "frontend-utils/navigator/backend.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>

#include "base/log.hpp"
#include "desktop/host/navigator_interface.hpp"
#include "frontend-utils/navigator/cache/http_cache.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/fetch_flow.hpp"
#include "frontend-utils/navigator/game_socket.hpp"
#include "frontend-utils/navigator/maker.hpp"
#include "frontend-utils/navigator/socket_policy.hpp"
#include "frontend-utils/socket_proxy/web_socket.hpp"

namespace pennon_navigator {
namespace {

using pennon_core::ErrorResponse;
using pennon_core::FetchResult;
using pennon_core::LoadError;

// Wraps a result known at once in a future, so that fetch can return it just like one that still
// has work to do.
pennon::Future<FetchResult> finished(FetchResult r) { co_return std::move(r); }

FetchResult fetch_failure(std::string url, std::string text) {
    return std::unexpected(ErrorResponse{std::move(url), LoadError(LoadError::Kind::FetchError, std::move(text))});
}

// The proxy URL as a log may show it: without user and password.
std::string proxy_for_log(const pennon_url::Url& proxy) {
    std::string text = proxy.href();
    if (proxy.username().empty() && proxy.password().empty()) return text;
    const auto scheme_end = text.find("://");
    const auto at = text.find('@', scheme_end);
    if (scheme_end == std::string::npos || at == std::string::npos) return text;
    return text.substr(0, scheme_end + 3) + text.substr(at + 1);
}

// A "file:" URL's local path; none for a remote host.
std::optional<std::filesystem::path> file_path(const pennon_url::Url& url) {
    if (url.has_opaque_path()) return std::nullopt;
    if (url.host() && !url.host()->empty() && *url.host() != "localhost") return std::nullopt;
    return std::filesystem::path(pennon_url::percent_decode(url.path()));
}

// Reads from the bundle when the playing content is one, and otherwise from disk through the
// interface, which may refuse the path. The parameters are taken by value because the coroutine
// can outlive the call that made it; references could dangle by the time it resumes.
pennon::Future<FetchResult> local_file(pennon_url::Url url,
                                       std::shared_ptr<pennon_desktop::host::NavigatorInterface> ui,
                                       std::shared_ptr<pennon_frontend::PlayingContent> content) {
    const std::string kept = url.href();
    std::vector<std::uint8_t> bytes;
    if (const pennon_frontend::Bundle* bundle = content ? content->bundle() : nullptr) {
        auto path = bundle_path(url.path());
        if (!path) co_return fetch_failure(kept, fmt::format("{}", path.error()));
        auto read = bundle->source.read_content(*path);
        if (!read) co_return fetch_failure(kept, read.error().message());
        bytes.resize(read->size());
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (!bytes.empty()) std::memcpy(bytes.data(), read->data(), bytes.size());
    } else {
        auto path = file_path(url);
        if (!path) co_return fetch_failure(kept, "Could not turn url into file path");
        // Without an interface there is nobody to grant access, so the read is refused rather than
        // done unasked.
        if (!ui) co_return fetch_failure(kept, std::make_error_code(std::errc::permission_denied).message());
        auto file = co_await ui->check_file_access(std::move(*path));
        if (!file) co_return fetch_failure(kept, file.error().message());
        auto all = file->read_all();
        if (!all) co_return fetch_failure(kept, all.error().message());
        bytes = std::move(*all);
    }
    co_return std::make_unique<fetch::Response>(kept, std::move(bytes), 0);
}

}  // namespace

pennon_url::Url folder_of(const pennon_url::Url& url) {
    if (url.has_opaque_path()) return url;
    auto folder = pennon_url::Url::parse("./", &url);
    if (!folder) return url;
    std::string text = folder->href();
    if (url.query()) text += "?" + *url.query();
    if (url.fragment()) text += "#" + *url.fragment();
    auto whole = pennon_url::Url::parse(text);
    return whole ? *whole : *folder;
}

std::string user_agent() { return fmt::format("Pennon/0.7.1 ({})", product_address); }

// Overwrites a value the request already brought instead of adding a second header, so the id from
// the settings wins.
void put_device_id(pennon_core::Request& request, const std::string& id) {
    for (auto& [name, value] : request.headers)
        if (name == "X-Device-ID") {
            value = id;
            return;
        }
    request.headers.emplace_back("X-Device-ID", id);
}

// Splits at slashes before decoding, so an encoded slash stays inside its segment and is refused
// instead of making a new level. "/a%20b/c.swf" gives "/a b/c.swf", and "/a%2Fb" ends as
// RefusedSegment. The result starts with a slash whether or not the input did.
std::expected<std::string, BundlePathError> bundle_path(std::string_view url_path) {
    std::string out;
    std::size_t i = url_path.starts_with('/') ? 1 : 0;
    // The "<=" gives the empty segment after a closing slash its turn: "/a/" stays "/a/", and an
    // empty path becomes "/". Once the last segment is done, i is the size plus one and the loop
    // ends.
    while (i <= url_path.size()) {
        std::size_t end = url_path.find('/', i);
        if (end == std::string_view::npos) end = url_path.size();
        const std::string segment = pennon_url::percent_decode(url_path.substr(i, end - i));
        // The lossy conversion changes a string only where it isn't valid UTF-8, so any difference
        // means broken bytes. The error carries the segment still encoded, as it was written.
        if (pennon_url::utf8_lossy(segment) != segment)
            return std::unexpected(
                BundlePathError{BundlePathError::Kind::InvalidUtf8, std::string(url_path.substr(i, end - i))});
        // Tested on the decoded text, so "%2e%2e" is refused just as ".." is. The explicit length
        // 3 keeps the zero byte in the set; without it the view would end before that byte.
        if (segment == "." || segment == ".." ||
            segment.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
            return std::unexpected(
                BundlePathError{BundlePathError::Kind::RefusedSegment, std::string(url_path.substr(i, end - i))});
        out += '/';
        out += segment;
        i = end + 1;
    }
    return out;
}

// The first variable with a non-empty value wins, CURL_CA_BUNDLE before SSL_CERT_FILE. The path is
// returned without a look at whether the file exists.
std::optional<std::filesystem::path> ca_file_from_environment() {
    for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return std::filesystem::path(value);
    return std::nullopt;
}

// Counterpart of the HttpClient::prepare() call in the constructor.
ExternalNavigatorBackend::~ExternalNavigatorBackend() { HttpClient::finish_preparing(); }

ExternalNavigatorBackend::ExternalNavigatorBackend(std::shared_ptr<FutureSpawner> spawner,
                                                   std::shared_ptr<pennon_desktop::host::NavigatorInterface> interface,
                                                   NavigatorSettings settings,
                                                   std::shared_ptr<pennon_frontend::PlayingContent> content)
    : spawner_(std::move(spawner)),
      interface_(std::move(interface)),
      settings_(std::move(settings)),
      content_(std::move(content)),
      jar_(std::make_shared<CookieJar>()) {
    // Opening libcurl takes milliseconds: done meanwhile, not by the first load.
    HttpClient::prepare();
    // A cookie given without an origin is filed under the base URL. It goes in before the clients
    // are built on this jar.
    if (settings_.cookie) jar_->add_set_cookie(*settings_.cookie, settings_.cookie_origin.value_or(settings_.base_url));
    ClientSettings c;
    c.user_agent = user_agent();
    if (settings_.referer) c.referer = settings_.referer->href();
    // A file named in the settings beats the environment. The choice is passed to the socket proxy
    // as well, so both sides are given the same certificate file.
    c.extra_ca_file = settings_.extra_ca_file ? settings_.extra_ca_file : ca_file_from_environment();
    if (c.extra_ca_file) pennon_socket_proxy::set_extra_ca_file(c.extra_ca_file->string());
    if (settings_.proxy) {
        c.proxy = settings_.proxy->href();
        // A trial build, made only to test the proxy. If it fails, the proxy is dropped and both
        // clients below are built without it.
        if (auto probe = HttpClient::build(c, jar_); !probe) {
            PENNON_ERROR(log_target, "Couldn't configure proxy {}: {}", proxy_for_log(*settings_.proxy), probe.error());
            c.proxy.reset();
        }
    }
    if (auto client = HttpClient::build(c, jar_)) clients_.client = std::move(*client);
    // The second client differs from the first only in this flag; it has the same jar, so the two
    // share their cookies.
    c.fresh_connections = true;
    if (auto fresh = HttpClient::build(c, jar_)) clients_.fresh = std::move(*fresh);
}

// Not a coroutine itself: the address is resolved and the route chosen during the call, before the
// returned future is awaited.
pennon::Future<FetchResult> ExternalNavigatorBackend::fetch(pennon_core::Request request) {
    auto parsed = pennon_url::Url::parse(request.url, &settings_.base_url);
    if (!parsed) {
        const std::string_view why = pennon_url::parse_error_text(parsed.error());
        std::string text = why.empty() ? fmt::format("{} {}", "Invalid URL", request.url)
                                       : fmt::format("{} {}: {}", "Invalid URL", request.url, why);
        return finished(fetch_failure(request.url, std::move(text)));
    }
    // The upgrade comes first, so the route, the cache test and the transfer all see the final
    // address.
    pennon_url::Url url = pre_process_url(std::move(*parsed));
    // The interface and content go along as shared pointers, which keeps them alive for the read
    // even if this backend is gone by then.
    if (url.scheme() == "file") return local_file(std::move(url), interface_, content_);
    std::optional<cache::HttpCache> cache;
    // Only a bare GET, without body or headers of its own, may use the cache. This test has to
    // come before put_device_id, whose added header would otherwise keep requests to the maker's
    // hosts out of the cache.
    if (settings_.cache && request.method == pennon_core::NavigationMethod::Get && !request.body &&
        request.headers.empty() && cache::is_secure(url))
        cache = settings_.cache;
    if (settings_.device_id && url.host() && is_maker_host(*url.host())) put_device_id(request, *settings_.device_id);
    return network_fetch(clients_, std::move(url), std::move(request), std::move(cache), admits_);
}

// Takes the same two steps as fetch, so the address returned is the one a fetch of the same text
// would go to.
std::expected<pennon_url::Url, pennon_url::ParseError> ExternalNavigatorBackend::resolve_url(const std::string& url) {
    auto parsed = pennon_url::Url::parse(url, &settings_.base_url);
    if (!parsed) return parsed;
    return pre_process_url(std::move(*parsed));
}

void ExternalNavigatorBackend::spawn_future(pennon::Future<pennon_core::LoadResult> future) {
    spawner_->spawn(std::move(future));
}

void ExternalNavigatorBackend::connect_socket(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                                              pennon_core::SocketKey key,
                                              pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                                              pennon_core::SocketActionSender actions) {
    GameSocketSettings s{settings_.socket_mode, settings_.socket_allow, interface_, settings_.socket_proxies};
    // Fills in the built-in proxies on the local copy only; settings_ stays as it was given.
    if (!s.proxies) s.proxies = pennon_socket_proxy::SocketProxies::built_in();
    connect_game_socket(s, std::move(host), port, timeout, key, std::move(outgoing), std::move(actions));
}

pennon::Future<std::expected<std::string, pennon_core::LoadError>> ExternalNavigatorBackend::fetch_socket_policy(
    std::string host, std::uint16_t port, std::chrono::milliseconds timeout) {
    // Where the user allows no socket, not even the question goes out.
    if (settings_.socket_mode == pennon_desktop::SocketMode::Deny)
        return pennon_core::NavigatorBackend::fetch_socket_policy(std::move(host), port, timeout);
    return request_socket_policy(std::move(host), port, timeout);
}

pennon_url::Url ExternalNavigatorBackend::pre_process_url(pennon_url::Url url) {
    if (!settings_.upgrade_to_https || url.scheme() != "http") return url;
    const std::string href = url.href();
    auto upgraded = pennon_url::Url::parse("https" + href.substr(4));
    if (!upgraded) {
        // A failed upgrade is logged and the request goes on with its http address.
        PENNON_ERROR(log_target, "Url::set_scheme failed on {}", fetch::logged(href));
        return url;
    }
    return std::move(*upgraded);
}

}  // namespace pennon_navigator

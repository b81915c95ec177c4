/*
 * Rebuilds a URL as text around a new host or scheme and parses that text again, so the result has
 * passed the same parser as any other URL. Both setters first refuse what the URL or the new part
 * can't carry, then join scheme, credentials, host and tail and hand them to the parser. The
 * source URL is left untouched.
 */
#include "core/fetch/url_edit.hpp"

#include <cctype>

#include "base/text.hpp"
#include "base/try.hpp"

namespace pennon_core::url_edit {
namespace {

using pennon_url::Url;

bool special(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

// Everything after the host: port, path, query, fragment.
std::string tail(const Url& url) {
    // A query or fragment that is present but empty still writes its "?" or "#".
    std::string out;
    if (url.port()) out += ":" + std::to_string(*url.port());
    out += url.path();
    if (url.query()) out += "?" + *url.query();
    if (url.fragment()) out += "#" + *url.fragment();
    return out;
}

std::string userinfo(const Url& url) {
    if (url.username().empty() && url.password().empty()) return {};
    std::string out = url.username();
    if (!url.password().empty()) out += ":" + url.password();
    return out + "@";
}

std::expected<Url, HostError> reparse(const std::string& text) {
    auto parsed = Url::parse(text);
    if (!parsed) return std::unexpected(HostError{HostError::Kind::Parse, parsed.error()});
    return std::move(*parsed);
}

}  // namespace

std::expected<Url, HostError> with_host(const Url& url, std::string_view host) {
    if (url.has_opaque_path() || !url.host()) return std::unexpected(HostError{HostError::Kind::CannotBeABase});
    if (host.empty() && special(url.scheme())) return std::unexpected(HostError{HostError::Kind::EmptyHost});
    // The host alone first, so that a "/", "?" or ":" in it can't move the rest.
    auto alone = PENNON_TRY(reparse(url.scheme() + "://" + std::string(host) + "/"));
    // The raw text is searched too, as parsing can hide a separator: under http, "a:80" loses its
    // default port, and "a/.." folds back to the path "/".
    if (alone.path() != "/" || alone.port() || alone.query() || alone.fragment() || !alone.username().empty() ||
        !alone.password().empty() || !alone.host() || host.find_first_of("/?#:@\\") != std::string_view::npos)
        return std::unexpected(HostError{HostError::Kind::InvalidDomainCharacter});
    // Takes the host as the parser wrote it, not the caller's text.
    return reparse(url.scheme() + "://" + userinfo(url) + *alone.host() + tail(url));
}

std::optional<Url> with_scheme(const Url& url, std::string_view scheme) {
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
    std::string lower;
    for (char c : scheme) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return std::nullopt;
        lower += pennon::to_ascii_lower(c);
    }
    if (special(lower) != special(url.scheme())) return std::nullopt;
    if (lower == "file" && (!userinfo(url).empty() || url.port())) return std::nullopt;
    if (url.scheme() == "file" && (!url.host() || url.host()->empty())) return std::nullopt;
    if (url.has_opaque_path() || !url.host()) return std::nullopt;
    auto parsed = reparse(lower + "://" + userinfo(url) + *url.host() + tail(url));
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

}  // namespace pennon_core::url_edit

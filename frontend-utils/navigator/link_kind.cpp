#include "frontend-utils/navigator/link_kind.hpp"
#include "base/text.hpp"

#include <array>

namespace pennon_navigator {
namespace {

constexpr std::array<std::string_view, 15> payment_domains = {
    "paypal.com",           "paypal.me",     "stripe.com", "checkout.com",   "adyen.com",
    "braintreegateway.com", "2checkout.com", "paddle.com", "fastspring.com", "xsolla.com",
    "paysafecard.com",      "skrill.com",    "tapjoy.com", "offertoro.com",  "adgatemedia.com",
};

// The maker's own sites; the first is its shop.
constexpr std::array<std::string_view, 15> maker_link_domains = {
    "shop.fraymark.games", "fraymark.games", "fraymark.com",      "fraymark.net",    "fraymark.io",
    "fraymark-cdn.net",    "swordtide.com",  "swordtide-cdn.com", "swordtide.net",   "swordtide.io",
    "fraymark.co.uk",      "fraymark.de",    "fraymark.eu",       "swordtide.games", "swordtide.fraymark.games",
};

// Matched as plain substrings of lower-cased text, so entries must be lower case. The slashes in
// "/store/" keep "/restore/" from matching.
constexpr std::array<std::string_view, 14> shop_words = {
    "upgrade",  "order",    "/store/", "/shop/", "tidepass",   "seafarer", "buy",
    "purchase", "checkout", "coins",   "points", "membership", "payment",  "giftcard",
};

constexpr std::array<std::string_view, 7> browser_paths = {"/gamedesignnotes", "/news",     "/wiki", "/forums", "/help",
                                                           "charpage",         "chardetail"};

bool has_any(std::string_view text, std::span<const std::string_view> parts) {
    for (std::string_view p : parts)
        if (text.find(p) != std::string_view::npos) return true;
    return false;
}

}  // namespace

std::string_view link_kind_name(LinkKind kind) { return kind == LinkKind::Purchase ? "Purchase" : "Browser"; }

bool on_any_domain(std::string_view host, std::span<const std::string_view> domains) {
    for (std::string_view d : domains) {
        if (host == d) return true;
        if (host.size() > d.size() && host.ends_with(d) && host[host.size() - d.size() - 1] == '.') return true;
    }
    return false;
}

std::string decode_lower(std::string_view text) {
    // Decoding comes before lower-casing, so "%53hop" becomes "Shop" and then "shop".
    const std::string decoded = pennon_url::percent_decode(text);
    if (pennon_url::utf8_lossy(decoded) != decoded) return pennon::ascii_lowercase(text);
    return pennon::ascii_lowercase(decoded);
}

LinkKind classify(const pennon_url::Url& url) {
    if ((url.scheme() != "http" && url.scheme() != "https") || !url.host()) return LinkKind::Browser;
    std::string host = *url.host();
    while (!host.empty() && host.back() == '.') host.pop_back();
    host = pennon::ascii_lowercase(host);
    if (host.size() >= 4 && host.starts_with("www.")) host.erase(0, 4);
    if (on_any_domain(host, payment_domains)) return LinkKind::Purchase;
    if (!on_any_domain(host, maker_link_domains)) return LinkKind::Browser;
    if (on_any_domain(host, std::span(maker_link_domains).first(1)) || host.starts_with("forums.") ||
        host.starts_with("wiki."))
        return LinkKind::Browser;
    std::string path = decode_lower(url.path());
    for (std::size_t at; (at = path.find("//")) != std::string::npos;) path.replace(at, 2, "/");
    // Tested before the shop words, so "/news/buy-coins" stays `Browser`. The query has no say
    // here.
    if (has_any(path, browser_paths)) return LinkKind::Browser;
    const std::string query = url.query() ? decode_lower(*url.query()) : std::string();
    for (std::string_view word : shop_words)
        if (path.find(word) != std::string::npos || query.find(word) != std::string::npos) return LinkKind::Purchase;
    return LinkKind::Browser;
}

}  // namespace pennon_navigator

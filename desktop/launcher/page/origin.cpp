/*
 * Reduces an address to its origin, a string that two pages can be compared by. origin_of parses
 * the text and leaves the form of the result to serialised_origin, which takes a URL that is
 * already parsed.
 */
#include "desktop/launcher/page/origin.hpp"

#include <fmt/format.h>

namespace pennon_launcher {

// Path, query and fragment are left out, so two pages of one site give equal strings.
std::string serialised_origin(const pennon_url::Url& url) {
    const std::string& s = url.scheme();
    bool tuple = s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp";
    // A listed scheme without a host is treated as opaque too. Since unrelated addresses share the
    // text "null", callers must refuse it before comparing for equality.
    if (!tuple || !url.host()) return "null";
    // The port is written only if the parsed URL reports one, so both sides of a comparison should
    // go through this function.
    if (auto port = url.port()) return fmt::format("{}://{}:{}", s, *url.host(), *port);
    return fmt::format("{}://{}", s, *url.host());
}

// None means unreadable, while the string "null" means a readable address with an opaque origin;
// callers have to handle both.
std::optional<std::string> origin_of(std::string_view address) {
    auto url = pennon_url::Url::parse(address);
    if (!url) return std::nullopt;
    return serialised_origin(*url);
}

}  // namespace pennon_launcher

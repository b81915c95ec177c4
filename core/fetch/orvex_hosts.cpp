/*
 * Tests whether an http or https URL's host is on a table of host names, and hands out the two
 * tables built into the program. The tables are passed to is_on as spans without their filler
 * entry.
 */
#include "core/fetch/orvex_hosts.hpp"

#include <array>

#include "url/url.hpp"

namespace pennon_core::orvex_hosts {
namespace {

// Made from the build's settings; a leading empty entry keeps the arrays non-empty.
#include "core/fetch/orvex_host_tables.inc"

template <std::size_t N>
std::span<const std::string_view> entries(const std::array<std::string_view, N>& table) {
    // The first entry is a filler, so the span starts after it; this needs a table of at least one
    // entry.
    return std::span<const std::string_view>(table).subspan(1);
}

}  // namespace

bool is_on(std::string_view text, std::span<const std::string_view> table) {
    auto url = pennon_url::Url::parse(text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || !url->host()) return false;
    const std::string& host = *url->host();
    for (std::string_view entry : table) {
        if (host == entry) return true;
        // With the entry "example.com", "play.example.com" passes and "myexample.com" doesn't,
        // since no dot comes before the entry. The size test keeps the index in range.
        if (host.size() > entry.size() && host.ends_with(entry) && host[host.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

std::span<const std::string_view> game_hosts() { return entries(kGameHosts); }
std::span<const std::string_view> sticky_panel_hosts() { return entries(kStickyPanelHosts); }

}  // namespace pennon_core::orvex_hosts

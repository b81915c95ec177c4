/*
 * Cuts outside text down to what goes in the log: an address to its host, and a page message to at
 * most 24 plain characters of its first line. log_ignored_request joins that shortened command
 * with a reason, and goes quiet after five lines per process.
 */
#include "desktop/launcher/log/log.hpp"

#include "url/url.hpp"

#include <fmt/format.h>

#include <atomic>

namespace pennon_launcher {

// Path, query and user name are left out of the result, so a caller can log it without writing the
// full address.
std::string log_host(std::string_view address) {
    auto url = pennon_url::Url::parse(address);
    // The three tests run in this order because each one dereferences what the one before checked;
    // a URL can parse and still have no host, as a mailto one does.
    if (!url || !url->host() || url->host()->empty()) return "(no host)";
    return *url->host();
}

// Returns an empty string when the first line is empty or has no character that passes the filter.
std::string ignored_request_command(std::string_view message) {
    // Without a line break find gives npos, and substr then takes the whole message.
    std::string_view first = message.substr(0, message.find('\n'));
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    std::string kept;
    for (char c : first) {
        // Other characters are dropped rather than ending the scan: "re port!" becomes "report".
        // Quotes and control characters therefore can't reach the log line.
        bool ok = c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!ok) continue;
        kept += c;
        // Stops at 24 kept characters, not 24 read ones, so skipped characters don't use up the
        // limit.
        if (kept.size() == 24) break;
    }
    return kept;
}

void log_ignored_request(std::string_view reason, std::string_view message) {
    static std::atomic<unsigned> ignored{0};
    // fetch_add returns the count before adding: the first five calls read 0 to 4 and log, the
    // sixth reads 5 and returns. The count is atomic and shared by all callers, whatever their
    // reason.
    if (ignored.fetch_add(1) >= 5) return;
    log(fmt::format("Ignored a page request (\"{}\"): {}", ignored_request_command(message), reason));
}

}  // namespace pennon_launcher

/*
 * Tests a host for being a listed domain or ending in a dot plus one, so "notfraymark.com" fails.
 * Bytes are compared exactly: the host must come in lower case.
 */
#include "frontend-utils/navigator/maker.hpp"

#include <array>

namespace pennon_navigator {
namespace {
constexpr std::array<std::string_view, 9> maker_domains = {
    "fraymark.games", "fraymark.com",      "fraymark.net",  "fraymark.io",  "fraymark-cdn.net",
    "swordtide.com",  "swordtide-cdn.com", "swordtide.net", "swordtide.io",
};
}  // namespace

bool is_maker_host(std::string_view host) {
    for (std::string_view d : maker_domains) {
        if (host == d) return true;
        if (host.size() > d.size() && host.ends_with(d) && host[host.size() - d.size() - 1] == '.') return true;
    }
    return false;
}

}  // namespace pennon_navigator

#include "desktop/launcher/signin/at_the_game.hpp"

#include "url/url.hpp"

#include <fmt/format.h>

namespace pennon_launcher {

bool at_the_game(std::string_view address, std::string_view game_host) {
    auto url = pennon_url::Url::parse(address);
    if (!url || !url->host() || *url->host() != game_host) return false;
    return !url->path().starts_with("/cdn-cgi/");
}

bool sign_in_may_load(std::string_view address) {
    auto url = pennon_url::Url::parse(address);
    if (!url) return false;
    const std::string& s = url->scheme();
    return s == "http" || s == "https" || s == "data" || s == "blob" || s == "about";
}

std::string sign_in_title(std::string_view game_host) { return fmt::format("Sign in to {}", game_host); }

}  // namespace pennon_launcher

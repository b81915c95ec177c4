#include "desktop/launcher/start/http_request.hpp"
#include "desktop/launcher/start/page_access.hpp"

namespace pennon_launcher {

bool is_sign_in(const pennon_url::Url& target) {
    const std::string suffix = PENNON_LAUNCHER_GATE_SUFFIX;
    if (target.host() && target.host()->ends_with(suffix)) return true;
    return target.path().starts_with("/cdn-cgi/access/login");
}

std::optional<pennon_url::Url> access_check(const pennon_url::Url& game, const std::optional<std::string>& cookie) {
    HttpRequest request;
    request.head = true;
    request.timeout = std::chrono::seconds(5);
    request.cookie = cookie;
    auto answer = http_request(game, request);
    if (!answer || answer->status < 300 || answer->status > 399 || !answer->location) return std::nullopt;
    auto target = pennon_url::Url::parse(*answer->location, &game);
    if (!target || !is_sign_in(*target)) return std::nullopt;
    return std::move(*target);
}

}  // namespace pennon_launcher

#pragma once
// The access gate's sign-in cookie, as the launcher's web views would send it
// to a game's address, and how it travels on to a player.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace pennon_launcher {

inline constexpr std::string_view ACCESS_COOKIE_NAME = "CF_Authorization";
// The player's environment carries the cookie ("name=value"), never its command
// line: /proc/PID/environ is readable by the same user only. The player reads
// it as its "--cookie" value.
inline constexpr const char* COOKIE_ENV = "PENNON_LAUNCHER_COOKIE";

struct CookiePair {
    std::string name, value;
};

// "name=value" of the first "CF_Authorization" among the cookies, in order.
std::optional<std::string> access_cookie_of(const std::vector<CookiePair>& cookies);
// The cookie the web view would send to the address; none on any failure
// (unparsable address, no answer within about a second, no such cookie). Turns
// the main loop while it waits.
std::optional<std::string> access_cookie(WebKitWebView* view, std::string_view address);
// Whether a request to `request` may carry the cookie read for `game`: only to
// the game's own host (and scheme), so a redirect elsewhere loses it.
bool cookie_goes_to(std::string_view game, std::string_view request);

}  // namespace pennon_launcher

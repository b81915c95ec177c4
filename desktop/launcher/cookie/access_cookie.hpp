#pragma once
// The access gate's sign-in cookie, as the launcher's web views would send it
// to a game's address.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace pennon_launcher {

inline constexpr std::string_view ACCESS_COOKIE_NAME = "CF_Authorization";
struct CookiePair {
    std::string name, value;
};

// "name=value" of the first "CF_Authorization" among the cookies, in order.
std::optional<std::string> access_cookie_of(const std::vector<CookiePair>& cookies);
// The cookie the web view would send to the address; none on any failure
// (unparsable address, no answer within about a second, no such cookie). Turns
// the main loop while it waits.
std::optional<std::string> access_cookie(WebKitWebView* view, std::string_view address);
}  // namespace pennon_launcher

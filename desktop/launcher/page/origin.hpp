#pragma once
// The origin of an address as the URL standard serialises it, for comparing a
// message's sender with the launcher page.
#include "url/url.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace pennon_launcher {

// "scheme://host[:port]" for http, https, ws, wss and ftp; "null" (an opaque
// origin) for every other scheme.
std::string serialised_origin(const pennon_url::Url& url);
// None when the address doesn't parse.
std::optional<std::string> origin_of(std::string_view address);

}  // namespace pennon_launcher

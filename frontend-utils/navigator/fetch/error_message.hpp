#pragma once
// How URLs and client errors appear in the navigator's log lines and load
// errors: never with their query strings or fragments.
#include <string>
#include <string_view>

#include "platform/clock.hpp"

namespace pennon_navigator {
struct HttpError;
}

namespace pennon_navigator::fetch {

// The text before its first "?" or "#", without the user name and password
// of its authority (a URL's credentials never reach a log line).
std::string logged(std::string_view url);

// The error's text with every http(s) URL in it cut by logged(), then ": "
// and the text of each cause, uncut.
std::string error_message(const HttpError& error);
// The same cut over any text (the first step of error_message).
std::string cut_urls(std::string_view text);

// A duration as "8.000153s", "312.5ms", "12µs", "0ns".
std::string duration_text(pennon_platform::Duration d);

// "404 Not Found"; "599 <unknown status code>".
std::string status_text(unsigned status);

// A WHATWG encoding name for a label (surrounding ASCII white space and case
// ignored); empty when the label is unknown.
std::string_view encoding_for_label(std::string_view label);

// The encoding named by a Content-Type value's "charset=", to its end.
std::string_view content_type_encoding(std::string_view content_type);

}  // namespace pennon_navigator::fetch

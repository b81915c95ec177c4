#pragma once
// Changing the host or the scheme of a parsed URL, by the URL standard's
// setters: the URL is rebuilt around the new part and parsed again.
#include <expected>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace pennon_core::url_edit {

// The error's text when `host` can't be this URL's host.
std::expected<pennon_url::Url, std::string> with_host(const pennon_url::Url& url, std::string_view host);
// Refused (none) when special and non-special schemes would swap, when a
// "file" URL would get credentials or a port, or when the scheme isn't one.
std::optional<pennon_url::Url> with_scheme(const pennon_url::Url& url, std::string_view scheme);

}  // namespace pennon_core::url_edit

#pragma once
// The launcher's own two requests of a game's site (the access check and the
// page fetch), over libcurl.
#include "url/url.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>

namespace pennon_launcher {

// "Mozilla/5.0 (compatible; Orvex Games Launcher/8.1.0)".
std::string launcher_user_agent();

struct HttpAnswer {
    long status = 0;
    std::string reason;
    pennon_url::Url final_url;
    // Header values kept only when every byte is visible ASCII or tab.
    std::optional<std::string> location;
    std::optional<std::string> content_type;
    std::string body;
};

struct HttpRequest {
    bool head = false;
    // Redirects followed (at most 10); the cookie goes only to the first
    // address's host and never again once a redirect left it.
    bool follow = false;
    std::chrono::milliseconds timeout{5000};
    // The body is read only while the content type starts with "text/", to
    // at most this many bytes.
    std::size_t max_body = 0;
    std::optional<std::string> cookie;
};

struct HttpFailure {
    // The error's text with its causes joined by ": ".
    std::string text;
    // The answer's head had come: the body's reading failed.
    bool in_body = false;
};

std::expected<HttpAnswer, HttpFailure> http_request(const pennon_url::Url& url, const HttpRequest& request);

// "404 Not Found": the code and its reason phrase.
std::string status_text(long status, const std::string& reason);

}  // namespace pennon_launcher

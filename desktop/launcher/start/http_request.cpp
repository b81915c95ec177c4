#include "desktop/launcher/start/http_request.hpp"

#include "base/text.hpp"
#include "desktop/launcher/embedded_movie/text_scan.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

namespace pennon_launcher {

namespace {

struct Transfer {
    std::size_t max_body = 0;
    bool body_limit_hit = false;
    bool not_text = false;
    bool headers_done = false;
    std::string reason;
    std::optional<std::string> location;
    std::optional<std::string> content_type;
    std::string body;
};

bool visible_ascii(std::string_view v) {
    for (unsigned char c : v)
        if (!(c == '\t' || (c >= 0x20 && c < 0x7F))) return false;
    return true;
}

std::size_t launcher_header_sink(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new answer (after a 1xx): forget the last one's headers.
        t->reason.clear();
        t->location.reset();
        t->content_type.reset();
        std::size_t a = line.find(' ');
        std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
        if (b != std::string_view::npos) t->reason = std::string(line.substr(b + 1));
        return size * n;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return size * n;
    std::string name = pennon::ascii_lowercase(line.substr(0, colon));
    std::string_view value = pennon::trim_ascii_space(line.substr(colon + 1));
    if (!visible_ascii(value)) return size * n;
    if (name == "location" && !t->location) t->location = std::string(value);
    if (name == "content-type" && !t->content_type) t->content_type = std::string(value);
    return size * n;
}

std::size_t launcher_body_sink(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t len = size * n;
    if (t->max_body == 0) {
        t->not_text = true;
        return 0;
    }
    std::string type = t->content_type ? pennon::ascii_lowercase(pennon::trim_ascii_space(
                                             std::string_view(*t->content_type).substr(0, t->content_type->find(';'))))
                                       : std::string();
    if (!type.starts_with("text/")) {
        t->not_text = true;
        return 0;
    }
    std::size_t room = t->max_body - t->body.size();
    if (len >= room) {
        t->body.append(data, room);
        t->body_limit_hit = true;
        return 0;
    }
    t->body.append(data, len);
    return len;
}

void launcher_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool same_host(const pennon_url::Url& a, const pennon_url::Url& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

}  // namespace

std::string launcher_user_agent() { return "Mozilla/5.0 (compatible; Orvex Games Launcher/8.1.0)"; }

std::string status_text(long status, const std::string& reason) {
    if (reason.empty()) return std::to_string(status);
    return fmt::format("{} {}", status, reason);
}

std::expected<HttpAnswer, HttpFailure> http_request(const pennon_url::Url& url, const HttpRequest& request) {
    launcher_curl_once();
    const auto deadline = std::chrono::steady_clock::now() + request.timeout;
    pennon_url::Url current = url;
    bool cookie_allowed = true;
    for (int hop = 0;; ++hop) {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
        if (!curl) return std::unexpected(HttpFailure{"couldn't make the HTTP client"});
        CURL* c = curl.get();
        Transfer t;
        t.max_body = request.max_body;
        char error[CURL_ERROR_SIZE] = {};
        std::string href = current.href();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::unexpected(HttpFailure{"operation timed out"});
        cookie_allowed = cookie_allowed && same_host(current, url);
        std::string cookie_header = request.cookie && cookie_allowed ? "Cookie: " + *request.cookie : std::string();
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
            cookie_header.empty() ? nullptr : curl_slist_append(nullptr, cookie_header.c_str()), &curl_slist_free_all);
        curl_easy_setopt(c, CURLOPT_URL, href.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_USERAGENT, launcher_user_agent().c_str());
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, launcher_header_sink);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, launcher_body_sink);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        if (request.head) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        CURLcode rc = curl_easy_perform(c);
        bool stopped_on_purpose = rc == CURLE_WRITE_ERROR && (t.body_limit_hit || t.not_text);
        if (rc != CURLE_OK && !stopped_on_purpose) {
            std::string text = curl_easy_strerror(rc);
            if (error[0] != '\0' && text != error) text += fmt::format(": {}", error);
            long got = 0;
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &got);
            return std::unexpected(HttpFailure{std::move(text), got != 0 && !request.head});
        }
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        if (request.follow && status >= 300 && status < 400 && t.location && hop < 10) {
            auto next = pennon_url::Url::parse(*t.location, &current);
            if (next && (next->scheme() == "http" || next->scheme() == "https")) {
                current = std::move(*next);
                continue;
            }
        }
        if (request.follow && status >= 300 && status < 400 && t.location && hop >= 10)
            return std::unexpected(HttpFailure{"too many redirects"});
        return HttpAnswer{
            status,           std::move(t.reason), std::move(current), std::move(t.location), std::move(t.content_type),
            std::move(t.body)};
    }
}

}  // namespace pennon_launcher

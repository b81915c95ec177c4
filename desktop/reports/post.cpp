#include "desktop/reports/submit.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace pennon_reports::reportnow {

namespace {

std::size_t post_body_sink(char* data, std::size_t size, std::size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// Keeps the reason phrase of the last status line (after redirects none are followed).
std::size_t post_header_sink(char* data, std::size_t size, std::size_t n, void* user) {
    std::string_view line(data, size * n);
    if (line.starts_with("HTTP/")) {
        auto* reason = static_cast<std::string*>(user);
        std::size_t a = line.find(' ');
        std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
        reason->clear();
        if (b != std::string_view::npos) {
            std::string_view r = line.substr(b + 1);
            while (!r.empty() && (r.back() == '\r' || r.back() == '\n')) r.remove_suffix(1);
            *reason = r;
        }
    }
    return size * n;
}

void curl_global_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::expected<Answer, std::string> post(const std::string& url, const std::string& user_agent,
                                        const std::string& body) {
    curl_global_once();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return std::unexpected(std::string("could not make the HTTP client"));
    CURL* c = curl.get();
    Answer answer;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, "Content-Type: application/json"), &curl_slist_free_all);
    bool loopback_http = url.starts_with("http://");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, loopback_http ? "http" : "https");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, post_body_sink);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, post_header_sink);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &answer.reason);
    if (loopback_http) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(rc)));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

}  // namespace pennon_reports::reportnow

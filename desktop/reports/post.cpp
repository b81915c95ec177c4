/*
 * Sends a report's JSON with one blocking HTTP POST and returns the answer's status, reason phrase
 * and body. libcurl is loaded at run time, so its functions are called through the table from
 * curl_library. The two sinks collect the body and the reason while curl_easy_perform runs.
 */
#include "desktop/reports/submit.hpp"

#include <fmt/format.h>

#include "frontend-utils/curl/curl_library.hpp"

#include <memory>

namespace pennon_reports::reportnow {

namespace {

std::size_t post_body_sink(char* data, std::size_t size, std::size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    // Returning any other count would make libcurl abort the transfer.
    return size * n;
}

// Keeps the reason phrase of the last status line (after redirects none are followed).
std::size_t post_header_sink(char* data, std::size_t size, std::size_t n, void* user) {
    std::string_view line(data, size * n);
    if (line.starts_with("HTTP/")) {
        auto* reason = static_cast<std::string*>(user);
        // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 are found, and the reason is "Not
        // Found". Clearing it first means that a status line without a phrase leaves no text from
        // an earlier one.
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

}  // namespace

std::expected<Answer, pennon::Error> post(const std::string& url, const std::string& user_agent,
                                          const std::string& body) {
    const auto& lib = pennon_curl::curl_library();
    if (!lib) return std::unexpected(pennon::Error(fmt::format("libcurl couldn't be loaded: {}", lib.error())));
    const pennon_curl::CurlLibrary& curl = *lib;
    std::unique_ptr<CURL, decltype(curl.curl_easy_cleanup)> handle(curl.curl_easy_init(), curl.curl_easy_cleanup);
    if (!handle) return std::unexpected(pennon::Error("could not make the HTTP client"));
    CURL* c = handle.get();
    Answer answer;
    // libcurl doesn't copy the list, so it has to live until the transfer is over.
    std::unique_ptr<curl_slist, decltype(curl.curl_slist_free_all)> headers(
        curl.curl_slist_append(nullptr, "Content-Type: application/json"), curl.curl_slist_free_all);
    bool loopback_http = url.starts_with("http://");
    curl.curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl.curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, loopback_http ? "http" : "https");
    curl.curl_easy_setopt(c, CURLOPT_POST, 1L);
    // The body isn't copied either, so the caller's string must stay unchanged during the call.
    // The explicit size lets it hold NUL bytes.
    curl.curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl.curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl.curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl.curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent.c_str());
    curl.curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    curl.curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl.curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, post_body_sink);
    curl.curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
    curl.curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, post_header_sink);
    curl.curl_easy_setopt(c, CURLOPT_HEADERDATA, &answer.reason);
    if (loopback_http) curl.curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    CURLcode rc = curl.curl_easy_perform(c);
    // Failures of the transfer end here. An HTTP status such as 404 or 500 is no error to this
    // function: it comes back in the Answer for the caller to judge.
    if (rc != CURLE_OK) return std::unexpected(pennon::Error(curl.curl_easy_strerror(rc)));
    curl.curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

}  // namespace pennon_reports::reportnow

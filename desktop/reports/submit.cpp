/*
 * Sends one problem report over HTTP and turns the server's answer into an Outcome. A submit call
 * builds the payload, checks the time of the last accepted send, picks the address, posts, and
 * sorts the answer by status code. The address comes from a test endpoint, a user's switch or the
 * build's setting, and the first two are cut down to scheme, host and port by service_origin. The
 * test endpoint is process-wide state behind a mutex, while the last send time lives in a file, so
 * the pause carries over a restart.
 */
#include "desktop/reports/submit.hpp"

#include "base/log.hpp"
#include "base/switches.hpp"
#include "base/text.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/report.hpp"
#include "desktop/reports/session.hpp"
#include "desktop/reports/settings.hpp"
#include "desktop/reports/text_ops.hpp"
#include "url/url.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace pennon_reports::reportnow {

namespace {

constexpr const char* SUBMIT_TARGET = "pennon_reports::reportnow";

std::mutex test_endpoint_mutex;
std::optional<std::string> test_endpoint;

bool loopback_host(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 written as four decimal parts.
    int parts = 0;
    std::string_view rest = host;
    for (;;) {
        std::size_t dot = rest.find('.');
        std::string_view part = rest.substr(0, dot);
        unsigned v = 256;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        // from_chars would read "1x" as 1, so the end pointer must reach the end of the part; a
        // number too large for unsigned comes back as an error.
        if (part.empty() || ec != std::errc{} || p != part.data() + part.size() || v > 255) return false;
        if (parts == 0 && v != 127) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return parts == 4;
}

std::uint64_t epoch_seconds(std::chrono::system_clock::time_point now) {
    auto s = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

// The folder is made first because an ofstream creates no missing parents. Truncation keeps the
// tail of a longer old value from following the new digits.
void write_last_send(const std::filesystem::path& reports, std::uint64_t seconds) {
    create_private_folders(reports);
    std::ofstream out(reports / "last-send", std::ios::binary | std::ios::trunc);
    out << seconds;
}

}  // namespace

std::optional<std::string> service_origin(std::string_view base, bool loopback_only) {
    auto url = pennon_url::Url::parse(base);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) return std::nullopt;
    bool loopback = loopback_host(url->host().value_or(""));
    // A report carries the user's machine facts: plain HTTP only to this machine.
    if ((loopback_only || url->scheme() == "http") && !loopback) return std::nullopt;
    // Only the parsed origin is kept, so nothing else in the text can steer it.
    std::string origin = fmt::format("{}://{}", url->scheme(), *url->host());
    if (url->port()) origin += fmt::format(":{}", *url->port());
    return origin;
}

// A refused base leaves an endpoint set earlier in place. Once one is set, report_address no
// longer looks at the user's switch.
bool use_test_endpoint(std::string_view base) {
    auto origin = service_origin(base, true);
    if (!origin) return false;
    std::lock_guard lock(test_endpoint_mutex);
    test_endpoint = *origin;
    return true;
}

std::string report_address() {
    std::lock_guard lock(test_endpoint_mutex);
    std::string base = test_endpoint ? *test_endpoint : std::string(settings::ENDPOINT);
    if (!test_endpoint) {
        if (const char* chosen = pennon::read_switch(REPORT_SERVER_VARIABLE); chosen && *chosen) {
            if (auto origin = service_origin(chosen, false)) {
                base = *origin;
            } else {
                // The address is worked out again for each send, so the flag limits this warning
                // to once per process. The build's endpoint stays in use after it.
                static std::once_flag said;
                std::call_once(said, [&] {
                    PENNON_WARN(SUBMIT_TARGET, "{}=\"{}\" is not an https address (or http on this machine): ignored",
                                REPORT_SERVER_VARIABLE, chosen);
                });
            }
        }
    }
    if (base.empty()) return {};
    return base + "/api/crash/ReportNow";
}

// A missing, empty, malformed or overflowing value gives none, which submit treats as no earlier
// send. The whole text must be digits after trimming and one optional plus sign, which from_chars
// itself does not accept: "+12" gives 12, "12x" gives none.
std::optional<std::uint64_t> read_last_send(const std::filesystem::path& reports) {
    std::ifstream in(reports / "last-send", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::string_view t = pennon::trim_white_space(text);
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
    return v;
}

// The names are tried in order and an unusable value falls through to the next:
// {"id":"","bugID":7} gives "7". Parsing is told not to throw, so a body that is not JSON gives
// none.
std::optional<std::string> answer_id(std::string_view body) {
    auto v = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (v.is_discarded() || !v.is_object()) return std::nullopt;
    for (const char* name : {"id", "ID", "bugID", "reportID"}) {
        auto it = v.find(name);
        if (it == v.end()) continue;
        if (it->is_number()) return it->dump();
        if (it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
    }
    return std::nullopt;
}

// Without a usable "message" text, the trimmed body itself is shown, so a plain text answer still
// reaches the user.
std::string rejection_message(std::string_view body) {
    auto v = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (!v.is_discarded() && v.is_object()) {
        auto it = v.find("message");
        if (it != v.end() && it->is_string() && !it->get<std::string>().empty())
            return cap(it->get<std::string>(), 300);
    }
    return cap(pennon::trim_white_space(body), 300);
}

Outcome submit(const std::filesystem::path& reports, const Report& report, const ManualParts& parts,
               std::string_view device_id, std::chrono::system_clock::time_point now) {
    Payload body = payload(report, parts, device_id);
    std::uint64_t n = epoch_seconds(now);
    if (auto t = read_last_send(reports)) {
        std::uint64_t since = n > *t ? n - *t : 0;
        // The first test ignores a stored time more than the pause ahead of now, so a clock set
        // back cannot block sending for long. With now at 1000, a stored 1400 lets the report go,
        // while 1100 counts as zero seconds ago and gives TooSoon. A stored 1000 blocks through
        // 1180 and lets 1181 pass.
        if (*t <= n + PAUSE_SECONDS && since <= PAUSE_SECONDS) return TooSoon{};
    }
    std::string address = report_address();
    if (address.empty()) return Failed{"this build has no report address"};
    auto answer = post(address, fmt::format("OrvexLauncher/{}", report.app.version), body.to_json());
    if (!answer) return Failed{answer.error().message()};
    std::string text = chars::lossy(answer->body);
    long status = answer->status;
    if (status >= 200 && status <= 299) {
        PENNON_INFO(SUBMIT_TARGET, "Sent a report: {} {} {}", status, answer->reason, cap(text, 300));
        Sent sent{answer_id(text)};
        // The time is stored just for a 2xx answer, so a failed, busy or rejected attempt can be
        // repeated at once. It is the time taken before the post.
        write_last_send(reports, n);
        return sent;
    }
    if (status == 400) {
        std::string message = rejection_message(text);
        PENNON_WARN(SUBMIT_TARGET, "The server rejected a report (400): {}", message);
        return Rejected{message};
    }
    if (status == 429) return Busy{};
    return Failed{fmt::format("the server answered {}", status)};
}

}  // namespace pennon_reports::reportnow

#pragma once
// Sending a problem report to the maker's report service, at most once in
// three minutes, only when the user asks.
#include "base/error.hpp"
#include "desktop/reports/payload.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace pennon_reports::reportnow {

struct Sent {
    std::optional<std::string> id;
    bool operator==(const Sent&) const = default;
};
struct TooSoon {
    bool operator==(const TooSoon&) const = default;
};
struct Busy {
    bool operator==(const Busy&) const = default;
};
struct Rejected {
    std::string message;
    bool operator==(const Rejected&) const = default;
};
struct Failed {
    std::string text;
    bool operator==(const Failed&) const = default;
};
using Outcome = std::variant<Sent, TooSoon, Busy, Rejected, Failed>;

inline constexpr std::uint64_t PAUSE_SECONDS = 180;

Outcome submit(const std::filesystem::path& reports, const Report& report, const ManualParts& parts,
               std::string_view device_id, std::chrono::system_clock::time_point now);

struct Answer {
    long status = 0;
    std::string reason, body;
};
// POSTs `body` as JSON to `url` (30 s in all, 10 s to connect; TLS verified
// against the system's CAs).
std::expected<Answer, pennon::Error> post(const std::string& url, const std::string& user_agent,
                                          const std::string& body);

// The report service's base address a user or packager chooses, in place of
// the build's: "https://host[:port]", or "http://" for this machine alone.
inline constexpr const char* REPORT_SERVER_VARIABLE = "PENNON_REPORT_SERVER";

// The origin ("scheme://host[:port]") of a report service's address: https,
// or http on a loopback host; only loopback hosts with `loopback_only`.
std::optional<std::string> service_origin(std::string_view base, bool loopback_only);
// For tests: sends to `base` (http://host:port) instead of the build's
// endpoint. Refused (false) unless the host is a loopback address.
bool use_test_endpoint(std::string_view base);
// The address reports go to: the test endpoint, else PENNON_REPORT_SERVER,
// else the build's; empty when there is none.
std::string report_address();

// "last-send": a time in whole seconds since the epoch, or none.
std::optional<std::uint64_t> read_last_send(const std::filesystem::path& reports);
// The id of a 2xx answer's body.
std::optional<std::string> answer_id(std::string_view body);
// The message of a 400 answer's body, at most 300 characters.
std::string rejection_message(std::string_view body);

}  // namespace pennon_reports::reportnow

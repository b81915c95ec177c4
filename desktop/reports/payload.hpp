#pragma once
// The request body of a problem report: fourteen members in wire order, each
// text cut to its limit in characters.
#include "desktop/reports/report.hpp"
#include "desktop/reports/report_reasons.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennon_reports {

// The user's parts of a report beside the `Report`.
struct ManualParts {
    std::string description, character;
    std::optional<std::string> crash_text;
    std::optional<std::string> log_digest;  // gzip of the digest's JSON
    bool alt_engine_numbers = false;
};

namespace reportnow {

struct Payload {
    std::uint32_t app_id = 0, category_id = 0, engine_type = 0;
    std::string engine_version, server_desc, gamechar, email_address, resolution, short_desc, long_desc, crash_desc,
        problem_name, problem_desc, device_id;

    std::vector<std::pair<std::string, std::string>> fields() const;
    std::string to_json() const;
};

Payload payload(const Report& report, const ManualParts& parts, std::string_view device_id);
std::string problem_label(const Report& report);
std::vector<std::string> long_lines(const Report& report, bool short_form);
std::uint32_t engine_type(const Report& report, bool alt_engine_numbers);

struct Game {
    std::uint32_t app;
    std::string title;
};
Game game_of(std::string_view game_id);

}  // namespace reportnow
}  // namespace pennon_reports

// The log filter directives (PENNON_LOG) and the switch flag reader over
// arbitrary bytes.
#include "base/log_filter.hpp"
#include "base/switches.hpp"
#include "base/text.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pennon::log::ParsedFilter parsed = pennon::log::parse_filter(text);
    // Every directive kept names a valid target; every piece is either taken or reported.
    std::size_t pieces = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string_view::npos) end = text.size();
        // The filter trims the six C-locale spaces around each directive.
        if (!pennon::trim_ascii_space(text.substr(pos, end - pos)).empty()) ++pieces;
        pos = end + 1;
    }
    if (parsed.applied + parsed.problems.size() != pieces) std::abort();
    for (const auto& d : parsed.filter.directives) {
        if (!pennon::log::is_valid_target(d.target)) std::abort();
        // A directive's own target gets its level.
        if (parsed.filter.threshold(d.target) != d.level) std::abort();
    }
    (void)parsed.filter.threshold(text);
    (void)pennon::parse_flag(text);
    return 0;
}

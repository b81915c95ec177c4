#pragma once
// The log filter: which levels of which targets pass. Written as directives,
// "warn,pennon_core=info,avm_trace=info": a bare level sets the level of every
// target; target=level sets it for a target and every module below it. A target
// matches on "::" boundaries ("pennon_core" covers "pennon_core::player" but not
// "pennon_core_x"), and the longest matching target wins.
#include "base/log.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pennon::log {

struct Directive {
    std::string target;
    Level level;  // the least severe level shown; Off shows nothing
};

struct Filter {
    Level global = Level::Warn;
    // Level for the program's own modules (is_own_module) that no directive names.
    std::optional<Level> own_modules;
    std::vector<Directive> directives;

    // Warnings from everything; information from the program's own modules and
    // from "avm_trace".
    static Filter default_filter();

    // The least severe level shown for this target.
    Level threshold(std::string_view target) const;
    bool enabled(std::string_view target, Level level) const { return level >= threshold(target); }
};

// The result of reading directives: the filter made of every valid directive,
// and one English sentence for each directive that was ignored.
struct ParsedFilter {
    Filter filter;
    std::vector<std::string> problems;
    std::size_t applied = 0;  // directives taken
};

// Reads a directive list. Unknown levels and malformed targets are reported in
// `problems` and skipped; the rest still applies. Without a bare level the global
// level is warn. The own-modules rule of the default filter does not apply: the
// directives replace the default.
ParsedFilter parse_filter(std::string_view directives);

// A level name, any case: trace, debug, info, warn (or warning), error, off.
std::optional<Level> parse_level(std::string_view name);
std::string_view level_name(Level level);

// Whether the target belongs to the program itself rather than to scripts. Its
// first path segment is one of the program's package namespaces: "pennon" and
// "pennon_*", "strata_*", "swf", "lso_codec", "flv_reader", "nellymoser_decoder",
// "h263_*", "vp6_*", "agal_ir" and "pixelbender_ir".
bool is_own_module(std::string_view target);

// A well-formed target: identifiers ([A-Za-z_][A-Za-z0-9_]*) joined by "::".
bool is_valid_target(std::string_view target);

// The environment variable holding the directives.
inline constexpr const char* filter_variable = "PENNON_LOG";

// The process-wide filter. Until set, it comes from PENNON_LOG when that holds at
// least one valid directive, else it is the default filter; directives that were
// ignored are logged as warnings, once.
void set_filter(Filter filter);
Filter current_filter();

// Reads PENNON_LOG again (as at start) and logs its problems again.
void reload_from_environment();

}  // namespace pennon::log

#pragma once
// Logging with levels and targets (a module path such as "pennon_core::player",
// or "avm_trace" for script output), filtered by the PENNON_LOG directives.
#include <fmt/core.h>

#include <string_view>

#include "base/fmt_shared.hpp"

namespace pennon::log {

enum class Level : unsigned char { Trace, Debug, Info, Warn, Error, Off };

// Whether a line of this level for this target passes the filter. Cheap: the
// macros below ask before formatting anything.
bool enabled(std::string_view target, Level level);

// Queues one line (already formatted) for every installed writer. Never waits
// for a writer: when they fall behind, the oldest queued lines are dropped and
// the drop is reported.
void write(std::string_view target, Level level, std::string_view message);

// Waits until the lines queued so far are written, at most about two seconds
// (a stuck terminal must not hold up a panic or the exit).
void flush();

}  // namespace pennon::log

#define PENNON_LOG_AT(level, target, ...)                                        \
    do {                                                                         \
        if (::pennon::log::enabled((target), (level)))                           \
            ::pennon::log::write((target), (level), ::fmt::format(__VA_ARGS__)); \
    } while (0)

#define PENNON_TRACE(target, ...) PENNON_LOG_AT(::pennon::log::Level::Trace, target, __VA_ARGS__)
#define PENNON_DEBUG(target, ...) PENNON_LOG_AT(::pennon::log::Level::Debug, target, __VA_ARGS__)
#define PENNON_INFO(target, ...) PENNON_LOG_AT(::pennon::log::Level::Info, target, __VA_ARGS__)
#define PENNON_WARN(target, ...) PENNON_LOG_AT(::pennon::log::Level::Warn, target, __VA_ARGS__)
#define PENNON_ERROR(target, ...) PENNON_LOG_AT(::pennon::log::Level::Error, target, __VA_ARGS__)

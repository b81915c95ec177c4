#pragma once
// Writers over spdlog sinks (standard output, files). The line layout is
// "2026-12-16T19:52:22.123456Z warning pennon_core::player: message", in UTC.
#include "base/log_writer.hpp"

#include <spdlog/common.h>

namespace pennon::log {

inline constexpr std::string_view standard_pattern = "%Y-%m-%dT%H:%M:%S.%fZ %l %n: %v";

// A writer that hands each line to the sink, laid out with standard_pattern.
std::shared_ptr<Writer> make_sink_writer(spdlog::sink_ptr sink);

}  // namespace pennon::log

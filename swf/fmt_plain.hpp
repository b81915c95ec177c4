#pragma once
#include <fmt/core.h>

// Formatters of this package take no format spec.
struct swf_plain_formatter {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
};

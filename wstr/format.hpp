#pragma once
// Text formatting of Flash strings: "{}" writes the text (unpaired surrogates as
// U+FFFD), "{:?}" writes it quoted and escaped, for logs.
#include <fmt/core.h>

#include <string>

#include "wstr/common.hpp"

namespace pennon_wstr {

namespace ops {
fmt::appender str_fmt(WStr s, fmt::appender out);
fmt::appender str_debug_fmt(WStr s, fmt::appender out);
}  // namespace ops

// Convenience for logs and tests: the displayed and the debug text.
std::string to_display(WStr s);
std::string to_debug(WStr s);

struct WStrFormatSpec {
    bool debug = false;
    constexpr auto parse(fmt::format_parse_context& ctx) {
        auto it = ctx.begin();
        if (it != ctx.end() && *it == '?') {
            debug = true;
            ++it;
        }
        if (it != ctx.end() && *it != '}') ctx.on_error("invalid format for a string");
        return it;
    }
};

}  // namespace pennon_wstr

template <>
struct fmt::formatter<pennon_wstr::WStr> : pennon_wstr::WStrFormatSpec {
    template <class FormatContext>
    typename FormatContext::iterator format(pennon_wstr::WStr s, FormatContext& ctx) const {
        return debug ? pennon_wstr::ops::str_debug_fmt(s, ctx.out()) : pennon_wstr::ops::str_fmt(s, ctx.out());
    }
};

template <>
struct fmt::formatter<pennon_wstr::WString> : pennon_wstr::WStrFormatSpec {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_wstr::WString& s, FormatContext& ctx) const {
        return debug ? pennon_wstr::ops::str_debug_fmt(s.as_wstr(), ctx.out())
                     : pennon_wstr::ops::str_fmt(s.as_wstr(), ctx.out());
    }
};

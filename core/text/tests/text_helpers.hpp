#pragma once
// Small helpers of the text tests: strings from UTF-8 and back.
#include <string>

#include "core/text/text_format.hpp"
#include "wstr/utf8.hpp"

namespace pennon_text::testing {

inline pennon_wstr::WString W(std::string_view utf8) { return pennon_wstr::WString::from_utf8(utf8); }

inline std::string U(pennon_wstr::WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

inline SharedStr S(std::string_view utf8) { return SharedStr(W(utf8)); }

// The span lengths in order.
inline std::vector<std::size_t> lengths(const FormatSpans& fs) {
    std::vector<std::size_t> out;
    for (const auto& s : fs.spans()) out.push_back(s.span_length);
    return out;
}

// The invariants every operation keeps.
inline bool canonical(const FormatSpans& fs) {
    const auto& spans = fs.spans();
    if (spans.empty()) return false;
    std::size_t total = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        total += spans[i].span_length;
        if (spans[i].span_length == 0 && spans.size() > 1) return false;
        if (i > 0 && spans[i - 1].equal_format(spans[i])) return false;
    }
    return total == fs.text().len();
}

}  // namespace pennon_text::testing

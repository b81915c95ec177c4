// Display and debug text of Flash strings.
#include "wstr/format.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "base/fmt_shared.hpp"
#include "wstr/utf8.hpp"
#include "wstr/utf8_encode.hpp"

namespace pennon_wstr {

namespace {

// Turns 16-bit units into UTF-8 text for fmt, either plain or quoted and escaped. Both forms
// decode units through one walker that joins surrogate pairs and flags lone halves, and each
// decides what to write for a flagged one. The output iterator is passed by reference through the
// small writers, so each write continues where the last one ended. A sorted range table decides
// which characters the debug form escapes.
struct Range {
    char32_t lo, hi;
};

// Characters a log line should show escaped: controls, white space other than
// the space, format characters, combining marks and non-characters. A compact
// approximation of the Unicode properties; debug text is for logs only.
constexpr Range NOT_PRINTABLE[] = {
    {0x0000, 0x001F},   {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x0300, 0x036F},   {0x0483, 0x0489},
    {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},   {0x05C4, 0x05C5},   {0x05C7, 0x05C7},
    {0x0600, 0x0605},   {0x0610, 0x061A},   {0x061C, 0x061C},   {0x064B, 0x065F},   {0x0670, 0x0670},
    {0x06D6, 0x06DD},   {0x06DF, 0x06E4},   {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x070F, 0x070F},
    {0x08E2, 0x08E2},   {0x1680, 0x1680},   {0x180E, 0x180E},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},
    {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},   {0x20D0, 0x20F0},
    {0x3000, 0x3000},   {0x302A, 0x302F},   {0x3099, 0x309A},   {0xFDD0, 0xFDEF},   {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},   {0xFEFF, 0xFEFF},   {0xFF9E, 0xFF9F},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

bool is_printable(char32_t c) {
    if ((c & 0xFFFE) == 0xFFFE) return false;  // the non-characters of every plane
    const auto* end = std::end(NOT_PRINTABLE);
    // Finds the first range starting after c, then steps back to the only one that could hold it.
    // This needs the table sorted by lo and free of overlaps. For 0x05C0 the step back lands on
    // 0x05BF to 0x05BF, so it counts as printable.
    const auto* it =
        std::upper_bound(std::begin(NOT_PRINTABLE), end, c, [](char32_t v, const Range& r) { return v < r.lo; });
    if (it == std::begin(NOT_PRINTABLE)) return true;
    --it;
    return c > it->hi;
}

void put(fmt::appender& out, std::string_view s) { out = std::copy(s.begin(), s.end(), out); }

void put_char(fmt::appender& out, char32_t c) {
    // Four bytes is the longest UTF-8 form of a code point.
    char buf[4];
    put(out, std::string_view(buf, encode_utf8(c, buf)));
}

// Calls f(code point, is_unpaired_surrogate) for each character of s.
template <class F>
void for_each_char(WStr s, F&& f) {
    const uint32_t n = s.len();
    if (!s.is_wide()) {
        for (uint32_t i = 0; i < n; ++i) f(char32_t(s.bytes_ptr()[i]), false);
        return;
    }
    const uint16_t* u = s.wide_ptr();
    for (uint32_t i = 0; i < n;) {
        const uint16_t c = u[i];
        // The i + 1 < n test must precede the reads of u[i + 1], since a high surrogate may be the
        // last unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            f(0x10000 + ((char32_t(c) - 0xD800) << 10) + (u[i + 1] - 0xDC00), false);
            i += 2;
        } else {
            f(char32_t(c), c >= 0xD800 && c <= 0xDFFF);
            i += 1;
        }
    }
}

}  // namespace

namespace ops {

// The ASCII part is copied as it stands; only the rest is decoded and encoded again character by
// character.
fmt::appender str_fmt(WStr s, fmt::appender out) {
    const WStrToUtf8 split(s);
    put(out, split.ascii());
    for_each_char(split.rest(), [&](char32_t c, bool unpaired) { put_char(out, unpaired ? char32_t{0xFFFD} : c); });
    return out;
}

fmt::appender str_debug_fmt(WStr s, fmt::appender out) {
    put(out, "\"");
    for_each_char(s, [&](char32_t c, bool unpaired) {
        // Quotes and backslashes count as printable, so they must be caught here or they would
        // blur the end of the quoted text. Each return ends only the current character.
        switch (c) {
            case 0: put(out, "\\0"); return;
            case '\t': put(out, "\\t"); return;
            case '\n': put(out, "\\n"); return;
            case '\r': put(out, "\\r"); return;
            case '"': put(out, "\\\""); return;
            case '\'': put(out, "\\'"); return;
            case '\\': put(out, "\\\\"); return;
            default: break;
        }
        if (unpaired || !is_printable(c)) {
            out = fmt::format_to(out, "\\u{{{:x}}}", static_cast<uint32_t>(c));
        } else {
            put_char(out, c);
        }
    });
    put(out, "\"");
    return out;
}

}  // namespace ops

std::string to_display(WStr s) { return fmt::format("{}", s); }
std::string to_debug(WStr s) { return fmt::format("{:?}", s); }

}  // namespace pennon_wstr

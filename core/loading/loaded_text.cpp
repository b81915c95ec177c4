/*
 * Decodes loaded bytes to UTF-8 text and splits form text into name and value pairs. The public
 * decoders differ in which byte order marks they honour, what they do without one and how they
 * treat damaged input, while sharing the same UTF-8, UTF-16 and Windows-1252 helpers. A form is
 * decoded as a whole first, then cut at its separators, and only then are the escapes in each
 * piece resolved. The code page choice has to agree between decoding and unescaping, which is why
 * decode_form_body hands back a flag with the text.
 */
#include "core/loading/loaded_text.hpp"

#include <optional>

#include "wstr/utf8.hpp"

namespace pennon_loading {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::string lenient_utf8(Bytes b) {
    return pennon_wstr::utils::avm1_utf8_to_str(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()))
        .into_string();
}

constexpr char16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F need the table: 0x80 gives U+20AC, while 0xE9 is already its own code point.
// The five bytes without a character there (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to themselves.
char32_t windows_1252_char(std::uint8_t b) { return b >= 0x80 && b < 0xA0 ? kHigh1252[b - 0x80] : b; }

enum class Order { Big, Little };

// Up to the first zero unit; unpaired surrogates become U+FFFD. With
// `stop_at_zero` false, every unit is kept (the web decoder).
std::string utf16(Bytes b, Order order, bool stop_at_zero) {
    std::string out;
    auto unit = [&](std::size_t i) -> char16_t {
        const std::uint8_t first = b[i];
        // A lone last byte is paired with zero: 0x41 reads as U+0041 in little order and as U+4100
        // in big order. When every unit is kept, the loop below catches that byte first and writes
        // U+FFFD instead.
        const std::uint8_t second = i + 1 < b.size() ? b[i + 1] : 0;
        return order == Order::Big ? static_cast<char16_t>(first << 8 | second)
                                   : static_cast<char16_t>(second << 8 | first);
    };
    for (std::size_t i = 0; i < b.size(); i += 2) {
        if (!stop_at_zero && i + 1 == b.size()) {
            pennon_wstr::push_utf8_char(out, U'\uFFFD');
            break;
        }
        const char16_t u = unit(i);
        if (u == 0 && stop_at_zero) break;
        // A high surrogate joins the unit after it only if that one is a low surrogate: 0xD83D and
        // 0xDE00 give 0x10000 + 0xF400 + 0x200 = U+1F600. Otherwise it is replaced alone and the
        // next unit is read in its own turn.
        if (u >= 0xD800 && u < 0xDC00 && i + 2 < b.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                pennon_wstr::push_utf8_char(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        pennon_wstr::push_utf8_char(out, u >= 0xD800 && u < 0xE000 ? U'\uFFFD' : char32_t{u});
    }
    return out;
}

// UTF-8 with every malformed sequence replaced by one U+FFFD, as the web's
// decoder does.
std::string utf8_replacing(Bytes b) {
    const std::string_view bytes(reinterpret_cast<const char*>(b.data()), b.size());
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto step = pennon_wstr::utf8_step(bytes, i);
        if (step.valid) {
            out.append(bytes.substr(i, step.valid));
            i += step.valid;
        } else {
            pennon_wstr::push_utf8_char(out, U'\uFFFD');
            // The loop relies on a non-zero skip whenever nothing valid was found; with zero it
            // would stand still.
            i += step.skip;
        }
    }
    return out;
}

// False for input shorter than the prefix, so callers may cut the prefix off once this holds.
bool starts(Bytes b, std::initializer_list<std::uint8_t> prefix) {
    if (b.size() < prefix.size()) return false;
    std::size_t i = 0;
    for (auto p : prefix)
        if (b[i++] != p) return false;
    return true;
}

std::optional<std::uint8_t> hex(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// A percent sign without two hex digits after it stays as it is, so "%4" and "%zz" come through
// unchanged. Output is not scanned again: "%2B" gives a plus sign, not a space. For "%C3%A9" the
// code page yields two characters, U+00C3 and U+00A9, whereas without it the two bytes form the
// single U+00E9.
std::string unescape(std::string_view s, bool use_codepage) {
    // With the code page each escaped byte is a character of its own; without
    // it the escapes and the text are one UTF-8 byte string.
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < s.size() && hex(s[i + 1]) && hex(s[i + 2])) {
            const auto byte = static_cast<std::uint8_t>(*hex(s[i + 1]) << 4 | *hex(s[i + 2]));
            if (use_codepage) pennon_wstr::push_utf8_char(out, windows_1252_char(byte));
            else out.push_back(static_cast<char>(byte));
            i += 2;
        } else {
            // Copied byte for byte, so with the code page the input must already be UTF-8, as
            // decode_loaded_text leaves it.
            out.push_back(c);
        }
    }
    if (use_codepage) return out;
    return lenient_utf8(Bytes(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
}

}  // namespace

std::string windows_1252_to_utf8(Bytes bytes) {
    std::string out;
    // A lower bound only: bytes from 0x80 up take two or three bytes in UTF-8.
    out.reserve(bytes.size());
    for (auto b : bytes) pennon_wstr::push_utf8_char(out, windows_1252_char(b));
    return out;
}

std::string decode_loaded_text(Bytes b, bool use_codepage) {
    // The UTF-8 mark wins even over the code page. The UTF-16 marks are looked at only without it;
    // under the code page 0xFF 0xFE are two ordinary characters.
    if (b.size() > 2 && starts(b, {0xEF, 0xBB, 0xBF})) return lenient_utf8(b.subspan(3));
    if (use_codepage) return windows_1252_to_utf8(b);
    if (b.size() < 2) return lenient_utf8(b);
    if (starts(b, {0xFE, 0xFF})) return utf16(b.subspan(2), Order::Big, true);
    if (starts(b, {0xFF, 0xFE})) return utf16(b.subspan(2), Order::Little, true);
    return lenient_utf8(b);
}

// Pairs keep their order and duplicates stay. "a=1&&b" gives (a, 1) and (b, empty), the empty
// piece being skipped, and "a=b=c" splits at the first equals sign into a and "b=c". Cutting comes
// before unescaping, so an escaped "%26" remains part of its value.
std::vector<std::pair<std::string, std::string>> parse_form(std::string_view text, bool use_codepage) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (piece.empty()) continue;
        const auto eq = piece.find('=');
        const std::string_view name = piece.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
        pairs.emplace_back(unescape(name, use_codepage), unescape(value, use_codepage));
    }
    return pairs;
}

// The flag is true only when the code page decoded the body; a UTF-8 mark turns it off even if the
// code page was asked for, so that escapes are then read as UTF-8 too.
FormText decode_form_body(Bytes b, bool use_codepage, std::uint8_t root_version) {
    const bool utf8_mark = b.size() > 2 && starts(b, {0xEF, 0xBB, 0xBF});
    if (use_codepage && !utf8_mark) return {decode_loaded_text(b, true), true};
    // Below version 6 zero units do not end UTF-16 text, malformed UTF-8 after a mark is replaced,
    // and a body without a mark is read as Windows-1252. From 6 on decode_loaded_text decides, and
    // an unmarked body is read as UTF-8.
    if (root_version < 6) {
        if (starts(b, {0xEF, 0xBB, 0xBF})) return {utf8_replacing(b.subspan(3)), false};
        if (starts(b, {0xFF, 0xFE})) return {utf16(b.subspan(2), Order::Little, false), false};
        if (starts(b, {0xFE, 0xFF})) return {utf16(b.subspan(2), Order::Big, false), false};
        return {windows_1252_to_utf8(b), false};
    }
    return {decode_loaded_text(b, false), false};
}

}  // namespace pennon_loading

namespace pennon_loading {

// Takes the bytes as they come; a leading mark is not removed.
std::string utf8_lossy(Bytes b) { return utf8_replacing(b); }

std::string strip_bom(Bytes b) {
    if (starts(b, {0xEF, 0xBB, 0xBF})) return utf8_replacing(b.subspan(3));
    const bool big = starts(b, {0xFE, 0xFF});
    if (big || starts(b, {0xFF, 0xFE})) {
        const Bytes units = b.subspan(2);
        // Clearing the lowest bit drops an odd last byte, so 5 bytes are read as 4.
        // decode_web_text keeps that byte and shows it as U+FFFD.
        return utf16(units.first(units.size() & ~std::size_t{1}), big ? Order::Big : Order::Little, false);
    }
    return utf8_replacing(b);
}

// Without a mark the text is taken as UTF-8, and zero units in UTF-16 are kept.
std::string decode_web_text(Bytes b) {
    if (starts(b, {0xEF, 0xBB, 0xBF})) return utf8_replacing(b.subspan(3));
    if (starts(b, {0xFE, 0xFF})) return utf16(b.subspan(2), Order::Big, false);
    if (starts(b, {0xFF, 0xFE})) return utf16(b.subspan(2), Order::Little, false);
    return utf8_replacing(b);
}

}  // namespace pennon_loading

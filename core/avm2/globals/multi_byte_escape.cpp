/*
 * Converts text to and from %XX escapes that stand for UTF-8 bytes. Escaping encodes the whole
 * text to UTF-8 first and then works byte by byte. Unescaping walks the text by character, gathers
 * the bytes of adjacent escapes into a run and decodes each run as a unit. Both directions stop at
 * a literal NUL character, and broken input is replaced or dropped without raising an error. The
 * two natives at the end only fetch the string argument and wrap the result in a new AvmString.
 */
#include "core/avm2/globals/multi_byte_escape.hpp"

#include <optional>
#include <string>
#include <vector>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2::globals {
namespace {

// Only ASCII letters and digits stay as they are; punctuation such as "-", "_" and "." is escaped
// too.
bool is_escape_kept(uint8_t b) noexcept {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

int hex_digit_value(char32_t c) noexcept {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

// UTF-8 with each broken sequence (its longest valid start) as U+FFFD.
void push_utf8_replacing(pennon_wstr::WString& out, const std::vector<uint8_t>& b) {
    size_t i = 0;
    while (i < b.size()) {
        const uint8_t c = b[i];
        if (c < 0x80) {
            out.push_char(c);
            ++i;
            continue;
        }
        // need is the number of continuation bytes. It stays 0 for a stray continuation byte, for
        // C0 and C1 and for F5 upwards, which makes each of these one U+FFFD.
        size_t need = 0;
        char32_t v = 0;
        // lo and hi bound the next byte. Narrowing them for the second byte rejects overlong forms
        // (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
        uint8_t lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) need = 1, v = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            need = 2, v = c & 0x0F, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        else if (c >= 0xF0 && c <= 0xF4)
            need = 3, v = c & 0x07, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        ++i;
        bool ok = need > 0;
        for (size_t k = 0; ok && k < need; ++k) {
            // The offending byte is not consumed, so it starts the next round: E2 82 41 gives
            // U+FFFD and then "A".
            if (i >= b.size() || b[i] < lo || b[i] > hi) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            v = (v << 6) | (b[i] & 0x3F);
            ++i;
            lo = 0x80, hi = 0xBF;
        }
        out.push_char(ok ? v : 0xFFFD);
    }
}

// The text's characters one at a time; an unpaired surrogate reads as
// U+FFFD and the unit after a lone high one is read again.
class ScalarWalk {
public:
    explicit ScalarWalk(pennon_wstr::WStr s) : s_(s) {}
    std::optional<char32_t> next() {
        // The index does not move at the end, so further calls keep returning nullopt.
        if (i_ >= s_.len()) return std::nullopt;
        const uint16_t u = s_.at(i_++);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i_ < s_.len()) {
                const uint16_t l = s_.at(i_);
                if (l >= 0xDC00 && l <= 0xDFFF) {
                    ++i_;
                    // Each half carries ten bits: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (l - 0xDC00);
                }
            }
            return 0xFFFD;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) return 0xFFFD;
        return u;
    }

private:
    pennon_wstr::WStr s_;
    uint32_t i_ = 0;
};

Result<Value> escape_native(Context& cx, Value, std::span<const Value> args) {
    const AvmString s = ParametersExt(args).get_string(cx, 0);
    return Value::string(AvmString::make(cx.mc(), escape_multi_byte(s.as_wstr())));
}

Result<Value> unescape_native(Context& cx, Value, std::span<const Value> args) {
    const AvmString s = ParametersExt(args).get_string(cx, 0);
    return Value::string(AvmString::make(cx.mc(), unescape_multi_byte(s.as_wstr())));
}
}  // namespace
pennon_wstr::WString escape_multi_byte(pennon_wstr::WStr text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string bytes = pennon_wstr::WStrToUtf8(text).to_utf8_lossy().into_string();
    pennon_wstr::WString out;
    for (const char c : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up could turn negative and index
        // kHex out of bounds.
        const auto b = static_cast<uint8_t>(c);
        if (b == 0) break;
        if (is_escape_kept(b)) {
            out.push_byte(b);
            continue;
        }
        // Every byte is escaped separately, so "é" becomes %C3%A9.
        out.push_byte('%');
        out.push_byte(static_cast<uint8_t>(kHex[b >> 4]));
        out.push_byte(static_cast<uint8_t>(kHex[b & 15]));
    }
    return out;
}

pennon_wstr::WString unescape_multi_byte(pennon_wstr::WStr text) {
    pennon_wstr::WString out;
    // Bytes wait here until the run ends, because one character may span several escapes: %C3%A9
    // gives "é", while %C3x%A9 gives U+FFFD, "x", U+FFFD.
    std::vector<uint8_t> run;
    const auto flush = [&] {
        push_utf8_replacing(out, run);
        run.clear();
    };
    ScalarWalk scalars(text);
    for (auto c = scalars.next(); c; c = scalars.next()) {
        // Only a literal NUL ends the text; an escaped %00 adds a NUL character and decoding goes
        // on.
        if (*c == 0) break;
        if (*c != '%') {
            out.push_char(*c);
            continue;
        }
        // An escape run: %XX, again while a "%" follows.
        std::optional<char32_t> after;
        // Set when the text runs out inside the run. An incomplete escape at the end is dropped,
        // but the bytes before it are kept: "%41%4" gives "A".
        bool ended = false;
        for (;;) {
            const auto a = scalars.next();
            if (!a) {
                ended = true;
                break;
            }
            const int hi = hex_digit_value(*a);
            if (hi < 0) break;  // the "%" and this character go
            const auto b = scalars.next();
            if (!b) {
                ended = true;
                break;
            }
            const int lo = hex_digit_value(*b);
            // All three characters are dropped here, so "%4Gx" gives "x".
            if (lo < 0) break;
            run.push_back(static_cast<uint8_t>(hi * 16 + lo));
            after = scalars.next();
            if (!after) {
                ended = true;
                break;
            }
            if (*after != '%') break;
            // The "%" now belongs to the next escape. If it stayed in after and that escape were
            // malformed, as in "%41%G", it would be written out as text.
            after.reset();
        }
        // Flushing comes before the exit test and before after is written, so decoded bytes are
        // never lost and keep their place in the output.
        flush();
        if (ended) break;
        if (after) {
            // The character following the run was already taken from the walk, so the outer loop
            // will not see it; its NUL test and output are repeated here.
            if (*after == 0) break;
            out.push_char(*after);
        }
    }
    return out;
}

}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
const NativeMethod flash_utils_escapeMultiByte::call = &escape_native;
const NativeMethod flash_utils_unescapeMultiByte::call = &unescape_native;
}  // namespace pennon_core::avm2::natives

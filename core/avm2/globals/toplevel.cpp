// The package-level functions: trace, parseInt, parseFloat, isNaN, isFinite,
// isXMLName, escape, unescape and the four URI coders.
#include <cmath>
#include <string>
#include <string_view>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/e4x/xml_name.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/number_parse.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/avm2/run/xml_object.hpp"
#include "wstr/utf8.hpp"
#include "wstr/utf8_encode.hpp"

namespace pennon_core::avm2::globals {

namespace {

// Stands for a result longer than the longest string, so it is raised from a length check and not
// from a failed allocation.
Error out_of_memory() { return Error::make(ErrorClass::Error, 1000, {}); }

// A String parameter: null reads "null", a missing one the declared default.
AvmString string_param(Context& cx, std::span<const Value> args, size_t i, const char* missing) {
    // An explicit undefined is treated like a missing argument, so escape(undefined) gives
    // "undefined", while null goes through get_string and reads "null". For the number readers the
    // default "NaN" holds no leading digits and so parses to NaN.
    if (i >= args.size() || args[i].is_undefined()) return AvmString::new_ascii_static(cx.mc(), missing);
    return ParametersExt(args).get_string(cx, i);
}

// Converts nothing: an argument that isn't numeric already counts as NaN, the same as a missing
// one. That is why isNaN() is true and isFinite() is false.
double number_param(std::span<const Value> args, size_t i) {
    return i < args.size() && args[i].is_numeric() ? args[i].numeric() : std::nan("");
}

Value text_value(Context& cx, WString&& s) { return Value::string(AvmString::make(cx.mc(), std::move(s))); }

// Builds the whole line before it writes. Converting an argument can fail, and then the error goes
// to the caller and the sink sees no partial line.
Result<Value> trace(Context& cx, Value, std::span<const Value> args) {
    Avm2& m = machine(cx);
    WString line;
    for (size_t i = 0; i < args.size(); ++i) {
        auto s = PENNON_TRY(to_string_full(m, args[i]));
        // The extra 1 is for the space between arguments. The sum is 64-bit so that two long
        // strings can't wrap around and slip under the limit.
        if (uint64_t{line.len()} + s.len() + 1 > WStr::MAX_LEN) return fail(out_of_memory());
        if (i) line.push(' ');
        line.push_str(s.as_wstr());
    }
    if (m.trace_sink) {
        std::string utf8 = pennon_wstr::WStrToUtf8(line.as_wstr()).to_utf8_lossy().into_string();
        // Replacing single bytes after the encoding is fine because in UTF-8 a byte below 0x80 is
        // never part of a longer character. Lone surrogates were already turned into U+FFFD by the
        // lossy conversion.
        for (char& c : utf8)
            if (c == '\r') c = '\n';
        m.trace_sink->line(utf8);
    }
    return Value::undefined();
}

Result<Value> parse_int(Context& cx, Value, std::span<const Value> args) {
    const AvmString s = string_param(cx, args, 0, "NaN");
    // Radix 0 stands for "not given" and lets string_to_int choose from the text, so "0x1A" reads
    // as hex and "011" as decimal. A negative radix becomes a very large unsigned number in the
    // cast below.
    const int32_t radix = args.size() > 1 && args[1].is_numeric() ? ParametersExt(args).get_i32(1) : 0;
    return Value::number(string_to_int(s.as_wstr(), static_cast<uint32_t>(radix), false));
}

Result<Value> parse_float(Context& cx, Value, std::span<const Value> args) {
    WStr text = string_param(cx, args, 0, "NaN").as_wstr();
    // Moves the view past leading spaces before parsing. When string_to_f64 finds no number at all
    // it returns nothing, which becomes NaN; trailing text as in "3.5abc" is ignored.
    skip_spaces(text);
    return Value::number(string_to_f64(text, cx.swf_version, false).value_or(std::nan("")));
}

Result<Value> is_nan(Context&, Value, std::span<const Value> args) {
    return Value::boolean(std::isnan(number_param(args, 0)));
}

Result<Value> is_finite(Context&, Value, std::span<const Value> args) {
    return Value::boolean(std::isfinite(number_param(args, 0)));
}

Result<Value> is_xml_name(Context& cx, Value, std::span<const Value> args) {
    // This test has to come before the conversion: null and undefined would turn into the texts
    // "null" and "undefined", which are valid names.
    if (args.empty() || args[0].is_nullish()) return Value::boolean(false);
    auto s = PENNON_TRY(to_string_full(machine(cx), args[0]));
    return Value::boolean(e4x::is_xml_name(to_text(s)));
}

constexpr char kHex[] = "0123456789ABCDEF";

// The limit of 128 comes first because the cast keeps just the low byte: without it 0x141 would be
// taken for 0x41, 'A'.
bool in_set(std::string_view set, uint16_t c) { return c < 128 && set.find(static_cast<char>(c)) != set.npos; }

// Accepts both cases and returns -1 for anything else, which callers use as the sign that an
// escape is malformed.
int hex_digit(uint16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends, failing past the longest string.
bool push_checked(WString& out, std::string_view s) {
    // Checks the whole piece first, so either all of it is appended or none, and an escape is
    // never cut in half.
    if (uint64_t{out.len()} + s.size() > WStr::MAX_LEN) return false;
    for (char c : s) out.push(static_cast<uint8_t>(c));
    return true;
}

Result<Value> escape(Context& cx, Value, std::span<const Value> args) {
    const WStr s = string_param(cx, args, 0, "undefined").as_wstr();
    constexpr std::string_view keep = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ@-_.*+/";
    WString out;
    for (uint32_t i = 0; i < s.len(); ++i) {
        const uint16_t c = s.at(i);
        bool ok;
        // Units from 256 up take the four-digit form: 0x20AC splits into 2, 0, A, C and gives
        // %u20AC. Below that two digits do, so 0xE9 gives %E9. Surrogates aren't paired; each half
        // gets its own escape.
        if (c >= 256) {
            const char e[] = {'%', 'u', kHex[c >> 12], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15]};
            ok = push_checked(out, {e, 6});
        } else if (in_set(keep, c)) {
            ok = push_checked(out, {reinterpret_cast<const char*>(&c), 1});
        } else {
            const char e[] = {'%', kHex[c >> 4], kHex[c & 15]};
            ok = push_checked(out, {e, 3});
        }
        if (!ok) return fail(out_of_memory());
    }
    return text_value(cx, std::move(out));
}

// Decodes what it can and copies the rest, so it never fails on malformed text. Each pass appends
// one unit and consumes at least one, so the result can't outgrow the input and needs no length
// check.
Result<Value> unescape(Context& cx, Value, std::span<const Value> args) {
    const WStr s = string_param(cx, args, 0, "undefined").as_wstr();
    WString out;
    for (uint32_t p = 0; p < s.len();) {
        const uint16_t c = s.at(p);
        if (c == '%') {
            const bool wide = p + 1 < s.len() && s.at(p + 1) == 'u';
            const uint32_t digits = wide ? 4 : 2, first = p + (wide ? 2 : 1);
            // Keeps the digit reads inside the string. With "%u12", four digits from index 2 would
            // pass the end, so the '%' is copied as it is and reading goes on at the 'u'.
            if (first + digits <= s.len()) {
                uint32_t v = 0;
                bool hex = true;
                for (uint32_t k = 0; k < digits && hex; ++k) {
                    const int d = hex_digit(s.at(first + k));
                    hex = d >= 0;
                    // The loop stops at the first bad digit. Raising -1 to 0 keeps the cast from
                    // making it a huge number.
                    v = v * 16 + static_cast<uint32_t>(std::max(d, 0));
                }
                if (hex) {
                    out.push(static_cast<uint16_t>(v));
                    p = first + digits;
                    continue;
                }
            }
        }
        out.push(c);
        ++p;
    }
    return text_value(cx, std::move(out));
}

// The error's argument is the script name of the function that failed, which is why the two shared
// coders take that name along.
Error uri_error(const char* function) { return Error::make(ErrorClass::URIError, 1052, {WStr::from_latin1(function)}); }

// Shared by both encoders, which differ in the characters they keep. Everything else is written as
// its UTF-8 bytes, three characters per byte, so 0xE9 becomes %C3%A9. Since '%' is in neither set,
// text that is already escaped is escaped again: %20 becomes %2520.
Result<Value> encode(Context& cx, std::span<const Value> args, std::string_view keep, const char* function) {
    const WStr s = string_param(cx, args, 0, "undefined").as_wstr();
    WString out;
    for (uint32_t i = 0; i < s.len(); ++i) {
        const uint16_t c = s.at(i);
        if (in_set(keep, c)) {
            if (!push_checked(out, {reinterpret_cast<const char*>(&c), 1})) return fail(out_of_memory());
            continue;
        }
        uint32_t cp = c;
        // A low surrogate met here has no high one before it, because the pair branch below skips
        // over the low half it uses.
        if (c >= 0xDC00 && c <= 0xDFFF) return fail(uri_error(function));
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= s.len() || s.at(i + 1) < 0xDC00 || s.at(i + 1) > 0xDFFF) return fail(uri_error(function));
            // Joins the pair into one code point: for D83D DE00 that is 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600, encoded as %F0%9F%98%80.
            cp = 0x10000 + ((c - 0xD800u) << 10) + (s.at(i + 1) - 0xDC00u);
            ++i;
        }
        char utf8[4];
        const std::size_t n = pennon_wstr::encode_utf8(cp, utf8);
        for (std::size_t k = 0; k < n; ++k) {
            // The cast to unsigned matters where char is signed: a byte such as 0xF0 would be
            // negative, and the shift would give an index outside kHex.
            const auto byte = static_cast<unsigned char>(utf8[k]);
            const char e[] = {'%', kHex[byte >> 4], kHex[byte & 15]};
            if (!push_checked(out, {e, 3})) return fail(out_of_memory());
        }
    }
    return text_value(cx, std::move(out));
}

// Stricter than unescape: a '%' without two hex digits, or bytes that aren't valid UTF-8, end in a
// URIError. Units other than '%' pass through unchecked. An escape takes at least three units and
// yields no more than that, so the output can't outgrow the input.
Result<Value> decode(Context& cx, std::span<const Value> args, std::string_view reserved, const char* function) {
    const WStr s = string_param(cx, args, 0, "undefined").as_wstr();
    WString out;
    // The byte of the escape at p, or nothing when it is no escape.
    const auto byte_at = [&](uint32_t p) -> std::optional<uint8_t> {
        if (p + 2 >= s.len() + 0u || s.at(p) != '%') return std::nullopt;
        const int a = hex_digit(s.at(p + 1)), b = hex_digit(s.at(p + 2));
        if (a < 0 || b < 0) return std::nullopt;
        return static_cast<uint8_t>(a * 16 + b);
    };
    for (uint32_t p = 0; p < s.len();) {
        const uint16_t c = s.at(p);
        if (c != '%') {
            out.push(c);
            ++p;
            continue;
        }
        const auto b = p + 2 < s.len() ? byte_at(p) : std::nullopt;
        if (!b) return fail(uri_error(function));
        if (*b < 0x80) {
            if (in_set(reserved, *b)) {
                // Copies the original three units and doesn't build the escape anew, so the case
                // of its digits stays: %2f remains %2f.
                for (uint32_t k = 0; k < 3; ++k) out.push(s.at(p + k));
            } else {
                out.push(*b);
            }
            p += 3;
            continue;
        }
        // Counts the leading one bits of the first byte, which give the length of the sequence:
        // 0xE2 is 11100010, so three bytes. A count of 1 is a continuation byte without a start,
        // and no sequence is longer than 4.
        int n = 0;
        while (n < 8 && (*b & (0x80 >> n))) ++n;
        if (n == 1 || n > 4) return fail(uri_error(function));
        // Keeps the payload bits of the first byte. For 0xE2 the mask is 0xFF >> 4 = 0x0F, leaving
        // 2.
        uint32_t cp = *b & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k) {
            const uint32_t q = p + 3 * static_cast<uint32_t>(k);
            const auto more = q + 2 < s.len() ? byte_at(q) : std::nullopt;
            if (!more || (*more & 0xC0) != 0x80) return fail(uri_error(function));
            // Each following byte adds six bits: for E2 82 AC the value goes from 2 to 0x82 to
            // 0x20AC.
            cp = cp << 6 | (*more & 63);
        }
        // The smallest code point that needs n bytes, where n is 2 to 4 and the first two entries
        // just pad the index. C0 AF decodes to 0x2F, which is below 0x80, so this longer spelling
        // of '/' is refused. Surrogates and values past 0x10FFFF are refused too.
        constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail(uri_error(function));
        if (cp < 0x10000) {
            out.push(static_cast<uint16_t>(cp));
        } else {
            // Splits a code point above 0xFFFF into two units. 0x1F600 less 0x10000 is 0xF600; its
            // upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
            out.push(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        p += 3 * static_cast<uint32_t>(n);
    }
    return text_value(cx, std::move(out));
}

// Holds the letters, digits and marks of kComponentKeep plus the characters that divide a URI,
// such as / ? and #. A whole URI therefore keeps its structure, while a component has them
// escaped.
constexpr std::string_view kUriKeep =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ@;/?:@&=+$,#-_.!~*'()";
constexpr std::string_view kComponentKeep = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_.!~*'()";

Result<Value> encode_uri(Context& cx, Value, std::span<const Value> args) {
    return encode(cx, args, kUriKeep, "encodeURI");
}
Result<Value> encode_uri_component(Context& cx, Value, std::span<const Value> args) {
    return encode(cx, args, kComponentKeep, "encodeURIComponent");
}
Result<Value> decode_uri(Context& cx, Value, std::span<const Value> args) {
    // These are the same delimiters that encodeURI leaves bare. Their escapes stay as they are,
    // since decoding %2F would make a plain character look like a path separator. A character
    // added to one set belongs in the other as well.
    return decode(cx, args, "#$&+,/:;=?@", "decodeURI");
}
Result<Value> decode_uri_component(Context& cx, Value, std::span<const Value> args) {
    return decode(cx, args, "", "decodeURIComponent");
}
}  // namespace
}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
// The globals:: prefix is needed where the function has the same name as the binding: inside this
// namespace plain trace, escape and unescape would name the natives entries. The others have
// distinct names and are found through the using directive.
const NativeMethod trace::call = &globals::trace;
const NativeMethod parseInt::call = &parse_int;
const NativeMethod parseFloat::call = &parse_float;
const NativeMethod isNaN::call = &is_nan;
const NativeMethod isFinite::call = &is_finite;
const NativeMethod isXMLName::call = &is_xml_name;
const NativeMethod escape::call = &globals::escape;
const NativeMethod unescape::call = &globals::unescape;
const NativeMethod encodeURI::call = &encode_uri;
const NativeMethod encodeURIComponent::call = &encode_uri_component;
const NativeMethod decodeURI::call = &decode_uri;
const NativeMethod decodeURIComponent::call = &decode_uri_component;
}  // namespace pennon_core::avm2::natives

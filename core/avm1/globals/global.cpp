// The global functions and their table, ASnative class 100.
#include "core/avm1/globals/global.hpp"

#include <cmath>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/globals/asnative.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1::globals {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The code page byte of a character, or '?'.
uint8_t to_cp1252(char32_t c) {
    // Characters below 0x80 and from 0xA0 to 0xFF have the same number in the code page, so they
    // need no table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
    // The place in the table gives the byte: U+20AC is entry 0 and becomes 0x80, U+2122 is entry
    // 25 and becomes 0x99.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) return static_cast<uint8_t>(0x80 + i);
    return '?';
}

// The reverse lookup. It cannot fail: a byte whose table entry is 0 keeps its own number, so 0x81
// gives U+0081.
char32_t from_cp1252(uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80] != 0 ? kCp1252High[b - 0x80] : b;
    return b;
}

// The characters of a text, surrogate pairs joined, unpaired ones as U+FFFD.
template <class F>
void for_each_char(WStr s, F&& f) {
    for (uint32_t i = 0; i < s.len(); ++i) {
        const uint16_t u = s.at(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.len() && s.at(i + 1) >= 0xDC00 && s.at(i + 1) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            f(static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (s.at(i + 1) - 0xDC00)));
            // Steps over the low half of the pair, which the next round would otherwise report as
            // an unpaired U+FFFD.
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            f(static_cast<char32_t>(0xFFFD));
        } else {
            f(static_cast<char32_t>(u));
        }
    }
}

// 99 is above the largest radix, 36, so the single comparison in read_digits stops both at
// characters that are no digits and at digits too large for the radix.
int digit_value(uint16_t u) {
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'z') return u - 'a' + 10;
    if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
    return 99;
}

// Unlike digit_value this takes whole characters, as for_each_char delivers them, and says "no
// digit" with -1.
int hex_value(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Digits of the radix from the start of s; NaN when there is none.
double read_digits(WStr s, int radix) {
    // The sum is a double, so a long run of digits loses precision rather than wrapping as an
    // integer would.
    double value = 0;
    uint32_t i = 0;
    for (; i < s.len(); ++i) {
        const int d = digit_value(s.at(i));
        if (d >= radix) break;
        value = value * radix + d;
    }
    // The position, not the value, tells "no digits" from zero: "0" gives 0, "px" gives NaN, and
    // "12px" in radix 10 stops at p with 12.
    return i == 0 ? std::nan("") : value;
}

Value arg(std::span<const Value> args, size_t i) { return i < args.size() ? args[i] : Value(); }

}  // namespace

// Turns the text into bytes first and then escapes byte by byte, so the code page decides the
// result: U+00E9 becomes %E9 with it and %C3%A9 as UTF-8. ASCII letters and digits alone pass
// unchanged; a space becomes %20 and an underscore %5F.
std::string escape_internal(WStr text, bool use_codepage) {
    std::string bytes;
    if (use_codepage) {
        for_each_char(text, [&](char32_t c) { bytes.push_back(static_cast<char>(to_cp1252(c))); });
    } else {
        bytes = pennon_wstr::WStrToUtf8(text).to_utf8_lossy().view();
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    // The bytes are read as unsigned: with a signed char, 0xE9 would be negative and b >> 4 would
    // index before the start of kHex.
    for (unsigned char b : bytes) {
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
    }
    return out;
}

// Runs over the text once as a small state machine. Plain characters go out through emit_char and
// finished escapes through emit_byte; use_codepage decides whether these two fill chars or bytes.
AvmString unescape_internal(Activation& activation, WStr text, bool use_codepage) {
    std::string bytes;           // without the code page: one byte sequence
    pennon_wstr::WString chars;  // with it: characters
    auto emit_char = [&](char32_t c) {
        if (use_codepage) chars.push_char(c);
        else pennon_wstr::push_utf8_char(bytes, c);
    };
    // With the code page a byte is a character by itself, so %80 gives U+20AC. Without it the byte
    // may be just one part of a UTF-8 sequence and has to wait for its neighbours.
    auto emit_byte = [&](uint8_t b) {
        if (use_codepage) chars.push_char(from_cp1252(b));
        else bytes.push_back(static_cast<char>(b));
    };
    // pending counts the hex digits still expected after a '%', and digits holds those read so
    // far. An escape cut off by the end of the text puts out nothing.
    int pending = 0;
    std::string digits;
    for_each_char(text, [&](char32_t c) {
        if (c == '%') {
            // A '%' inside an unfinished escape starts the count again but keeps the digits
            // already read. "%0%41" therefore collects "041", which is 0x41 and gives "A".
            pending = 2;
            return;
        }
        if (pending > 0) {
            if (hex_value(c) >= 0) {
                digits.push_back(static_cast<char>(c));
                if (--pending == 0) {
                    unsigned v = 0;
                    // Because digits can hold more than two, the value may pass 255: "%4%41"
                    // collects "441" and puts out nothing. The flag stays false once cleared, even
                    // if v wraps on a very long run.
                    bool fits = true;
                    for (char d : digits) {
                        v = v * 16 + static_cast<unsigned>(hex_value(static_cast<char32_t>(d)));
                        if (v > 255) fits = false;
                    }
                    if (fits) emit_byte(static_cast<uint8_t>(v));
                    digits.clear();
                }
            } else {
                // A character that is no hex digit ends the escape and is swallowed with it:
                // "%4zA" gives just "A".
                digits.clear();
                pending = 0;
            }
            return;
        }
        // A plus sign stands for a space outside an escape; a literal plus has to arrive as %2B.
        emit_char(c == '+' ? U' ' : c);
    });
    if (use_codepage) return AvmString::make(activation.gc(), std::move(chars));
    // Decoding waits until the whole text is read, so that %C3%A9, or an escape next to plain
    // characters, is seen as one sequence.
    const auto decoded = pennon_wstr::utils::avm1_utf8_to_str(bytes);
    return AvmString::new_utf8(activation.gc(), decoded.view());
}

// Settles the radix from the start of the text, then skips white space, takes a sign and reads
// digits up to the first that does not fit. The prefix test comes before the white space is
// skipped, so "0x1F" gives 31 but " 0x1F" is read in radix 10 and gives 0.
double parse_int_internal(WStr s, std::optional<int32_t> radix_arg) {
    int radix = 10;
    if (radix_arg) {
        if (*radix_arg < 2 || *radix_arg > 36) return std::nan("");
        radix = *radix_arg;
    }
    const bool has_sign = s.len() > 0 && (s.at(0) == '+' || s.at(0) == '-');
    const uint32_t zero = has_sign ? 1 : 0;
    const bool starts_zero = s.len() > zero && s.at(zero) == '0';
    if (starts_zero && s.len() > zero + 1 && (s.at(zero + 1) == 'x' || s.at(zero + 1) == 'X')) {
        if (!has_sign) {
            // The prefix is dropped whatever the radix argument says, but it sets the radix just
            // when none was given: "0x1F" with radix 10 reads "1F" and gives 1.
            s = s.slice_from(2);
            if (!radix_arg) radix = 16;
        } else {
            // The letter x is worth 33, so it counts as a digit from radix 34 upwards. With a
            // lower radix, or none, a signed prefix gives NaN.
            if (radix_arg && *radix_arg >= 34) {
                const double v = read_digits(s.slice_from(1), radix);
                return v == 0 ? 0.0 : v;
            }
            return std::nan("");
        }
    } else if (!radix_arg && starts_zero) {
        // A leading zero means octal if the rest of the text is octal digits throughout: "010"
        // gives 8 and "-010" gives -8, while "09" and "010 " stay decimal.
        bool octal = true;
        for (uint32_t i = 1; i < s.len(); ++i)
            if (s.at(i) < '0' || s.at(i) > '7') {
                octal = false;
                break;
            }
        if (octal) radix = 8;
    }
    uint32_t i = 0;
    while (i < s.len() && (s.at(i) == 9 || s.at(i) == 10 || s.at(i) == 13 || s.at(i) == 32)) ++i;
    bool negative = false;
    // The sign is looked for again here because has_sign saw just the first character, and in "
    // -5" the sign follows white space.
    if (i < s.len() && (s.at(i) == '+' || s.at(i) == '-')) {
        negative = s.at(i) == '-';
        ++i;
    }
    double v = read_digits(s.slice_from(i), radix);
    if (negative) v = -v;
    // Turns negative zero into plain zero, so "-0" gives 0. NaN compares unequal to 0 and passes
    // through.
    return v == 0 ? 0.0 : v;
}

Result<Value> escape(Activation& activation, Object, std::span<const Value> args) {
    if (args.empty()) return Value();
    auto s = PENNON_TRY(args[0].coerce_to_string(activation));
    return Value::string(AvmString::new_utf8(activation.gc(), escape_internal(s, activation.context().use_codepage)));
}

Result<Value> unescape(Activation& activation, Object, std::span<const Value> args) {
    if (args.empty()) return Value();
    auto s = PENNON_TRY(args[0].coerce_to_string(activation));
    return Value::string(unescape_internal(activation, s, activation.context().use_codepage));
}

// The number of arguments, not their value, decides whether a radix was given. The radix is
// converted before the text, an order scripts can observe when both conversions run their code.
Result<Value> parse_int(Activation& activation, Object, std::span<const Value> args) {
    if (args.empty()) return Value();
    std::optional<int32_t> radix;
    if (args.size() > 1) {
        auto r = PENNON_TRY(args[1].coerce_to_i32(activation));
        radix = r;
    }
    auto s = PENNON_TRY(args[0].coerce_to_string(activation));
    return Value::number(parse_int_internal(s, radix));
}

Result<Value> parse_float(Activation& activation, Object, std::span<const Value> args) {
    if (args.empty()) return Value();
    auto s = PENNON_TRY(args[0].coerce_to_string(activation));
    const double v = parse_float_impl(s, false);
    return Value::number(v == 0 ? 0.0 : v);
}

// A call without arguments traces the text of undefined. Carriage returns can be replaced byte by
// byte because a UTF-8 sequence of several bytes never contains 0x0D.
Result<Value> trace(Activation& activation, Object, std::span<const Value> args) {
    auto s = PENNON_TRY(arg(args, 0).coerce_to_string(activation));
    std::string text(pennon_wstr::WStrToUtf8(s).to_utf8_lossy().view());
    for (char& c : text)
        if (c == '\r') c = '\n';
    activation.host().avm_trace(text);
    return Value();
}

// Without an argument the answer is fixed here and nothing is converted: true for this one, false
// for is_finite.
Result<Value> is_nan(Activation& activation, Object, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(true);
    auto n = PENNON_TRY(args[0].coerce_to_f64(activation));
    return Value::boolean(std::isnan(n));
}

Result<Value> is_finite(Activation& activation, Object, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    auto n = PENNON_TRY(args[0].coerce_to_f64(activation));
    return Value::boolean(std::isfinite(n));
}

Result<Value> update_after_event(Activation& activation, Object, std::span<const Value>) {
    activation.host().update_after_event();
    return Value();
}

// Movies below version 5 get undefined, as they do from get_infinity.
Result<Value> get_nan(Activation& activation, Object, std::span<const Value>) {
    if (activation.swf_version() < 5) return Value();
    return Value::number(std::nan(""));
}

Result<Value> get_infinity(Activation& activation, Object, std::span<const Value>) {
    if (activation.swf_version() < 5) return Value();
    return Value::number(INFINITY);
}

Result<Value> get_depth(Activation& activation, Object this_obj, std::span<const Value>) {
    if (!this_obj.is_display_object()) return Value();
    auto depth = activation.host().display_depth(this_obj.storage());
    // The subtraction is done unsigned so that an extreme depth wraps instead of overflowing a
    // signed integer: 16385 gives 1, and 0 gives -16384.
    if (!depth) return Value();
    // Scripts count from 0 where the display list stores 16384.
    return Value::number(static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(*depth) - 16384u)));
}

namespace {

// Hidden from for..in, but neither read-only nor protected from deletion, so scripts may replace
// these functions.
constexpr uint16_t kGlobal = attr::DONT_ENUM;

// The natives of the global object; their places among its members (the
// classes between them) are the environment's layout. escape to trace are
// ASnative(100, 0..4); trace only so: the library movie makes it the global
// trace.
constexpr Member kGlobalNatives[] = {
    bare_method("ASnative", asnative::asnative, kGlobal),
    getter("NaN", get_nan, kGlobal),
    getter("Infinity", get_infinity, kGlobal),
    method("ASSetPropFlags", object::as_set_prop_flags, kGlobal),
    method("ASSetNative", asnative::as_set_native, kGlobal),
    method("ASSetNativeAccessor", asnative::as_set_native_accessor, kGlobal),
    method("escape", escape, kGlobal, 0),
    method("unescape", unescape, kGlobal, 1),
    method("parseInt", parse_int, kGlobal, 2),
    method("parseFloat", parse_float, kGlobal, 3),
    native_only("trace", trace, 4),
    method("updateAfterEvent", update_after_event, kGlobal),
    method("isNaN", is_nan, kGlobal),
    method("isFinite", is_finite, kGlobal),
};

}  // namespace

constexpr ClassBinding global_functions{
    .name = "global", .native_class = 100, .statics = kGlobalNatives, .statics_on = Holder::Global};

}  // namespace pennon_core::avm1::globals

/*
 * Converts, compares and prints script values by switching on their kind. The inline wrappers in
 * the header settle Number and Integer themselves and pass the other kinds to the slow functions
 * here. Integer conversions go through a double and then f64_to_u32, which wraps modulo 2^32. The
 * equality and ordering functions build on the same number conversion, so a change there also
 * alters comparisons. Number and string conversions panic on objects, as do comparisons that would
 * have to convert one.
 */
#include "core/avm2/value.hpp"

#include <fmt/format.h>

#include <cmath>

#include "base/panic.hpp"
#include "core/avm2/number_format.hpp"
#include "core/avm2/number_parse.hpp"
#include "core/avm2/qname_object.hpp"
#include "core/avm2/xml_object_data.hpp"
#include "core/common/common_strings.hpp"
#include "core/common/string_context.hpp"

namespace pennon_core::avm2 {

using Kind = Value::Kind;

namespace {

// 0 for non-finite input, else d truncated and reduced modulo 2^32.
uint32_t f64_to_wrapping_u32_full(double d) noexcept {
    // fmod of an infinity is NaN, and casting NaN to an integer is undefined, so both leave here.
    if (!std::isfinite(d)) return 0;
    double m = std::fmod(std::trunc(d), 4294967296.0);
    // fmod keeps the sign of its input, so a negative remainder is moved up by one period: -(2^63
    // + 2048) leaves -2048, which becomes 4294965248. The result is a whole number below 2^32, so
    // the cast fits.
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

// Code-unit order: unsigned units, the first difference decides, a proper
// prefix is less.
bool units_less(WStr a, WStr b) noexcept {
    const uint32_t n = a.len() < b.len() ? a.len() : b.len();
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t x = a.at(i), y = b.at(i);
        if (x != y) return x < y;
    }
    return a.len() < b.len();
}

// Objects convert through their toString and valueOf methods, which need
// the interpreter; no caller hands objects here before it exists.
[[noreturn]] void needs_calls() { pennon::panic("object conversion before calls exist"); }

}  // namespace

bool coerce_to_boolean(Value v) noexcept {
    switch (v.kind()) {
        case Kind::Undefined:
        case Kind::Null: return false;
        case Kind::Bool: return v.as_bool();
        // NaN and both zeros are false.
        case Kind::Number: return !std::isnan(v.as_number()) && v.as_number() != 0;
        case Kind::Integer: return v.as_integer() != 0;
        // Only the length counts, so the string "0" is true.
        case Kind::String: return !v.as_string().is_empty();
        case Kind::Object: return true;
    }
    return false;
}

double coerce_to_number_slow(Value v, const ConvertContext& cx) noexcept {
    switch (v.kind()) {
        case Kind::Undefined: return conversion_nan();
        case Kind::Null: return 0;
        case Kind::Bool: return v.as_bool() ? 1 : 0;
        case Kind::Number: return v.as_number();
        case Kind::Integer: return v.as_integer();
        case Kind::String: {
            const WStr s = v.as_string().as_wstr();
            // The integer parse is a second try, reached only when the first parser gives no
            // result.
            if (auto d = string_to_f64(s, cx.swf_version, true)) return *d;
            return string_to_int(s, 0, true);
        }
        case Kind::Object: needs_calls();
    }
    return conversion_nan();
}

// Keeps the 32 bits and reads them as signed: 4294967295.0 gives -1 and 2147483648.0 gives
// -2147483648.
int32_t f64_to_i32(double d) noexcept { return static_cast<int32_t>(f64_to_u32(d)); }

uint32_t f64_to_u32(double d) noexcept {
    // Below 2^63 in size the cast to int64_t is defined and truncates toward zero, and its low 32
    // bits are the value modulo 2^32: -1.5 becomes -1, then 4294967295. NaN fails the comparison
    // and so takes the full path, which returns 0.
    if (std::fabs(d) < 0x1p63) return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d)));
    return f64_to_wrapping_u32_full(d);
}

int32_t coerce_to_i32_slow(Value v, const ConvertContext& cx) noexcept {
    if (v.is_nullish()) return 0;
    return f64_to_i32(coerce_to_number(v, cx));
}

uint32_t coerce_to_u32_slow(Value v, const ConvertContext& cx) noexcept {
    if (v.is_nullish()) return 0;
    return f64_to_u32(coerce_to_number(v, cx));
}

AvmString number_to_string(double n, StringContext& strings) {
    const auto& common = strings.common();
    if (std::isnan(n)) return common.str_NaN;
    if (std::isinf(n)) return n > 0 ? common.str_Infinity : common.str_minus_infinity;
    // Negative zero also compares equal to 0, so it prints without a sign.
    if (n == 0) return common.ascii_char('0');
    // Single digits take a shared string instead of building a new one. The trunc test keeps out
    // fractions such as 2.5, which go to the formatter.
    if (n > 0 && n <= 9 && n == std::trunc(n)) return common.ascii_char(static_cast<uint16_t>('0' + n));
    char buf[40];
    const int len = number_format::format_number(n, buf);
    return AvmString::make(strings.gc(), WStr::from_latin1(std::string_view(buf, len)));
}

AvmString coerce_to_string(Value v, const ConvertContext& cx) {
    const auto& common = cx.strings.common();
    switch (v.kind()) {
        case Kind::Undefined: return common.str_undefined;
        case Kind::Null: return common.str_null;
        case Kind::Bool: return v.as_bool() ? common.str_true : common.str_false;
        case Kind::Number: return number_to_string(v.as_number(), cx.strings);
        case Kind::Integer: {
            const int32_t i = v.as_integer();
            // Mirrors the digit path of number_to_string, so Integer 7 and Number 7 give the same
            // text.
            if (i >= 0 && i <= 9) return common.ascii_char(static_cast<uint16_t>('0' + i));
            char buf[16];
            const int len = number_format::format_int(i, buf);
            return AvmString::make(cx.strings.gc(), WStr::from_latin1(std::string_view(buf, len)));
        }
        case Kind::String: return v.as_string();
        case Kind::Object: needs_calls();
    }
    return common.str_undefined;
}

bool strict_eq(Value a, Value b) noexcept {
    // Must come before the kind check: Integer 1 and Number 1.0 differ in kind but are equal to
    // scripts. An int32_t converts to double exactly, so the mixed comparison loses nothing, and
    // NaN stays unequal to itself.
    if (a.is_numeric() && b.is_numeric()) {
        if (a.kind() == Kind::Integer && b.kind() == Kind::Integer) return a.as_integer() == b.as_integer();
        return a.numeric() == b.numeric();
    }
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Kind::Undefined:
        case Kind::Null: return true;
        case Kind::Bool: return a.as_bool() == b.as_bool();
        case Kind::String: return a.as_string() == b.as_string();
        case Kind::Object: {
            const Object x = a.as_object(), y = b.as_object();
            if (x == y) return true;
            // Two XML objects around one node are one XML value (`x.parent() === p`).
            return x.kind == ObjectKind::XmlObject && y.kind == ObjectKind::XmlObject &&
                   static_cast<const XmlObjectData&>(*x.ptr).node == static_cast<const XmlObjectData&>(*y.ptr).node;
        }
        default: return false;
    }
}

// Settles pairs of like kind directly, otherwise turns one side into a Number and calls itself
// again. For true == "1", the Bool becomes 1, then the string is converted, and strict_eq compares
// the two numbers.
bool abstract_eq(Value a, Value b, const ConvertContext& cx) noexcept {
    const auto as_number = [&](Value v) { return Value::number(coerce_to_number(v, cx)); };
    switch (a.kind()) {
        case Kind::Undefined:
        case Kind::Null:
            // null and undefined equal each other and nothing else. They are not converted to 0,
            // so null == false ends as false.
            if (b.is_nullish()) return true;
            break;
        case Kind::Bool:
            if (b.kind() == Kind::Bool) return a.as_bool() == b.as_bool();
            return abstract_eq(as_number(a), b, cx);
        case Kind::Number:
        case Kind::Integer:
            if (b.is_numeric()) return strict_eq(a, b);
            if (b.is_string()) return abstract_eq(a, as_number(b), cx);
            break;
        case Kind::String:
            if (b.is_string()) return a.as_string() == b.as_string();
            if (b.is_numeric()) return abstract_eq(as_number(a), b, cx);
            break;
        case Kind::Object:
            if (b.is_object()) {
                // name_objects_equal decides if it has an answer; identity counts only when it
                // returns nothing.
                if (const auto names = name_objects_equal(a.as_object(), b.as_object())) return *names;
                return a.as_object() == b.as_object();
            }
            // Comparing an object with null or undefined needs no conversion, so it is answered
            // before the panic.
            if (b.is_nullish()) return false;
            needs_calls();
    }
    // The mirror of the object case above: here only b is an object.
    if (b.is_object()) {
        if (a.is_nullish()) return false;
        needs_calls();
    }
    // Mixed kinds with no object on either side.
    if (b.kind() == Kind::Bool) return abstract_eq(a, as_number(b), cx);
    return false;
}

// The empty result keeps NaN apart from a plain false. A caller that works out a <= b by negating
// b < a would otherwise get true for NaN.
std::optional<bool> abstract_lt(Value a, Value b, const ConvertContext& cx) noexcept {
    if (a.is_object() || b.is_object()) needs_calls();
    // Two strings compare as text, so "10" is less than "9". If only one side is a string, both
    // are compared as numbers.
    if (a.is_string() && b.is_string()) return units_less(a.as_string().as_wstr(), b.as_string().as_wstr());
    const double na = coerce_to_number(a, cx);
    const double nb = coerce_to_number(b, cx);
    if (std::isnan(na) || std::isnan(nb)) return std::nullopt;
    if (a.kind() == Kind::Integer && b.kind() == Kind::Integer) return a.as_integer() < b.as_integer();
    return na < nb;
}

// Undefined and Null return at once, without parentheses. The other kinds fill in a name and a
// payload that are joined at the end. The pretty flag is not passed on to object_debug, so it
// affects only the outer layout.
std::string Value::debug(bool pretty) const {
    std::string payload;
    const char* name = "";
    switch (kind()) {
        case Kind::Undefined: return "Undefined";
        case Kind::Null: return "Null";
        case Kind::Bool:
            name = "Bool";
            payload = p_.b ? "true" : "false";
            break;
        case Kind::Number:
            name = "Number";
            payload = fmt::format("{}", p_.n);
            break;
        case Kind::Integer:
            name = "Integer";
            payload = fmt::format("{}", p_.i);
            break;
        case Kind::String:
            name = "String";
            payload = fmt::format("{:?}", p_.s.as_wstr());
            break;
        case Kind::Object:
            name = "Object";
            payload = object_debug(as_object());
            break;
    }
    if (pretty) return fmt::format("{}(\n    {},\n)", name, payload);
    return fmt::format("{}({})", name, payload);
}

}  // namespace pennon_core::avm2

/*
 * Turns numbers into script-visible text. Each native first reads its receiver as a double, then
 * coerces its argument to an int, and only then formats, so errors surface in that order. The
 * three formatters share one template that tries a 128-bit shortcut for fixed notation and
 * otherwise goes through convert_number, which picks the digit generator by mode. toString takes
 * its own route: radix 10 uses the ordinary number text, other radixes the exact integer digits of
 * radix_text. Nothing here keeps state between calls.
 */
#include "core/avm2/globals/number.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/globals/number_digits.hpp"
#include "core/avm2/globals/number_fixed.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2::globals {

namespace {

// Both formatters below answer these two magnitudes with set forms before generating any digits: p
// = 3 gives "0.e+310" from exponential and "0.e+309" from precision.
bool is_edge_power(double m) { return m == 0x1p1022 || m == 0x1p1023; }

std::string zeros(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), '0'); }

std::string exponential(double n, int p) {
    // Digit generation needs a non-zero value, so zero leaves here; -0 compares equal and loses
    // its sign. p = 2 gives "0.00e-16".
    if (n == 0) return p > 0 ? "0." + zeros(p) + "e-16" : "1e-15";
    std::string out = std::signbit(n) ? "-" : "";
    const double m = std::fabs(n);
    if (is_edge_power(m)) {
        if (p == 0) return out + "1e+308";
        out += "0.";
        write_exponent(out, p + 307);
        return out;
    }
    Digits d = Digits::generate(m, p);
    // Surplus digits are cut, not rounded as in precision: 1.29 with p = 1 writes "1.2". Missing
    // ones are padded with zeros by the writer.
    if (static_cast<int>(d.digits.size()) > p + 1) d.digits.resize(p + 1);
    d.write_exponential(out, p + 1);
    return out;
}

std::string precision(double n, int p) {
    if (n == 0) return "0." + zeros(p);
    std::string out = std::signbit(n) ? "-" : "";
    const double m = std::fabs(n);
    if (is_edge_power(m)) {
        if (p == 1) return out + "1e+308";
        out += "0.";
        write_exponent(out, p + 306);
        return out;
    }
    Digits d = Digits::generate(m, p);
    // Read before round_at, whose carry can raise d.exponent: the notation and the number of
    // decimals follow the unrounded size. 99.99 to 3 digits has e = 2, so one decimal is kept and
    // the carried value prints as "100.0". For 0.00123 e is -2, and p - e = 5 decimals show all
    // three digits.
    const int32_t e = d.exponent;
    d.round_at(p);
    // A carry past the first digit (9999 to 2 digits) still writes the
    // rounded digit: "1.0e+4", never "0.e+4".
    if (p >= e) d.write_fixed(out, std::max(p - e, 0));
    else d.write_exponential(out, p);
    return out;
}

AvmString ascii(Context& cx, const std::string& s) {
    WString w;
    w.push_utf8(s);
    return AvmString::make(cx.mc(), std::move(w));
}

// The receiver as a number; the prototype object (no number) reads as 0.
Result<double> receiver_number(Value self, const char* method) {
    if (self.is_numeric()) return self.numeric();
    if (self.is_object()) return 0.0;
    return fail(Error::make(ErrorClass::TypeError, 1004, {WStr::from_latin1(method)}));
}

// A missing argument counts as 0. Integers and Numbers convert directly; other kinds go through
// the machine, where the conversion can fail and the error is passed up.
Result<int32_t> int_arg(Context& cx, std::span<const Value> args, size_t i) {
    const Value v = i < args.size() ? args[i] : Value::integer(0);
    if (v.kind() == Value::Kind::Integer) return v.as_integer();
    if (v.kind() == Value::Kind::Number) return f64_to_i32(v.as_number());
    auto d = PENNON_TRY(to_number_full(*cx.machine, v));
    return f64_to_i32(d);
}

Error range_1002() { return Error::make(ErrorClass::RangeError, 1002, {}); }

template <ConvertMode Mode>
Result<Value> convert_native(Context& cx, Value self, std::span<const Value> args) {
    auto n = PENNON_TRY(receiver_number(self, "Number.prototype.toString"));
    // Only toPrecision treats a missing or nullish argument as a request for the plain number
    // text; the other two modes coerce it.
    if (Mode == ConvertMode::Precision && (args.empty() || args[0].is_nullish()))
        return Value::string(number_to_string(n, cx.strings));
    auto p = PENNON_TRY(int_arg(cx, args, 0));
    // The shortcut writes to the stack and gives nothing for a p outside 0..20, so the range check
    // in convert_number still decides whether #1002 is raised.
    if (Mode == ConvertMode::Fixed) {
        char text[kFixedProductMax];
        if (const auto length = fixed_by_product(n, p, text))
            return Value::string(AvmString::make(cx.mc(), WStr::from_latin1(std::string_view(text, *length))));
    }
    auto text = convert_number(n, p, Mode, cx.swf_version);
    if (!text) return fail(range_1002());
    return Value::string(ascii(cx, *text));
}

Result<Value> to_string_native(Context& cx, Value self, std::span<const Value> args) {
    auto n = PENNON_TRY(receiver_number(self, "Number.prototype.toString"));
    auto radix = PENNON_TRY(args.empty() ? Result<int32_t>(10) : int_arg(cx, args, 0));
    // Must follow the radix coercion, whose errors count even for NaN, and precede the range
    // check: NaN with radix 99 is text, not #1003. radix_text also relies on getting a finite
    // value.
    if (std::isnan(n) || std::isinf(n)) return Value::string(number_to_string(n, cx.strings));
    if (radix < 2 || radix > 36) {
        const std::string r = std::to_string(radix);
        return fail(Error::make(ErrorClass::RangeError, 1003, {WStr::from_latin1(r)}));
    }
    if (radix == 10) return Value::string(number_to_string(n, cx.strings));
    return Value::string(ascii(cx, radix_text(n, static_cast<uint32_t>(radix))));
}

Result<Value> value_of_native(Context&, Value self, std::span<const Value>) {
    // Returned as it came, so an integer stays an integer instead of becoming a Number.
    if (self.is_numeric()) return self;
    auto n = PENNON_TRY(receiver_number(self, "Number.prototype.valueOf"));
    return Value::number(n);
}

}  // namespace

std::optional<std::string> convert_number(double n, int32_t p, ConvertMode mode, uint8_t swf_version) {
    // Checked before NaN and the infinities, so an out-of-range precision is refused for them too.
    const bool in_range = mode == ConvertMode::Precision ? (p >= 1 && p <= 21) : (p >= 0 && p <= 20);
    if (!in_range) return std::nullopt;
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    switch (mode) {
        case ConvertMode::Exponential: return exponential(n, p);
        case ConvertMode::Fixed: return fixed_text(n, p, swf_version);
        case ConvertMode::Precision: return precision(n, p);
    }
    return std::nullopt;
}

std::string radix_text(double n, uint32_t radix) {
    const double g = std::floor(std::fabs(n));
    // Leaves before any sign is written: -0.5 gives "0", not "-0".
    if (g < 1) return "0";
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The integer part is exact in binary, so its digits come from its bits:
    // dividing in doubles rounds quotients past 2^53 and can leave a remainder
    // outside 0..radix-1. g = mantissa * 2^shift, at most 1024 bits.
    int exponent = 0;
    const double fraction = std::frexp(g, &exponent);
    // frexp gives a fraction in [0.5, 1), so 53 more bits make it a whole number without rounding.
    // For 255 that is 255 * 2^45 with shift -45, and the right shift below restores 255.
    auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int shift = exponent - 53;
    if (shift < 0) {
        mantissa >>= -shift;  // only zero bits: g is an integer
        shift = 0;
    }
    // The 53-bit mantissa moved by up to 31 bits takes at most 84 bits, hence three limbs above
    // the whole-limb part of the shift. The largest shift, 971, needs 33 limbs.
    std::vector<uint32_t> limbs(static_cast<size_t>(shift / 32) + 3, 0);  // least significant first
    const auto placed = static_cast<unsigned __int128>(mantissa) << (shift % 32);
    for (int i = 0; i < 3; ++i) limbs[static_cast<size_t>(shift / 32 + i)] = static_cast<uint32_t>(placed >> (32 * i));
    std::string out;
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    // Each pass divides the whole number by the radix, and the remainder is the next digit from
    // the right: 255 in radix 16 leaves 15, then 15, giving "ff".
    while (!limbs.empty()) {
        uint64_t rem = 0;
        for (size_t i = limbs.size(); i-- > 0;) {
            const uint64_t cur = (rem << 32) | limbs[i];
            // Fits 32 bits because rem is below radix when it is carried into the next limb.
            limbs[i] = static_cast<uint32_t>(cur / radix);
            rem = cur % radix;
        }
        out.push_back(kDigits[rem]);
        while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    }
    // Appended last because the digits are still in reverse order.
    if (n < 0) out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}
}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
const NativeMethod Number::AS3_toString = &to_string_native;
const NativeMethod Number::AS3_valueOf = &value_of_native;
const NativeMethod Number::AS3_toExponential = &convert_native<ConvertMode::Exponential>;
const NativeMethod Number::AS3_toFixed = &convert_native<ConvertMode::Fixed>;
const NativeMethod Number::AS3_toPrecision = &convert_native<ConvertMode::Precision>;
// int and uint can share Number's functions because receiver_number accepts any numeric value.
const NativeMethod int_::AS3_toString = &to_string_native;
const NativeMethod int_::AS3_valueOf = &value_of_native;
const NativeMethod int_::AS3_toExponential = &convert_native<ConvertMode::Exponential>;
const NativeMethod int_::AS3_toFixed = &convert_native<ConvertMode::Fixed>;
const NativeMethod int_::AS3_toPrecision = &convert_native<ConvertMode::Precision>;
const NativeMethod uint_::AS3_toString = &to_string_native;
const NativeMethod uint_::AS3_valueOf = &value_of_native;
const NativeMethod uint_::AS3_toExponential = &convert_native<ConvertMode::Exponential>;
const NativeMethod uint_::AS3_toFixed = &convert_native<ConvertMode::Fixed>;
const NativeMethod uint_::AS3_toPrecision = &convert_native<ConvertMode::Precision>;
}  // namespace pennon_core::avm2::natives

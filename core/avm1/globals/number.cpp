// Number: the conversion function, the wrapper constructor, valueOf, and
// toString with its own integer formatting for radixes other than 10.
#include <cmath>
#include <limits>
#include <string>

#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/object_data.hpp"

namespace pennon_core::avm1::globals::number {

namespace {

// Converting a double outside the integer range is undefined in C++, so NaN and both ends are
// handled before the cast. In between, the fraction is dropped: 16.9 becomes 16.
int32_t saturate_i32(double n) {
    if (std::isnan(n)) return 0;
    if (n <= -2147483648.0) return INT32_MIN;
    if (n >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(n);
}

}  // namespace

// Formats the whole part of a number in a radix from 2 to 36, which the caller must ensure, as it
// is not checked here. 255 in radix 16 gives "ff", and -5.7 in radix 2 gives "-101".
std::string to_string(double n, int radix) {
    int32_t v;
    // NaN becomes 0. Values out of range, both infinities included, all become the lowest integer,
    // so 1e10 in radix 16 gives "-80000000".
    if (std::isnan(n)) v = 0;
    else if (n >= -2147483648.0 && n <= 2147483647.0) v = static_cast<int32_t>(n);
    else v = INT32_MIN;
    // The digit loop writes nothing for zero, so it is answered here.
    if (v == 0) return "0";
    // Negated as unsigned because the lowest integer has no positive signed counterpart.
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    // Radix 2 is the longest case, with 32 digits and a sign. Digits come out lowest first, so the
    // buffer is filled from its end.
    char buf[34];
    int at = 34;
    while (u != 0) {
        const uint32_t d = u % static_cast<uint32_t>(radix);
        buf[--at] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
        u /= static_cast<uint32_t>(radix);
    }
    if (v < 0) buf[--at] = '-';
    return std::string(buf + at, buf + 34);
}

Result<Value> function(Activation& a, Object, std::span<const Value> args) {
    // Number() is 0, while an explicit undefined goes through the usual conversion.
    if (args.empty()) return Value::number(0);
    return globals::num(PENNON_TRY(args[0].coerce_to_f64(a)));
}

Result<Value> constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    const double n = args.empty() ? 0.0 : PENNON_TRY(args[0].coerce_to_f64(a));
    // Stored only after the conversion succeeds, so an error leaves the object without a number.
    this_obj.set_native(a.gc(), NativeObject::number(n));
    return Value::object(this_obj);
}

Result<Value> value_of(Activation&, Object this_obj, std::span<const Value>) {
    const NativeObject& n = this_obj.native();
    // An object that does not wrap a number gives undefined, not an error.
    if (n.kind != NativeObject::Kind::Number) return Value();
    return globals::num(n.n);
}

Result<Value> to_string_method(Activation& a, Object this_obj, std::span<const Value> args) {
    const NativeObject& native = this_obj.native();
    if (native.kind != NativeObject::Kind::Number) return Value();
    // Copied before the radix is coerced, since that can run script while the reference still
    // points into the object.
    const double n = native.n;
    if (!args.empty()) {
        const int32_t radix = saturate_i32(PENNON_TRY(args[0].coerce_to_f64(a)));
        // Radix 10 and those out of range are not errors; they fall through to the ordinary
        // conversion, which keeps fractions.
        if (radix >= 2 && radix <= 36 && radix != 10)
            return Value::string(AvmString::new_utf8(a.gc(), to_string(n, radix)));
    }
    // Replaces negative zero with plain zero before conversion.
    return Value::string(PENNON_TRY(Value::number(n == 0 ? 0.0 : n).coerce_to_string(a)));
}

namespace {

constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;
// Adds write protection for the numeric constants, which the methods do not have.
constexpr uint16_t kConstant = kHidden | attr::READ_ONLY;

constexpr Member kMembers[] = {
    method("valueOf", value_of, kHidden),
    method("toString", to_string_method, kHidden),
};

constexpr Member kStatics[] = {
    constant("MAX_VALUE", 1.7976931348623157e308, kConstant),
    constant("MIN_VALUE", 5e-324, kConstant),
    constant("NaN", std::numeric_limits<double>::quiet_NaN(), kConstant),
    constant("NEGATIVE_INFINITY", -std::numeric_limits<double>::infinity(), kConstant),
    constant("POSITIVE_INFINITY", std::numeric_limits<double>::infinity(), kConstant),
};

}  // namespace

constexpr ClassBinding binding{
    .name = "Number", .call = function, .construct = constructor, .prototype = kMembers, .statics = kStatics};

}  // namespace pennon_core::avm1::globals::number

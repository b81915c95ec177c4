/*
 * Computes the numeric static functions of Math and Number and publishes them as native method
 * pointers at the bottom. Most natives read doubles through ParametersExt, pass them to a plain
 * function and wrap the result as a number Value; max and min instead walk the raw argument span,
 * because they accept a variable count. Rounding and powers go through math_round and math_pow,
 * whose results differ from the C library's in several edge cases. Random is the one native with
 * lasting state: it advances the machine's generator.
 */
#include "core/avm2/globals/math.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/date_object.hpp"
#include "core/avm2/date_zone.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/parameters_ext.hpp"

namespace pennon_core::avm2::globals {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// F is a template argument, so each unary function gets its own instantiation with the plain
// NativeMethod signature and no lookup at call time.
template <double (*F)(double)>
Result<Value> math1(Context&, Value, std::span<const Value> args) {
    return Value::number(F(ParametersExt(args).get_f64(0)));
}

// These wrappers give math1 one unambiguous double(double) address each; the std versions are
// overloaded and cannot portably be used as template arguments directly.
double abs_of(double x) { return std::fabs(x); }
double ceil_of(double x) { return std::ceil(x); }
double floor_of(double x) { return std::floor(x); }
double sqrt_of(double x) { return std::sqrt(x); }
double acos_of(double x) { return std::acos(x); }
double asin_of(double x) { return std::asin(x); }
double atan_of(double x) { return std::atan(x); }
double cos_of(double x) { return std::cos(x); }
double exp_of(double x) { return std::exp(x); }
double log_of(double x) { return std::log(x); }
double sin_of(double x) { return std::sin(x); }
double tan_of(double x) { return std::tan(x); }

Result<Value> atan2_native(Context&, Value, std::span<const Value> args) {
    const ParametersExt p(args);
    return Value::number(std::atan2(p.get_f64(0), p.get_f64(1)));
}

Result<Value> pow_native(Context&, Value, std::span<const Value> args) {
    const ParametersExt p(args);
    return Value::number(math_pow(p.get_f64(0), p.get_f64(1)));
}

// Strictly beyond the running value, -0 below +0.
bool beyond(double d, double best, bool max) {
    // Zeros compare equal with < and >, so the sign bit decides: max replaces -0 with +0, min
    // replaces +0 with -0, and equal signs change nothing.
    if (d == 0 && best == 0)
        return max ? (std::signbit(best) && !std::signbit(d)) : (!std::signbit(best) && std::signbit(d));
    return max ? d > best : d < best;
}

// The two declared arguments are numbers already; further ones convert at
// their turn, and none after a NaN.
template <bool Max>
Result<Value> extreme(Context& cx, Value, std::span<const Value> args) {
    // The start value is the identity of the operation, so a call with no arguments returns
    // -Infinity for max and Infinity for min.
    double best = Max ? -kInf : kInf;
    for (size_t i = 0; i < args.size(); ++i) {
        double d;
        if (args[i].is_numeric()) {
            d = args[i].numeric();
        } else {
            // Conversion can fail; PENNON_TRY then leaves at once with that error, and later
            // arguments are not converted.
            auto n = PENNON_TRY(to_number_full(*cx.machine, args[i]));
            d = n;
        }
        if (std::isnan(d)) return Value::number(d);
        if (beyond(d, best, Max)) best = d;
    }
    return Value::number(best);
}

Result<Value> round_native(Context&, Value, std::span<const Value> args) {
    return Value::number(math_round(ParametersExt(args).get_f64(0)));
}

// One step of the player's generator; the clock is read only to seed it.
Result<Value> random_native(Context& cx, Value, std::span<const Value>) {
    Avm2& m = *cx.machine;
    std::chrono::system_clock::time_point now{};
    // State 0 means not yet seeded. With any other state, now stays at the epoch and no clock is
    // touched. The machine's own date_zone takes precedence over the host's, so an embedder that
    // supplies one also determines the seed time.
    if (m.rng->state() == 0) {
        DateZoneRules& clock = m.date_zone ? *m.date_zone : host_date_zone();
        const auto ms = std::chrono::milliseconds(static_cast<int64_t>(time_value(clock.now())));
        now += std::chrono::duration_cast<std::chrono::system_clock::duration>(ms);
    }
    return Value::number(m.rng->generate_random_number(now) * 0x1p-31);
}

}  // namespace

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2. The sum itself may round, so
// the largest double below 0.5 gives 1, not 0.
double math_round(double x) noexcept { return std::floor(x + 0.5); }

// Whole exponents within the int32 range are multiplied out; everything else goes through the
// special cases below and ends in std::pow. The order of the tests matters, since later ones rely
// on earlier ones having returned.
double math_pow(double x, double y) noexcept {
    // Clamping before the cast keeps the int64 conversion and the later negation of n in range.
    // NaN, infinities, fractions and whole numbers outside int32 all differ from clamped, so they
    // count as not integral.
    const double clamped = std::isnan(y) ? 0 : std::trunc(std::clamp(y, -2147483648.0, 2147483647.0));
    const bool integral = y == clamped;
    if (integral) {
        const int64_t n = static_cast<int64_t>(clamped);
        if (n >= 0) {
            // Square and multiply: b runs through x^2, x^4, x^8 while the bits of n choose the
            // factors. For n = 5, r starts as x, m = 2 only squares, and m = 1 multiplies by x^4.
            // With n = 0 the loop is skipped and the result is 1, even for a NaN base.
            double r = (n & 1) ? x : 1, b = x;
            for (int64_t m = n / 2; m != 0; m /= 2) {
                b *= b;
                if (m & 1) r *= b;
            }
            return r;
        }
        // Same scheme, dividing instead: for n = -3, r starts as 1 / x and is then divided by x^2.
        double r = (n & 1) ? 1 / x : 1, b = x;
        for (int64_t m = -n / 2; m != 0; m /= 2) {
            b *= b;
            if (m & 1) r /= b;
        }
        // A zero or infinite r may come from b overflowing or underflowing on the way, so it is
        // not trusted and the code below decides. A NaN r passes this test and is returned.
        if (r != 0 && !std::isinf(r)) return r;
    }
    if (std::isnan(y)) return kNaN;
    if (std::isinf(y)) {
        // With an infinite exponent, a base of 1 or -1 gives NaN, while a NaN base is grouped with
        // the large ones and so gives Infinity or 0.
        if (std::fabs(x) == 1) return kNaN;
        const bool large = std::isnan(x) || std::fabs(x) >= 1;
        if (y > 0) return large ? kInf : 0.0;
        return large ? 0.0 : kInf;
    }
    if (std::isnan(x)) return kNaN;
    if (integral) {
        // Only negative exponents get here, because n >= 0 has already returned. A zero base keeps
        // its sign for odd exponents: -0 to the power -1 is -Infinity, to the power -2 it is
        // Infinity.
        const bool odd = static_cast<int64_t>(clamped) & 1;
        if (x == -kInf) return -0.0;
        if (x == 0) return odd ? std::copysign(kInf, x) : kInf;
        return std::pow(x, y);
    }
    // For a fractional exponent the result depends on its size: -Infinity to the power 0.5 is
    // Infinity, to the power 1.5 it is -Infinity.
    if (x == -kInf) return y < 0 ? 0.0 : (y < 1 ? kInf : -kInf);
    if (x == 0) return y > 0 ? 0.0 : kInf;
    // This also catches whole exponents beyond int32, so -2 to the power 4294967296 is NaN.
    if (x < 0) return kNaN;
    return std::pow(x, y);
}
}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
const NativeMethod Math::abs = &math1<&abs_of>;
const NativeMethod Math::acos = &math1<&acos_of>;
const NativeMethod Math::asin = &math1<&asin_of>;
const NativeMethod Math::atan = &math1<&atan_of>;
const NativeMethod Math::ceil = &math1<&ceil_of>;
const NativeMethod Math::cos = &math1<&cos_of>;
const NativeMethod Math::exp = &math1<&exp_of>;
const NativeMethod Math::floor = &math1<&floor_of>;
const NativeMethod Math::log = &math1<&log_of>;
const NativeMethod Math::round = &round_native;
const NativeMethod Math::sin = &math1<&sin_of>;
const NativeMethod Math::sqrt = &math1<&sqrt_of>;
const NativeMethod Math::tan = &math1<&tan_of>;
const NativeMethod Math::atan2 = &atan2_native;
const NativeMethod Math::pow = &pow_native;
const NativeMethod Math::max = &extreme<true>;
const NativeMethod Math::min = &extreme<false>;
const NativeMethod Math::random = &random_native;
// Number points at the same functions as Math, so a change to one shows in both, and both random
// entries draw from one sequence.
const NativeMethod Number::abs = &math1<&abs_of>;
const NativeMethod Number::acos = &math1<&acos_of>;
const NativeMethod Number::asin = &math1<&asin_of>;
const NativeMethod Number::atan = &math1<&atan_of>;
const NativeMethod Number::ceil = &math1<&ceil_of>;
const NativeMethod Number::cos = &math1<&cos_of>;
const NativeMethod Number::exp = &math1<&exp_of>;
const NativeMethod Number::floor = &math1<&floor_of>;
const NativeMethod Number::log = &math1<&log_of>;
const NativeMethod Number::round = &round_native;
const NativeMethod Number::sin = &math1<&sin_of>;
const NativeMethod Number::sqrt = &math1<&sqrt_of>;
const NativeMethod Number::tan = &math1<&tan_of>;
const NativeMethod Number::atan2 = &atan2_native;
const NativeMethod Number::pow = &pow_native;
const NativeMethod Number::max = &extreme<true>;
const NativeMethod Number::min = &extreme<false>;
const NativeMethod Number::random = &random_native;
}  // namespace pennon_core::avm2::natives

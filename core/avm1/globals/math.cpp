// Math: the natives of ASnative class 200. Both arguments are converted first,
// whatever the function; SWF 6 and earlier movies follow the older rules for
// calls with fewer than two arguments.
#include <cmath>
#include <limits>

#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/math.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1::globals::math {

namespace {

// Converts the arguments, applies the movie version's rule for missing ones, and computes the
// result with the C++ maths library. Each function has a native that does all of this, and most
// also have a bare entry in a work table. A caller looks up that entry with number_work and then
// runs on_numbers, which skips conversion and declines whatever it cannot answer exactly as the
// native would. The two routes must therefore agree on every input that on_numbers accepts.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// In argument order, so for atan2 x is the first argument, the ordinate.
struct Operands {
    double x, y;
};

// Both arguments, converted whatever the function.
Result<Operands> operands(Activation& a, std::span<const Value> args) {
    // The first argument is converted before the second, and an error in the first leaves the
    // second unconverted. Scripts can observe this through their own conversion methods.
    const double x = PENNON_TRY(arg(args, 0).coerce_to_f64(a));
    const double y = PENNON_TRY(arg(args, 1).coerce_to_f64(a));
    return Operands{x, y};
}

bool older_rules(Activation& a) { return a.swf_version() <= 6; }

// The function is a template parameter, so each instance is a distinct plain native whose address
// number_work can match.
template <double (*F)(double)>
Result<Value> unary(Activation& a, Object, std::span<const Value> args) {
    const auto [x, y] = PENNON_TRY(operands(a, args));
    // Tested after the conversion, as in the other natives here, so the order of effects stays the
    // same for all versions.
    if (older_rules(a) && args.empty()) return Value::number(kNan);
    return num(F(x));
}

// These wrappers give each overloaded library function a single double signature that can be used
// as a template argument and stored in the work table.
double abs(double x) { return std::fabs(x); }
double sin(double x) { return std::sin(x); }
double cos(double x) { return std::cos(x); }
double tan(double x) { return std::tan(x); }
double exp(double x) { return std::exp(x); }
double log(double x) { return std::log(x); }
double sqrt(double x) { return std::sqrt(x); }
// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
double round(double x) { return std::floor(x + 0.5); }
double floor(double x) { return std::floor(x); }
double ceil(double x) { return std::ceil(x); }
double atan(double x) { return std::atan(x); }
double asin(double x) { return std::asin(x); }
double acos(double x) { return std::acos(x); }

// min and max: no arguments give the empty extreme.
template <bool Min>
Result<Value> extreme(Activation& a, Object, std::span<const Value> args) {
    const auto [x, y] = PENNON_TRY(operands(a, args));
    if (args.empty()) return Value::number(Min ? kInf : -kInf);
    if (older_rules(a) && args.size() == 1) return Value::number(kNan);
    // std::min and std::max compare with <, so a NaN in second place would be lost: std::min(1,
    // NaN) is 1. The test makes NaN win from either side.
    if (std::isnan(x) || std::isnan(y)) return num(kNan);
    return num(Min ? std::min(x, y) : std::max(x, y));
}

Result<Value> atan2(Activation& a, Object, std::span<const Value> args) {
    const auto [x, y] = PENNON_TRY(operands(a, args));
    if (older_rules(a) && args.size() < 2) return Value::number(kNan);
    return num(std::atan2(x, y));
}

Result<Value> pow(Activation& a, Object, std::span<const Value> args) {
    const auto [x, y] = PENNON_TRY(operands(a, args));
    if (older_rules(a) && args.empty()) return Value::number(kNan);
    // With the exponent missing, only base 1 has a defined answer; pow(1) is 1 and pow(2) is NaN.
    if (older_rules(a) && args.size() == 1) return Value::number(x == 1 ? 1.0 : kNan);
    return num(std::pow(x, y));
}

Value random_number(Activation& a) {
    // The mask keeps 31 bits; without a runtime the number is 0.
    const uint32_t r = a.avm1 ? a.avm1->random() & 0x7FFFFFFFu : 0;
    // The factor is 2 to the power -31, so the result is at least 0 and below 1: 0x40000000 gives
    // 0.5, and the largest value stays just under 1.
    return Value::number(static_cast<double>(r) * 4.656612873077393e-10);
}

Result<Value> random(Activation& a, Object, std::span<const Value> args) {
    // The values are dropped, but the conversions still run and their errors still reach the
    // caller.
    PENNON_TRY_VOID(operands(a, args));
    return random_number(a);
}

// An index without a function converts the arguments all the same.
Result<Value> unknown(Activation& a, Object, std::span<const Value> args) {
    PENNON_TRY_VOID(operands(a, args));
    return Value::number(kNan);
}

constexpr uint16_t kConstant = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;

// The last number of each method is its index in the native class, so it must stay fixed even if
// the rows are reordered.
constexpr Member kMembers[] = {
    constant("SQRT2", 1.4142135623730951, kConstant),  constant("SQRT1_2", 0.7071067811865476, kConstant),
    constant("PI", 3.141592653589793, kConstant),      constant("LOG2E", 1.4426950408889634, kConstant),
    constant("LOG10E", 0.4342944819032518, kConstant), constant("LN2", 0.6931471805599453, kConstant),
    constant("LN10", 2.302585092994046, kConstant),    constant("E", 2.718281828459045, kConstant),
    method("abs", unary<abs>, kConstant, 0),           method("min", extreme<true>, kConstant, 1),
    method("max", extreme<false>, kConstant, 2),       method("sin", unary<sin>, kConstant, 3),
    method("cos", unary<cos>, kConstant, 4),           method("atan2", atan2, kConstant, 5),
    method("tan", unary<tan>, kConstant, 6),           method("exp", unary<exp>, kConstant, 7),
    method("log", unary<log>, kConstant, 8),           method("sqrt", unary<sqrt>, kConstant, 9),
    method("round", unary<round>, kConstant, 10),      method("random", random, kConstant, 11),
    method("floor", unary<floor>, kConstant, 12),      method("ceil", unary<ceil>, kConstant, 13),
    method("atan", unary<atan>, kConstant, 14),        method("asin", unary<asin>, kConstant, 15),
    method("acos", unary<acos>, kConstant, 16),        method("pow", pow, kConstant, 17),
};

// The methods on_numbers takes, each beside its work.
struct WorkEntry {
    // The lookup key: the same template instance that the member table installs.
    NativeFunction native;
    NumberWork work;
};
// atan2 and pow have no row, so number_work gives null for them and their calls stay with the
// native.
constexpr WorkEntry kWork[] = {
    {unary<abs>, {NumberWork::Kind::Unary, abs}},       {unary<sin>, {NumberWork::Kind::Unary, sin}},
    {unary<cos>, {NumberWork::Kind::Unary, cos}},       {unary<tan>, {NumberWork::Kind::Unary, tan}},
    {unary<exp>, {NumberWork::Kind::Unary, exp}},       {unary<log>, {NumberWork::Kind::Unary, log}},
    {unary<sqrt>, {NumberWork::Kind::Unary, sqrt}},     {unary<round>, {NumberWork::Kind::Unary, round}},
    {unary<floor>, {NumberWork::Kind::Unary, floor}},   {unary<ceil>, {NumberWork::Kind::Unary, ceil}},
    {unary<atan>, {NumberWork::Kind::Unary, atan}},     {unary<asin>, {NumberWork::Kind::Unary, asin}},
    {unary<acos>, {NumberWork::Kind::Unary, acos}},     {extreme<true>, {NumberWork::Kind::Min, nullptr}},
    {extreme<false>, {NumberWork::Kind::Max, nullptr}}, {random, {NumberWork::Kind::Random, nullptr}},
};

}  // namespace

// The pointer leads into a constant table and stays valid for the whole run, so a caller may keep
// it.
const NumberWork* number_work(NativeFunction f) {
    for (const WorkEntry& e : kWork)
        if (e.native == f) return &e.work;
    return nullptr;
}

NumberResult on_numbers(Activation& a, const NumberWork& w, const Value* first, uint32_t count) {
    // The cases whose older rules (fewer arguments than the method reads)
    // are left to the native.
    if (count < (w.kind == NumberWork::Kind::Unary ? 1u : w.kind == NumberWork::Kind::Random ? 0u : 2u))
        return {0, false};
    // Every argument is checked, even ones the method doesn't read: Math.random(obj) must still
    // convert obj, which only the native does.
    for (uint32_t i = 0; i < count; ++i)
        if (!first[-static_cast<std::ptrdiff_t>(i)].is_number()) return {0, false};
    double n = 0;
    switch (w.kind) {
        // No version test is needed: with at least one argument, the older and newer rules agree.
        case NumberWork::Kind::Unary: n = w.unary(first->get_number()); break;
        case NumberWork::Kind::Min:
        case NumberWork::Kind::Max: {
            const double x = first->get_number(), y = first[-1].get_number();
            n = std::isnan(x) || std::isnan(y)    ? kNan
                : w.kind == NumberWork::Kind::Min ? std::min(x, y)
                                                  : std::max(x, y);
            break;
        }
        // Never negative, so it can skip the zero step below.
        case NumberWork::Kind::Random: return {random_number(a).get_number(), true};
    }
    // As num() makes the native's result: -0 as +0.
    return {n == 0 ? 0.0 : n, true};
}

// The members sit on the single Math object, and the binding names no constructor.
constexpr ClassBinding binding{.name = "Math",
                               .native_class = 200,
                               .unknown_index = unknown,
                               .statics = kMembers,
                               .statics_on = Holder::Singleton};

}  // namespace pennon_core::avm1::globals::math

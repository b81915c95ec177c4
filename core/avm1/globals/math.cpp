// Math: the table natives of class 200. Both arguments are converted first,
// whatever the function; SWF 6 and earlier movies follow the older rules for
// calls with fewer than two arguments.
#include <cmath>
#include <limits>

#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/runtime.hpp"

namespace pennon_core::avm1::globals::math {

Result<Value> method(Activation& a, Object, std::span<const Value> args, uint16_t index) {
    const double x = PENNON_TRY(arg(args, 0).coerce_to_f64(a));
    const double y = PENNON_TRY(arg(args, 1).coerce_to_f64(a));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (index == 11) {
        const uint32_t r = a.avm1 ? a.avm1->random() & 0x7FFFFFFFu : 0;
        return Value::number(static_cast<double>(r) * 4.656612873077393e-10);
    }
    if (a.swf_version() <= 6) {
        if (args.empty() && index != 1 && index != 2) return Value::number(nan);
        if (args.size() == 1) {
            if (index > 17) return Value::number(nan);
            if (index == 17) return Value::number(x == 1 ? 1.0 : nan);
            if (index == 1 || index == 2 || index == 5) return Value::number(nan);
        }
    }
    double r;
    switch (index) {
        case 0: r = std::fabs(x); break;
        case 1:
            if (args.empty()) return Value::number(inf);
            r = std::isnan(x) || std::isnan(y) ? nan : std::min(x, y);
            break;
        case 2:
            if (args.empty()) return Value::number(-inf);
            r = std::isnan(x) || std::isnan(y) ? nan : std::max(x, y);
            break;
        case 3: r = std::sin(x); break;
        case 4: r = std::cos(x); break;
        case 5: r = std::atan2(x, y); break;
        case 6: r = std::tan(x); break;
        case 7: r = std::exp(x); break;
        case 8: r = std::log(x); break;
        case 9: r = std::sqrt(x); break;
        case 10: r = std::floor(x + 0.5); break;
        case 12: r = std::floor(x); break;
        case 13: r = std::ceil(x); break;
        case 14: r = std::atan(x); break;
        case 15: r = std::asin(x); break;
        case 16: r = std::acos(x); break;
        case 17: r = std::pow(x, y); break;
        default: return Value::number(nan);
    }
    return globals::num(r);
}

}  // namespace pennon_core::avm1::globals::math

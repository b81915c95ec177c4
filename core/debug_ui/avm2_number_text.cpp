/*
 * Takes the shortest scientific form of a double apart and sets its digits out again around a
 * decimal point, never with an exponent.
 */
#include "core/debug_ui/avm2_number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace pennon_debug_ui {

std::string avm2_number_text(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    // The shortest digits that read back, then placed by their exponent.
    char buf[64];
    // The magnitude alone is converted; the sign is put back when the output starts.
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific).ptr;
    const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    const auto e_at = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_at))
        if (c != '.') digits += c;
    const int exponent = std::atoi(std::string(sci.substr(e_at + 1)).c_str());
    const int count = static_cast<int>(digits.size());
    std::string out = v < 0 ? "-" : "";
    if (exponent >= count - 1) {
        out += digits;
        // 1500 is 1.5e+03: digits "15" and exponent 3, so 3 - 1 = 2 zeros follow.
        out.append(static_cast<std::size_t>(exponent - (count - 1)), '0');
    } else if (exponent >= 0) {
        // 12.5 has digits "125" and exponent 1, so two digits go before the point.
        out += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
        out += '.';
        out += digits.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
        out += "0.";
        // 0.05 has exponent -2, which puts one zero between the point and the "5".
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

}  // namespace pennon_debug_ui

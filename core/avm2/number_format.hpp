#pragma once
// Decimal digits of doubles and the script machine's number-to-text form.
#include <cstdint>
#include <string>

namespace pennon_core::avm2::number_format {

// The decimal digits of a finite positive double: value = 0.d1d2d3... * 10^exponent
// read as d1.d2d3... * 10^(exponent - 1).
struct Digits {
    char digits[32];  // ASCII '0'..'9'
    int count = 0;
    int exponent = 0;  // decimal exponent of the first digit (scientific form)

    // The shortest digits that identify v (nearest when several are as short).
    // A subnormal is treated as if its significand had the full 53 bits, so the
    // digits are those that identify it at that precision. `extra` asks for
    // more digits than the shortest; only 0 is used so far.
    static Digits generate(double v, int extra = 0);

    // d[.ddd] then the exponent; `count` digits, filled with '0'.
    void write_exponential(std::string& out, int count) const;
};

// Nothing for 0, else "e", "+" when positive, and the exponent in decimal.
void write_exponent(std::string& out, int exponent);

// The text of a double as the script machine converts it, written to `out`
// (at least 32 bytes); gives the length. Pure ASCII.
int format_number(double n, char* out) noexcept;

// The decimal text of an int.
int format_int(int32_t v, char* out) noexcept;

}  // namespace pennon_core::avm2::number_format

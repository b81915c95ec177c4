/*
 * Applies colour transforms and builds the debug strings.
 */
#include "swf/value_types.hpp"

#include <algorithm>

namespace swf::types {

Color operator*(const ColorTransform& t, Color c) {
    // Even a large a_add cannot make a fully transparent colour visible.
    if (c.a == 0) return c;
    // With value 200, mul 0.5 (raw 128) and add 50, 25600 >> 8 is 100 and the sum 150. A raw mul
    // of -1 takes 255 to -1, where integer division would give 0.
    auto channel = [](std::uint8_t value, Fixed8 mul, std::int16_t add) -> std::uint8_t {
        // Arithmetic shift: floor of the quotient by 256.
        std::int32_t p = (static_cast<std::int32_t>(value) * mul.raw) >> 8;
        // 16-bit saturating sum.
        std::int32_t s = std::clamp<std::int32_t>(p, -32768, 32767) + add;
        s = std::clamp<std::int32_t>(s, -32768, 32767);
        // Negative and over-bright results are cut to a byte only here, so 100 + 200 gives 255.
        return static_cast<std::uint8_t>(std::clamp<std::int32_t>(s, 0, 255));
    };
    return Color{channel(c.r, t.r_multiply, t.r_add), channel(c.g, t.g_multiply, t.g_add),
                 channel(c.b, t.b_multiply, t.b_add), channel(c.a, t.a_multiply, t.a_add)};
}

std::string debug_string(Twips t) { return fmt::format("Twips({})", t.value); }

std::string debug_string(const Rectangle<Twips>& r) {
    return fmt::format("Rectangle(x={}..{}, y={}..{})", debug_string(r.x_min), debug_string(r.x_max),
                       debug_string(r.y_min), debug_string(r.y_max));
}

std::string debug_string(Color c) { return fmt::format("Color(0x{:02x}{:02x}{:02x}{:02x})", c.r, c.g, c.b, c.a); }

}  // namespace swf::types

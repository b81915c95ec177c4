#include "core/debug_ui/number_text.hpp"
#include "swf/value_types.hpp"

#include <fmt/format.h>

namespace pennon_debug_ui {

std::string pixels_text(swf::Twips t) { return fmt::format("{:.2f}", t.to_pixels()); }

// fmt's default form is the shortest that reads back; whole numbers lose ".0".
std::string shortest_float_text(float v) { return fmt::format("{}", v); }
std::string shortest_double_text(double v) { return fmt::format("{}", v); }

std::string fixed8_text(std::int16_t v) { return shortest_double_text(static_cast<double>(v) / 256.0); }

bool rect_is_invalid(const TwipsRect& r) noexcept { return r.x_min.get() == 0x7FFFFFF; }

std::string rect_text(const TwipsRect& r) {
    return fmt::format("{}, {} to {}, {}", pixels_text(r.x_min), pixels_text(r.y_min), pixels_text(r.x_max),
                       pixels_text(r.y_max));
}

}  // namespace pennon_debug_ui

#pragma once
// The debug windows' number texts: twips as pixels with two decimals, 8.8
// multipliers and matrix factors in the shortest form that reads back.
#include <cstdint>
#include <string>

#include "swf/value_types.hpp"

namespace pennon_debug_ui {

using TwipsRect = swf::Rectangle<swf::Twips>;

std::string pixels_text(swf::Twips t);
std::string shortest_float_text(float v);
std::string shortest_double_text(double v);
std::string fixed8_text(std::int16_t v);
// "{}, {} to {}, {}" in pixels; none for the empty rectangle (x_min 0x7FFFFFF).
bool rect_is_invalid(const TwipsRect& r) noexcept;
std::string rect_text(const TwipsRect& r);

}  // namespace pennon_debug_ui

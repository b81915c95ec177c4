#pragma once
// The text field tab's colour buttons: a straight-alpha colour edited as the
// toolkit's premultiplied one, written back only when the pick differs.
#include <array>
#include <cstdint>

#include "swf/value_types.hpp"

namespace pennon_debug_ui {

using PremultipliedColor = std::array<std::uint8_t, 4>;

// Alpha 255 keeps the channels, alpha 0 gives transparent black, others
// scale each channel by alpha / 255 to the nearest integer.
PremultipliedColor premultiplied_color(const swf::Color& color);
// Alpha 1 to 254 scales each channel by 255 / alpha (nearest, at most 255);
// alpha 0 and 255 keep the channels.
swf::Color straight_color(const PremultipliedColor& color);

// True when the user picked another colour; `color` holds it then.
bool color_edit_button(const char* id, swf::Color& color);

}  // namespace pennon_debug_ui

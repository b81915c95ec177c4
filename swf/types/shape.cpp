/*
 * Gives a fill its default colour and recolours line styles by working on a copy.
 */
#include "swf/types/shape.hpp"

namespace swf::types {

// A default-constructed variant would hold Color{}, whose alpha of 0 paints nothing.
FillStyle::FillStyle() : value(Color::black()) {}

LineStyle LineStyle::with_color(Color color) const {
    LineStyle s = *this;
    s.fill_style = FillStyle(color);
    s.flags.bits &= static_cast<std::uint16_t>(~LineStyleFlag::HAS_FILL);
    return s;
}

}  // namespace swf::types

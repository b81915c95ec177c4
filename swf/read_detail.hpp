#pragma once
// Helpers shared by the record readers of this package.
#include <cstdint>

#include "swf/types/shape.hpp"

namespace swf::read {

// A LINESTYLE2 flag word with the reserved value 3 cleared from its join and
// cap fields (each logged).
types::LineStyleFlag correct_line_style_flags(std::uint16_t raw);

}  // namespace swf::read

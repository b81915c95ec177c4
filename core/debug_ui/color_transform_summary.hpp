#pragma once
// The Display tab's short form of a colour transform: one line per channel
// group that is not the identity ("C = C * 0.5", "R = R + 255", "A = 0"),
// or "Default" when none is.
#include <string>

#include "swf/value_types.hpp"

namespace pennon_debug_ui {

std::string summary_color_transform(const swf::ColorTransform& ct);

}  // namespace pennon_debug_ui

#pragma once
// The launcher's icon as a PNG built into the program.
#include <span>

namespace pennon_launcher {

std::span<const unsigned char> launcher_icon_png();

}  // namespace pennon_launcher

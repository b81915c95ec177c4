#pragma once
// Whether the toolkit's font baker can open a face: a file it can't open
// would stop the program in the middle of an atlas build.
#include <cstdint>
#include <span>

namespace pennon_gui {

bool bakeable_face(std::span<const std::uint8_t> data, std::uint32_t index);

}  // namespace pennon_gui

#pragma once
// Device-font glyphs not shown lately are let go of with the rest of the
// render data nobody used; they are built again when text asks for them.
#include <cstddef>

namespace pennon_library {

class Library;

// The number of glyphs dropped.
std::size_t release_unused_device_glyphs(Library& library);

}  // namespace pennon_library

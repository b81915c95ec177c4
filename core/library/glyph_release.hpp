#pragma once
// Glyph render data not shown lately is let go of with the rest of the
// render data nobody used: fitted rasters not drawn since the last release,
// device-font glyphs as the host's policy says, and emptied atlas pages.
#include <cstddef>

#include "core/backend/fonts.hpp"

namespace pennon_library {

class Library;

// The number of device-font glyphs dropped.
std::size_t release_unused_device_glyphs(Library& library,
                                         pennon_core::GlyphRelease policy = pennon_core::GlyphRelease::Level2);
// Fitted rasters not drawn since the last release go, then emptied atlas pages.
void release_unused_fitted_glyphs(Library& library);

}  // namespace pennon_library

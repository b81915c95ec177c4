#pragma once
// Static text finds its fonts in the library of its movie.
#include <memory>

#include "core/seams/static_text_fonts.hpp"

namespace pennon_library {

// The fonts static text draws with, from the library of its movie; a player
// holds them in its seams.
std::unique_ptr<pennon_core::StaticTextFonts> make_static_text_fonts();

}  // namespace pennon_library

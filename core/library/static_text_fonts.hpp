#pragma once
// Static text finds its fonts in the library of its movie.

namespace pennon_library {

// Installs the display list's font lookup for static text; once per process.
void install_static_text_fonts();

}  // namespace pennon_library

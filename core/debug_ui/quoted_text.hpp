#pragma once
// Pieces of a text field's text in the layout view's titles: quoted as a
// JSON string, so line breaks, tabs and quotes stay visible on one line.
#include <cstddef>
#include <string>
#include <string_view>

#include "wstr/common.hpp"

namespace pennon_debug_ui {

// Wrapped in double quotes; `"` and `\` escaped, \b \t \n \f \r for their
// controls, other characters below U+0020 as \u00XX; the rest as it is.
std::string json_quoted(std::string_view utf8);
// The units start..end of `text` in UTF-8 (a lone surrogate as U+FFFD),
// quoted; a range outside the text quotes nothing.
std::string quoted_piece(pennon_wstr::WStr text, std::size_t start, std::size_t end);

}  // namespace pennon_debug_ui

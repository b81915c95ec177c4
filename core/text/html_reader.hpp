#pragma once
// Entities of the HTML text of text fields; the reader itself is
// FormatSpans::from_html.
#include <optional>

#include "wstr/common.hpp"

namespace pennon_text {

// None when the text holds no "&" (the caller keeps its text); otherwise a copy
// with the known entities and character references replaced.
std::optional<pennon_wstr::WString> process_html_entity(pennon_wstr::WStr text);

}  // namespace pennon_text

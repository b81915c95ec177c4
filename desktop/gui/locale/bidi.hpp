#pragma once
// Visual order of a text for a toolkit that draws left to right.
#include "desktop/preferences.hpp"

#include <string>

namespace pennon_gui::locale {

// Whether the language's script (else the language) is written right to left.
bool right_to_left(const pennon_desktop::LanguageIdentifier& language);

// The text in visual order, each paragraph at the language's direction; the
// very string given when nothing in it resolves to right to left. Only the
// ASCII brackets are mirrored; the byte length never changes.
std::string reorder_bidi(const pennon_desktop::LanguageIdentifier& language, std::string text);

}  // namespace pennon_gui::locale

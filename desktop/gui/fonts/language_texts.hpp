#pragma once
// What the atlas bakes at start: the characters of the catalogue's texts in
// the GUI language and in US English, which stands in for its missing texts.
#include "desktop/gui/fonts/gui_font_atlas.hpp"
#include "desktop/preferences.hpp"

namespace pennon_gui {

void want_language_texts(GuiFontAtlas& atlas, const pennon_desktop::LanguageIdentifier& language);

}  // namespace pennon_gui

/*
 * Feeds the language's texts to the atlas before it is built, and reports each build so its
 * texture gets uploaded.
 */
#include "desktop/gui/fonts/gui_fonts.hpp"

#include "desktop/gui/fonts/build_gui_fonts.hpp"
#include "desktop/gui/fonts/language_texts.hpp"

#include <utility>

namespace pennon_gui {

GuiFonts::GuiFonts(const pennon_frontend::SystemFonts& database, const pennon_desktop::LanguageIdentifier& language,
                   float size_pixels)
    : definitions_(build_gui_fonts(GuiFontDatabase(database, GuiFontDatabase::system_sans_serif_family()), language)),
      atlas_(definitions_, size_pixels),
      language_(language) {
    want_language_texts(atlas_, language_);
}

bool GuiFonts::prepare(ImFontAtlas& atlas, const pennon_desktop::LanguageIdentifier& language) {
    if (language != language_) {
        // Texts of an earlier language stay baked: a switch back costs nothing.
        language_ = language;
        want_language_texts(atlas_, language_);
    }
    // A build done by bake leaves the atlas fresh, so its own prepare may return false; this flag
    // reports that build once.
    const bool baked = std::exchange(baked_, false);
    return atlas_.prepare(atlas) || baked;
}

// prepare stands first so that a set baked_ can't short-circuit it.
void GuiFonts::bake() { baked_ = atlas_.prepare(*own_atlas_) || baked_; }

}  // namespace pennon_gui

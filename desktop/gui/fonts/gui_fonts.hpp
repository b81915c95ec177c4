#pragma once
// The GUI fonts as the GUI controller keeps them: the definitions built once
// from the system font database (kept to be set again on a new device), and
// the atlas, which follows the language each frame is drawn in.
#include <cstdint>
#include <memory>
#include <string_view>

#include "desktop/gui/fonts/gui_font_atlas.hpp"
#include "desktop/gui/fonts/gui_font_definitions.hpp"
#include "desktop/preferences.hpp"
#include "frontend-utils/system_fonts.hpp"

namespace pennon_gui {

class GuiFonts {
public:
    GuiFonts(const pennon_frontend::SystemFonts& database, const pennon_desktop::LanguageIdentifier& language,
             float size_pixels = 13.0f);

    const GuiFontDefinitions& definitions() const { return definitions_; }
    // Changed before `use_again` (a new device's fonts).
    GuiFontDefinitions& definitions() { return definitions_; }
    // Before NewFrame, with the language the frame's texts are in: builds
    // the atlas when needed. True when built (or baked since the last
    // prepare): upload its texture again.
    bool prepare(ImFontAtlas& atlas, const pennon_desktop::LanguageIdentifier& language);
    // The atlas these fonts own, for a GUI context made with it; built now by
    // `bake`, on any thread, before a context draws with it (the first frame
    // then only uploads it).
    ImFontAtlas& own_atlas() { return *own_atlas_; }
    void bake();
    // Outside text the frame shows (names, paths, messages).
    void note_text(std::string_view utf8) { atlas_.note_text(utf8); }
    // A new GUI context on a new device: the same definitions, built again
    // into its atlas at the next prepare.
    void use_again() { atlas_.set_definitions(definitions_); }
    std::uint64_t version() const { return atlas_.version(); }
    const GuiFontAtlas& atlas() const { return atlas_; }

private:
    GuiFontDefinitions definitions_;
    GuiFontAtlas atlas_;
    pennon_desktop::LanguageIdentifier language_;
    std::unique_ptr<ImFontAtlas> own_atlas_ = std::make_unique<ImFontAtlas>();
    bool baked_ = false;
};

}  // namespace pennon_gui

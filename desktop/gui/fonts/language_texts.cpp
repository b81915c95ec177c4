#include "desktop/gui/fonts/language_texts.hpp"

#include "desktop/gui/locale/catalogue.hpp"
#include "desktop/gui/locale/embedded_catalogue.hpp"

namespace pennon_gui {

void want_language_texts(GuiFontAtlas& atlas, const pennon_desktop::LanguageIdentifier& language) {
    // The files' own text holds every message; the rest of it (ids, syntax,
    // comments) is ASCII, which is baked anyway.
    const std::string tag = language.text();
    for (const auto& file : locale::embedded_ftl_files())
        if (file.tag == tag || file.tag == locale::fallback_locale) atlas.want_text(file.text);
}

}  // namespace pennon_gui

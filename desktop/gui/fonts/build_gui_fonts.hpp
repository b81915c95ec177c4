#pragma once
// The GUI's fallback fonts from the system: the sans-serif face, then the
// faces for Chinese, Japanese, Korean, Hebrew, Arabic and Thai, the CJK group
// of the UI language ahead of the other CJK groups.
#include <vector>

#include "desktop/gui/fonts/gui_font_database.hpp"
#include "desktop/gui/fonts/gui_font_definitions.hpp"
#include "desktop/preferences.hpp"

namespace pennon_gui {

// The fallback queries in the order they are registered for the language.
std::vector<FontQuery> gui_fallback_queries(const pennon_desktop::LanguageIdentifier& language);

// The toolkit's definitions with each fallback query's face appended to the
// proportional family.
GuiFontDefinitions build_gui_fonts(const GuiFontDatabase& db, const pennon_desktop::LanguageIdentifier& language);

// Appends the query's face to the family (its data stored under its name,
// replacing data of that name); warns and changes nothing when none loads.
void register_family_font(const GuiFontDatabase& db, GuiFontDefinitions& definitions, const FontFamily& family,
                          const FontQuery& query);

}  // namespace pennon_gui

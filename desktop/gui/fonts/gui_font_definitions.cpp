/*
 * Supplies the starting font definitions and the display text of family keys.
 */
#include "desktop/gui/fonts/gui_font_definitions.hpp"

namespace pennon_gui {

std::string FontFamily::display() const {
    switch (kind) {
        case Kind::Proportional: return "Proportional";
        case Kind::Monospace: return "Monospace";
        case Kind::Name: return name;
    }
    return name;
}

GuiFontDefinitions default_gui_font_definitions() {
    GuiFontDefinitions d;
    // Empty bytes tell the atlas to add ImGui's built-in font instead of reading a mapped file.
    d.font_data[kToolkitFontName] = GuiFontData{};
    d.families[FontFamily::proportional()] = {kToolkitFontName};
    d.families[FontFamily::monospace()] = {kToolkitFontName};
    return d;
}

}  // namespace pennon_gui

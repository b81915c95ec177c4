/*
 * Stores a kind's names and drops all resolved faces, other kinds' included.
 */
#include "core/services/default_fonts.hpp"

namespace pennon_core {

void DefaultFonts::set(DefaultFont kind, std::vector<std::string> font_names) {
    names[kind] = std::move(font_names);
    resolved.clear();
    ++revision;
}

}  // namespace pennon_core

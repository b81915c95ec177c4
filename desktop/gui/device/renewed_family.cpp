/*
 * Adds the empty family when erase found none to remove, so each call changes the definitions.
 */
#include "desktop/gui/device/renewed_family.hpp"

namespace pennon_gui {

void toggle_renewed_family(GuiFontDefinitions& definitions) {
    const FontFamily renewed{FontFamily::Kind::Name, "pennon-renewed"};
    if (definitions.families.erase(renewed) == 0) definitions.families[renewed] = {};
}

}  // namespace pennon_gui

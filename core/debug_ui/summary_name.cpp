/*
 * Builds a display object's title from its kind and its optional instance name.
 */
#include "core/debug_ui/summary_name.hpp"

#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

std::string instance_name_text(const pennon_display::DisplayObject& object) {
    const auto& name = object.base().name;
    if (!name) return {};
    return pennon_wstr::WStrToUtf8(name->as_wstr()).to_utf8_lossy().into_string();
}

std::string summary_name(const pennon_display::DisplayObject& object) {
    std::string out = pennon_display::kind_name(object.kind());
    // Tests for presence, not length: an empty name still adds a pair of quotation marks.
    if (object.base().name) out += " \"" + instance_name_text(object) + "\"";
    return out;
}

}  // namespace pennon_debug_ui

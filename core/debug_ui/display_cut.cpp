#include "core/debug_ui/display_cut.hpp"

#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

std::string display_cut_utf8(pennon_wstr::WStr text) {
    const auto utf8 = [](pennon_wstr::WStr t) { return pennon_wstr::WStrToUtf8(t).to_utf8_lossy().into_string(); };
    if (text.len() <= kDisplayCutUnits) return utf8(text);
    std::uint32_t end = kDisplayCutUnits;
    // A high surrogate at the cut goes with its pair.
    if (const std::uint16_t last = text.at(end - 1); last >= 0xD800 && last <= 0xDBFF) --end;
    return utf8(text.slice_to(end)) + "\u2026";
}

}  // namespace pennon_debug_ui

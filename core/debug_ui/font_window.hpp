#pragma once
// The window of one font: its identity and metrics, the glyphs of typed
// characters, and where its glyphs come from, with the font file to save
// and the glyph atlas pages.
#include <string>
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/debug/font_window_state.hpp"
#include "core/font/font.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// "Font " and the font's identity text, which is also the window's identity.
std::string font_window_name(const void* font);
void show_font_window(pennon_core::FontWindow& window, const pennon_font::Font& font, pennon_core::UpdateContext& ctx,
                      std::vector<pennon_core::Message>& messages);

}  // namespace pennon_debug_ui

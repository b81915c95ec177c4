#pragma once
// The blocks of the font window's body, one file each.
#include <string_view>
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/debug/font_window_state.hpp"
#include "core/font/atlas.hpp"
#include "core/font/font.hpp"

namespace pennon_debug_ui {

void show_font_info(const pennon_font::Font& font);
void show_font_metrics(const pennon_font::Font& font);
void show_glyph_info(pennon_core::FontWindow& window, const pennon_font::Font& font);
// `atlas` holds the fitted rasters of every font's embedded glyphs.
void show_glyph_source(pennon_core::FontWindow& window, const pennon_font::Font& font,
                       const pennon_font::FontAtlas& atlas, std::vector<pennon_core::Message>& messages);
void show_glyph_source_memory(pennon_core::FontWindow& window, const pennon_font::Font& font,
                              const pennon_font::FontAtlas& atlas);
void show_glyph_source_font_face(const pennon_font::Font& font, std::vector<pennon_core::Message>& messages);
// Page textures are named for the atlas, the page and the font whose window
// shows them: windows of two fonts keep their own copies of the shared atlas.
void show_glyph_atlas(pennon_core::FontWindow& window, const pennon_font::Font& font,
                      const pennon_font::FontAtlas& atlas, std::string_view name);

// A two-column grid row: the label, then the value.
void font_grid_row(std::string_view name, std::string_view value);

}  // namespace pennon_debug_ui

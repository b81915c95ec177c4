/*
 * Draws the body of one font's window as four blocks from top to bottom: identity, metrics, glyph
 * lookup and glyph source. The last two also take the window's state, and requests they raise,
 * such as saving the font file, leave through the message list.
 */
#include "core/debug_ui/font_window.hpp"

#include "core/debug/identity_text.hpp"
#include "core/debug_ui/font_window_parts.hpp"
#include "core/library/library.hpp"

namespace pennon_debug_ui {

std::string font_window_name(const void* font) { return "Font " + pennon_core::identity_text(font); }

void show_font_window(pennon_core::FontWindow& window, const pennon_font::Font& font, pennon_core::UpdateContext& ctx,
                      std::vector<pennon_core::Message>& messages) {
    show_font_info(font);
    show_font_metrics(font);
    show_glyph_info(window, font);
    show_glyph_source(window, font, pennon_library::Library(ctx).font_atlas(), messages);
}

}  // namespace pennon_debug_ui

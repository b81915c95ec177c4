/*
 * Builds a font's button caption from its name and style, and on a click queues a message carrying
 * a handle to the font; the window is not opened here.
 */
#include "core/debug_ui/font_button.hpp"

#include "core/debug_ui/font_handle.hpp"
#include "core/debug_ui/gui_text.hpp"

namespace pennon_debug_ui {

std::string font_button_text(const pennon_font::FontDescriptor& descriptor) {
    // Tested first, since a font with both styles would otherwise stop at "(bold)".
    if (descriptor.is_bold && descriptor.is_italic) return descriptor.name + " (bold, italic)";
    if (descriptor.is_bold) return descriptor.name + " (bold)";
    if (descriptor.is_italic) return descriptor.name + " (italic)";
    return descriptor.name;
}

void show_font(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
               pennon_gc::Gc<pennon_font::Font> font) {
    if (text_button(font_button_text(font->descriptor), font.get()))
        messages.push_back(pennon_core::debug_message::OpenFontWindow{make_font_handle(ctx, font)});
}

}  // namespace pennon_debug_ui

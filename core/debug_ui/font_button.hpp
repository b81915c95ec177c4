#pragma once
// The button naming a font, wherever a window shows one: a click asks for
// the font's window.
#include <string>
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/font/font.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// The name, then " (bold, italic)", " (bold)" or " (italic)" by the style.
std::string font_button_text(const pennon_font::FontDescriptor& descriptor);
void show_font(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
               pennon_gc::Gc<pennon_font::Font> font);

}  // namespace pennon_debug_ui

#pragma once
// Font handles made and fetched with the player's dynamic roots.
#include "core/debug/debug_handle.hpp"
#include "core/font/font.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

pennon_core::FontHandle make_font_handle(pennon_core::UpdateContext& ctx, pennon_gc::Gc<pennon_font::Font> font);
pennon_gc::Gc<pennon_font::Font> fetch_font(pennon_core::UpdateContext& ctx, const pennon_core::FontHandle& handle);

}  // namespace pennon_debug_ui

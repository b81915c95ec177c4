/*
 * Turns a collected font pointer into a handle that can be kept between frames, and back again.
 * Both directions go through ctx.root.dynamic_roots, so a handle is fetched from the same root set
 * it was made in.
 */
#include "core/debug_ui/font_handle.hpp"

#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

pennon_core::FontHandle make_font_handle(pennon_core::UpdateContext& ctx, pennon_gc::Gc<pennon_font::Font> font) {
    return pennon_core::FontHandle::make(ctx.mc, ctx.root.dynamic_roots, font);
}

pennon_gc::Gc<pennon_font::Font> fetch_font(pennon_core::UpdateContext& ctx, const pennon_core::FontHandle& handle) {
    return handle.fetch(ctx.root.dynamic_roots);
}

}  // namespace pennon_debug_ui

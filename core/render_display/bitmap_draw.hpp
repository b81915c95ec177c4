#pragma once
// BitmapData.draw: a display object or another BitmapData drawn into a
// BitmapData, on the CPU when that is a copy by whole pixels, otherwise
// through an offscreen render.
#include <cstdint>
#include <expected>
#include <optional>
#include <variant>

#include "core/bitmap/bitmap_data.hpp"
#include "core/display/display_object.hpp"
#include "core/render_display/render_context.hpp"

namespace pennon_render_display {

using DrawSource = std::variant<pennon_display::DisplayObject, pennon_bitmap::BitmapData>;

struct DrawOptions {
    pennon_render::Transform transform;
    bool smoothing = false;
    // Numbered as in SWF: 0 normal, 2 layer, 3 multiply ... 11 alpha, 12 erase, 14 hardlight.
    std::uint8_t blend_mode = 0;
    // In twips, in the target's space.
    std::optional<pennon_display::Rect> clip{};
    pennon_render::StageQuality quality = pennon_render::StageQuality::High;
    // The stage movie's SWF version (0: the drawn object's).
    std::uint8_t swf_version = 0;
    // Where static text finds its fonts and glyphs their atlas; none draws no static text.
    pennon_library::Library* library = nullptr;
    std::uint32_t render_number = 0;
};

enum class DrawError : std::uint8_t { OffscreenUnsupported };
// The script error's text.
const char* draw_error_text(DrawError e);

// Drawing the target into itself (directly, or through a Bitmap showing it)
// renders from a copy of its pixels taken before the draw.
std::expected<void, DrawError> draw(pennon_render::RenderBackend& renderer, pennon_bitmap::BitmapTracking& bitmaps,
                                    const pennon_bitmap::BitmapData& target, const DrawSource& source,
                                    const DrawOptions& options);

// Whether `commands` (nested lists too) draw `bitmap`.
bool draws_bitmap(const pennon_render::CommandList& commands, const pennon_render::BitmapHandle& bitmap);

}  // namespace pennon_render_display

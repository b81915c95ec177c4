#pragma once
// An object with a bitmap cache drawn through it: the cache sized, clipped to
// the screen and admitted, kept or drawn again, and its texture drawn into the
// frame.
#include <cstdint>
#include <optional>

#include "core/render_display/render_context.hpp"
#include "core/render_display/render_options.hpp"

namespace pennon_display {
class DisplayObject;
}

namespace pennon_render_display {

enum class CacheOutcome : std::uint8_t {
    // The cache's texture was drawn.
    Drawn,
    // The object is drawn directly at its cache's place.
    InPlace,
    // Nothing to use: the object is drawn directly.
    None,
};

// Where an object drawn in place sits: the matrix its cache was drawn with
// (none: drawn unscaled) and the cache's offset from the object's origin.
struct InPlaceDraw {
    std::optional<pennon_render::Matrix> kept;
    std::int32_t offset_x = 0, offset_y = 0;
    // Built from the cache's kept placement rather than this render's drawing.
    bool kept_placement = false;
};

// The cache path of the pipeline; the object's transform is on top of the stack.
CacheOutcome render_through_cache(const pennon_display::DisplayObject& o, RenderContext& ctx, RenderOptions options,
                                  InPlaceDraw& in_place);

// Records what `o` draws for its cache under `transform` (the cache's top-left
// at the origin) in a recording context made from `outer`; the caches drawn
// inside it go to `outer`'s list first.
pennon_render::CommandList cache_commands(const pennon_display::DisplayObject& o, RenderContext& outer,
                                          const pennon_render::Transform& transform);

}  // namespace pennon_render_display

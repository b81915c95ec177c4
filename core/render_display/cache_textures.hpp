#pragma once
// The textures of caches: the object's own (kept in its slot), one made for a
// single frame for a refused cache, and the debug line that says why a cache
// was drawn again.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/display/display_object.hpp"
#include "core/render_display/cache_math.hpp"
#include "core/render_display/render_context.hpp"

namespace pennon_display {
class BitmapCache;
}

namespace pennon_render_display {

struct TextureRequest {
    Turn turn;
    std::uint32_t width = 0, height = 0;
    bool exact = false;
    // The cache may have a texture of its own (else it is cleared).
    bool allowed = true;
    // A cache without a texture is drawn directly rather than through a frame texture.
    bool direct = false;
};

using CacheTexture = std::pair<pennon_render::BitmapHandle, std::pair<std::uint32_t, std::uint32_t>>;

// The object's texture for the recorded `commands`, with its drawn size;
// queues the drawing of the texture. None when none may or can be had.
std::optional<CacheTexture> cache_texture_for(const pennon_display::DisplayObject& o, RenderContext& ctx,
                                              pennon_render::CommandList commands, const TextureRequest& request,
                                              const std::vector<pennon_render::Filter>& filters);
// Whether a texture for this frame only of this size passes no ceiling (said
// once when it does not).
bool frame_texture_has_room(const RenderContext& ctx, std::uint32_t width, std::uint32_t height, bool exact);
// A texture that lives for this frame only.
std::optional<CacheTexture> frame_texture_for(const pennon_display::DisplayObject& o, RenderContext& ctx,
                                              pennon_render::CommandList commands, const TextureRequest& request,
                                              const std::vector<pennon_render::Filter>& filters);

// The size a cache texture for a drawing of width x height is made at: in
// whole 64 pixels unless exact.
std::pair<std::uint32_t, std::uint32_t> made_size(std::uint32_t width, std::uint32_t height, bool exact);

// An object's name as the cache lines show it: Some("name") or None.
std::string shown_name(const std::optional<pennon_display::AvmString>& name);
// The debug line (target "cache_redraw") saying why a cache is drawn again.
void log_cache_redraw(const pennon_display::BitmapCache& cache, const std::optional<pennon_display::AvmString>& name,
                      std::uint32_t width, std::uint32_t height, const pennon_render::Matrix& now,
                      const std::optional<std::pair<float, float>>& clip, const swf::ColorTransform& color,
                      const std::vector<pennon_render::Filter>& filters, bool inside_cache);
// Why a cache is drawn again: "no texture", "invalidated", "clip", "turn/scale" or "size".
const char* redraw_reason(const pennon_display::BitmapCache& cache, std::uint32_t width, std::uint32_t height,
                          const std::optional<std::pair<float, float>>& clip);

}  // namespace pennon_render_display

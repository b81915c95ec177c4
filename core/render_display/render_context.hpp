#pragma once
// What one render carries through the display tree: the command list being
// built, the transform stack, the renderer, and the render's clock and
// numbers that the shapes' mesh choice reads.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/display/display_object.hpp"
#include "core/render_display/drawn_textures.hpp"
#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/matrix.hpp"

namespace pennon_display {
enum class MeshMode : std::uint8_t;
}
namespace pennon_bitmap {
struct BitmapTracking;
}
namespace pennon_library {
class Library;
}
namespace pennon_font {
class FontAtlas;
}
namespace pennon_core {
class UiBackend;
}
namespace pennon_text {
class LayoutContext;
}

namespace pennon_render_display {

class RenderData;
class LibraryCaches;
class SharedCaches;
class BoundsMemo;

// Smooth Motion's state of one render.
struct Interpolation {
    float fraction = 0.0f;
    // Caches are not carried along with a turning transform on this in-between frame.
    bool keeps_off = false;
    // Caches turning between frames are drawn again at their turn.
    bool keeps_strict = false;
    // 2: an ordinary frame; 0: an in-between frame; 1: one that drew an interpolated transform.
    std::uint8_t mode = 2;
};

// The cache bookkeeping of one frame, kept by whoever draws frames.
struct CacheFrame {
    // Advanced for every rendered frame; the caches' drawn frame numbers count it.
    std::uint32_t frame = 0;
    // Every cache without filters is drawn without a texture.
    bool caches_refused = false;
    bool frame_textures_unavailable = false;
    std::uint64_t stroke_redraw_pixels = 0;
    std::uint32_t scrolled = 0;
    std::uint64_t scrolled_pixels = 0;
    // 0: no room join under way; 1 or 2 during one.
    std::uint8_t room_join = 0;
    // The player in the registry of players whose figure frame textures grow; none: not counted.
    std::optional<std::uint64_t> player_number;
    // Where drawn slots are listed for the release passes; may be none.
    LibraryCaches* slots = nullptr;
    // Textures shared by identical cached drawings; none shares nothing.
    SharedCaches* sharing = nullptr;
};

struct RenderContext {
    explicit RenderContext(pennon_render::RenderBackend& renderer) : renderer(renderer) {}

    pennon_render::RenderBackend& renderer;
    // Where bitmap fills find their bitmaps; none finds none.
    pennon_render::BitmapSource* bitmaps = nullptr;
    // The player's library: a shape's bitmap fills come from its movie's
    // library when it has one.
    pennon_library::Library* library = nullptr;
    // The library's glyph atlas; none draws every glyph as its shape.
    pennon_font::FontAtlas* font_atlas = nullptr;
    // The host's fonts, for a text field laid out again at a new device
    // scale; without it (and without `fonts`) fields keep their layouts.
    pennon_core::UiBackend* ui = nullptr;
    // The fonts a field drawn without its display object is laid out with;
    // none: those of the field's movie through the library.
    pennon_text::LayoutContext* fonts = nullptr;
    // The arena, for records drawing changes (a field laid out again); none
    // keeps them as they are.
    pennon_gc::Mutation* mc = nullptr;
    // Lists the definitions that keep meshes, for the release pass; may be none.
    RenderData* render_data = nullptr;
    pennon_render::CommandList commands;
    pennon_render::TransformStack transform_stack;
    // Set by a caller for exactly one object; always taken on entry.
    std::optional<pennon_render::Transform> pending_transform;

    // The render's clock (ms), its number, and whether it is the first of a
    // new whole second.
    std::uint32_t clock_ms = 0;
    std::uint32_t render_number = 0;
    bool second_started = false;
    // BitmapData.draw and cache recording.
    bool is_offscreen = false;
    // cacheAsBitmap honoured (the player's render); off for BitmapData.draw.
    bool use_bitmap_cache = true;
    // The matrix nine-slice scaling of the content drawn next is computed under;
    // set only around one object's own drawing.
    std::optional<pennon_render::Matrix> nine_slice_matrix;
    // The stage, its view matrix, its visible area in stage twips and its view scale.
    std::optional<pennon_display::DisplayObject> stage;
    pennon_render::Matrix stage_view;
    swf::Rectangle<swf::Twips> view_bounds{swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF},
                                           swf::Twips{0x7FFFFFF}};
    float view_scale_x = 1.0f, view_scale_y = 1.0f;
    // The frame's cull view in device twips; absent when drawing offscreen.
    std::optional<swf::Rectangle<swf::Twips>> cull_rect;
    // The library's bookkeeping of drawn BitmapData; none: not kept.
    pennon_bitmap::BitmapTracking* bitmap_tracking = nullptr;
    // BitmapData.draw: the target's size in pixels.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> draw_target_size;
    // The stage movie's SWF version (0: take the drawn object's).
    std::uint8_t swf_version = 0;
    pennon_render::StageQuality quality = pennon_render::StageQuality::High;
    // Drawing into a BitmapData (BitmapData.draw).
    bool draw_target = false;
    bool inside_cache = false;
    bool force_stroke_redraw = false;
    // A kept mesh whose strokes drifted was drawn offscreen.
    bool drew_hairlines = false;
    // Textures drawn into or reused during this frame.
    DrawnTextures drawn_textures;
    Interpolation interpolation;
    // The stage's picture serial objects added or shown since the frame carry (0: none).
    std::uint32_t picture_serial = 0;
    // Cache textures to draw before the frame, in order (inner caches first).
    std::vector<pennon_render::BitmapCacheEntry> cache_draws;
    // Clear: a cache holding a usable texture is drawn from it under any new transform.
    bool redraw_caches = true;
    // An explicit clip of the context, in twips.
    std::optional<swf::Rectangle<swf::Twips>> clip_rect;
    float cache_scale = 1.0f;
    // None: objects with a cache are drawn directly.
    CacheFrame* cache_frame = nullptr;
    // The bounds this render has walked; none walks every subtree asked for.
    BoundsMemo* bounds_memo = nullptr;

    // Four DrawRects outlining `rect` (mapped through the top matrix) inside
    // its box, `thickness` twips wide.
    void draw_rect_outline(swf::Color color, const swf::Rectangle<swf::Twips>& rect, std::int32_t thickness);

    // The mesh mode of a shape drawn now.
    pennon_display::MeshMode mesh_mode() const;
    // The drawing scale of the top transform.
    float drawing_scale() const;
};

}  // namespace pennon_render_display

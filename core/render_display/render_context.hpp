#pragma once
// What one render carries through the display tree: the command list being
// built, the transform stack, the renderer and the shapes it has registered.
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/display/display_object.hpp"
#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/matrix.hpp"

namespace pennon_display {
struct GraphicShared;
}
namespace pennon_bitmap {
struct BitmapTracking;
}

namespace pennon_render_display {

// The shapes of shape definitions registered on one renderer, kept across
// frames. Each entry holds its definition, so an address is never reused while
// its entry lives.
class ShapeRegistry {
public:
    explicit ShapeRegistry(pennon_render::RenderBackend& renderer) : renderer_(renderer) {}
    // The registered shape of `shared`, registering it on first use.
    const pennon_render::ShapeHandle& handle_for(const std::shared_ptr<const pennon_display::GraphicShared>& shared);
    std::size_t size() const { return entries_.size(); }
    pennon_render::RenderBackend& renderer() { return renderer_; }

private:
    struct Entry {
        std::shared_ptr<const pennon_display::GraphicShared> keep;
        pennon_render::ShapeHandle handle;
    };
    pennon_render::RenderBackend& renderer_;
    std::unordered_map<const pennon_display::GraphicShared*, Entry> entries_;
};

struct RenderContext {
    explicit RenderContext(ShapeRegistry& shapes) : shapes(shapes), renderer(shapes.renderer()) {}

    ShapeRegistry& shapes;
    pennon_render::RenderBackend& renderer;
    pennon_render::CommandList commands;
    pennon_render::TransformStack transform_stack;
    // Set by a caller for exactly one object; always taken on entry.
    std::optional<pennon_render::Transform> pending_transform;
    // BitmapData.draw and cache recording.
    bool is_offscreen = false;
    // cacheAsBitmap honoured (the player's render); off for BitmapData.draw.
    bool use_bitmap_cache = true;
    // The matrix nine-slice scaling of the content drawn next is computed under;
    // set only around one object's own drawing.
    std::optional<pennon_render::Matrix> nine_slice_matrix;
    // The stage, its visible area in stage twips and its view scale.
    std::optional<pennon_display::DisplayObject> stage;
    swf::Rectangle<swf::Twips> view_bounds{swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF},
                                           swf::Twips{0x7FFFFFF}};
    float view_scale_x = 1.0f, view_scale_y = 1.0f;
    // The frame's cull view in device twips; absent when drawing offscreen.
    std::optional<swf::Rectangle<swf::Twips>> cull_rect;
    // The library's bookkeeping of drawn BitmapData; none: not kept.
    pennon_bitmap::BitmapTracking* bitmaps = nullptr;
    // BitmapData.draw: the target's size in pixels.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> draw_target;
    // The stage movie's SWF version (0: take the drawn object's).
    std::uint8_t swf_version = 0;
    pennon_render::StageQuality quality = pennon_render::StageQuality::High;
};

}  // namespace pennon_render_display

#pragma once
// An object's content drawn under its mask object (AS3 `mask`, AVM1 setMask)
// and its scroll rectangle, and the culling of leaf objects outside the view.
#include <optional>

#include "core/render_display/render_context.hpp"

namespace pennon_display {
class DisplayObject;
}

namespace pennon_render_display {

// What opening the mask and scroll rectangle left to close.
struct MaskScrollState {
    enum class Mask : std::uint8_t { None, Stencil, Alpha };
    Mask mask = Mask::None;
    std::optional<pennon_display::DisplayObject> masker;
    pennon_render::Transform mask_transform;
    // The crop rectangle's matrix, with a scroll rectangle.
    std::optional<pennon_render::Matrix> crop;
    // The list put aside while an alpha mask's content is recorded.
    pennon_render::CommandList outer;
};

// A child about to be drawn takes the scroll rectangle its script set last
// (none without the has-scroll-rect flag).
void take_next_scroll_rect(const pennon_display::DisplayObject& child);

// Scroll offset, stencil mask and crop opened, and an alpha mask's recording
// begun; `push_transform` is the object's render option.
MaskScrollState open_mask_and_scroll(const pennon_display::DisplayObject& o, RenderContext& ctx, bool push_transform);
// Closes in reverse what open_mask_and_scroll opened.
void close_mask_and_scroll(RenderContext& ctx, MaskScrollState& state);

// Runs `content` inside the object's scroll rectangle and mask. Leaves the
// transform stack and the mask counters balanced.
template <class F>
void apply_standard_mask_and_scroll(const pennon_display::DisplayObject& o, RenderContext& ctx, bool push_transform,
                                    F&& content) {
    auto state = open_mask_and_scroll(o, ctx, push_transform);
    content();
    close_mask_and_scroll(ctx, state);
}

// The leaf's drawing can be skipped: it lies outside the view.
bool leaf_is_off_screen(const pennon_display::DisplayObject& o, const RenderContext& ctx);
// Content with these own bounds, drawn under the current transform, lies
// outside the view (a clip's script drawing; leaves without a scroll rectangle).
bool content_is_off_screen(const swf::Rectangle<swf::Twips>& own, const RenderContext& ctx);
// The rectangle (device twips) outside which nothing is visible: the view
// bounds under the stage's matrices, 40 twips larger on every side.
swf::Rectangle<swf::Twips> cull_view(const pennon_display::DisplayObject& stage, const pennon_render::Matrix& view,
                                     const swf::Rectangle<swf::Twips>& view_bounds);

// The object's blend shader, a new reference to it; none without one.
pennon_render::PixelBenderShaderHandle blend_shader(const pennon_display::DisplayObject& o);

}  // namespace pennon_render_display

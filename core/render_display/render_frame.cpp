// The render entry of a frame.
#include "core/render_display/render_frame.hpp"

#include "core/display/kinds.hpp"
#include "core/render_display/mask_scroll.hpp"
#include "core/render_display/render_object.hpp"

namespace pennon_render_display {

pennon_render::CommandList build_frame(const pennon_display::DisplayObject& stage, ShapeRegistry& shapes,
                                       std::optional<swf::Rectangle<swf::Twips>> view_bounds) {
    RenderContext ctx(shapes);
    pennon_render::Transform view;
    if (stage.kind() == pennon_display::Kind::Stage) view.matrix = stage.as<pennon_display::StageRecord>()->view_matrix;
    ctx.view_scale_x = view.matrix.a;
    ctx.view_scale_y = view.matrix.d;
    if (view_bounds) {
        ctx.stage = stage;
        ctx.view_bounds = *view_bounds;
        ctx.cull_rect = cull_view(stage, *view_bounds);
    }
    ctx.transform_stack.push(view);
    render_base(stage, ctx, kChildOptions);
    return std::move(ctx.commands);
}

void render_frame(const pennon_display::DisplayObject& stage, ShapeRegistry& shapes, swf::Color background,
                  std::optional<swf::Rectangle<swf::Twips>> view_bounds) {
    auto commands = build_frame(stage, shapes, view_bounds);
    shapes.renderer().submit_frame(background, std::move(commands), {});
}

}  // namespace pennon_render_display

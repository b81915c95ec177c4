// The render entry of a frame.
#include "core/render_display/render_frame.hpp"

#include "core/display/kinds.hpp"
#include "core/render_display/render_object.hpp"

namespace pennon_render_display {

pennon_render::CommandList build_frame(const pennon_display::DisplayObject& stage, ShapeRegistry& shapes) {
    RenderContext ctx(shapes);
    pennon_render::Transform view;
    if (stage.kind() == pennon_display::Kind::Stage) view.matrix = stage.as<pennon_display::StageRecord>()->view_matrix;
    ctx.transform_stack.push(view);
    render_base(stage, ctx, kChildOptions);
    return std::move(ctx.commands);
}

void render_frame(const pennon_display::DisplayObject& stage, ShapeRegistry& shapes, swf::Color background) {
    auto commands = build_frame(stage, shapes);
    shapes.renderer().submit_frame(background, std::move(commands), {});
}

}  // namespace pennon_render_display

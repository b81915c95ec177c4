// One object through the render pipeline: its transform, blend isolation,
// and its content drawn directly (cached drawing comes with the caches).
#include "core/render_display/render_object.hpp"

#include <utility>

#include "core/display/drawing.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"

namespace pennon_render_display {

using pennon_display::DisplayObject;
using pennon_display::Kind;
namespace flag = pennon_display::flag;

namespace {

pennon_render::Transform own_transform(const DisplayObject& o, bool own_matrix) {
    pennon_render::Transform t;
    if (own_matrix) t.matrix = o.base().matrix;
    t.color_transform = o.base().color_transform;
    return t;
}

// The stored mode numbers follow the render modes' order.
pennon_render::BlendMode render_blend_mode(std::uint8_t stored) {
    if (stored > static_cast<std::uint8_t>(pennon_render::BlendMode::HardLight)) return pennon_render::BlendMode::Normal;
    return static_cast<pennon_render::BlendMode>(stored);
}

bool is_container(Kind k) {
    return k == Kind::Stage || k == Kind::Avm1Button || k == Kind::MovieClip || k == Kind::LoaderDisplay;
}

void render_drawing(const pennon_display::Drawing* drawing, RenderContext& ctx) {
    if (!drawing) return;
    // Registering keeps the shape handle inside the drawing; its paths stay as they are.
    const_cast<pennon_display::Drawing*>(drawing)->render(ctx.renderer, ctx.commands, ctx.transform_stack);
}

void render_graphic(const DisplayObject& o, RenderContext& ctx) {
    if (const auto* drawing = pennon_display::drawing_of(o)) {
        render_drawing(drawing, ctx);
        return;
    }
    const auto& shared = o.as<pennon_display::GraphicRecord>()->shared;
    if (!shared) return;
    const auto& handle = ctx.shapes.handle_for(shared);
    if (!handle) return;
    ctx.commands.render_shape(handle, ctx.transform_stack.transform());
}

}  // namespace

void render_with_options(const DisplayObject& o, RenderContext& ctx, RenderOptions options) {
    // Video draws itself without the pipeline; its drawing comes with the video objects.
    if (o.kind() == Kind::Video) return;
    render_base(o, ctx, options);
}

void render_base(const DisplayObject& o, RenderContext& ctx, RenderOptions options) {
    auto pending = std::exchange(ctx.pending_transform, std::nullopt);
    if (options.skip_if_mask && o.base().maskee) return;

    bool pushed = false;
    if (options.push_transform) {
        pennon_render::Transform t = pending ? std::move(*pending) : own_transform(o, options.own_matrix);
        if (pending && !options.own_matrix) t.matrix = pennon_render::Matrix{};
        ctx.transform_stack.push(t);
        pushed = true;
    }

    const auto mode = render_blend_mode(o.base().blend_mode);
    const bool isolated = mode != pennon_render::BlendMode::Normal;
    pennon_render::CommandList outer;
    if (isolated) outer = std::exchange(ctx.commands, pennon_render::CommandList{});

    render_self(o, ctx);

    if (isolated) {
        pennon_render::CommandList inner = std::exchange(ctx.commands, std::move(outer));
        if (!inner.commands().empty()) {
            const auto bounds = pennon_display::bounds_with_transform(o, ctx.transform_stack.transform().matrix,
                                                                      pennon_display::BoundsMode::Content);
            pennon_render::RenderBlendMode blend;
            blend.builtin = mode;
            // The list drops the group itself while masks are nested two deep.
            ctx.commands.blend(std::move(inner), std::move(blend), bounds);
        }
    }

    if (pushed) ctx.transform_stack.pop();
}

void render_self(const DisplayObject& o, RenderContext& ctx) {
    switch (o.kind()) {
        case Kind::Stage:
        case Kind::LoaderDisplay:
        case Kind::Avm1Button:
            render_children_with(o, ctx);
            return;
        case Kind::MovieClip:
            render_drawing(pennon_display::drawing_of(o), ctx);
            render_children_with(o, ctx);
            return;
        case Kind::Avm2Button: {
            auto state = o.as<pennon_display::Avm2ButtonRecord>()->current();
            if (!state) return;
            state->base_mut().set(flag::CACHE_INVALIDATED, false);
            render_with_options(*state, ctx, kChildOptions);
            return;
        }
        case Kind::Graphic:
            render_graphic(o, ctx);
            return;
        default:
            // Bitmaps, morphs, text and video are drawn by their own libraries.
            return;
    }
}

void render_children_with(const DisplayObject& container, RenderContext& ctx) {
    const auto* children = pennon_display::container_of(container);
    if (!children) return;
    // A snapshot: drawing a child may change the container's children.
    const auto list = children->render_list();
    struct MaskEntry {
        std::int32_t previous_clip_depth;
        DisplayObject mask;
    };
    std::vector<MaskEntry> masks;
    std::int32_t clip_depth = 0;
    auto close_top = [&] {
        MaskEntry top = std::move(masks.back());
        masks.pop_back();
        clip_depth = top.previous_clip_depth;
        ctx.commands.deactivate_mask();
        render_with_options(top.mask, ctx, kChildOptions);
        ctx.commands.pop_mask();
    };
    for (const auto& child : *list) {
        auto& base = child.base_mut();
        const bool was_invalidated = base.has(flag::CACHE_INVALIDATED);
        base.set(flag::CACHE_INVALIDATED, false);
        while (clip_depth > 0 && base.depth > clip_depth) close_top();
        if (base.clip_depth > 0 && pennon_display::allow_as_mask(child)) {
            masks.push_back({clip_depth, child});
            clip_depth = base.clip_depth;
            ctx.commands.push_mask();
            render_with_options(child, ctx, kChildOptions);
            ctx.commands.activate_mask();
        } else if (base.has(flag::VISIBLE) || ctx.commands.maskers_in_progress() != 0) {
            render_with_options(child, ctx, kChildOptions);
        } else {
            if (was_invalidated) clear_invalidation_below(child);
            continue;
        }
        if (was_invalidated && base.maskee) clear_invalidation_below(child);
    }
    while (!masks.empty()) close_top();
}

void clear_invalidation_below(const DisplayObject& o) {
    if (is_container(o.kind())) {
        const auto* children = pennon_display::container_of(o);
        if (!children) return;
        const auto list = children->render_list();
        for (const auto& child : *list) {
            if (!child.base().has(flag::CACHE_INVALIDATED)) continue;
            child.base_mut().set(flag::CACHE_INVALIDATED, false);
            clear_invalidation_below(child);
        }
    } else if (o.kind() == Kind::Avm2Button) {
        auto state = o.as<pennon_display::Avm2ButtonRecord>()->current();
        if (state && state->base().has(flag::CACHE_INVALIDATED)) {
            state->base_mut().set(flag::CACHE_INVALIDATED, false);
            clear_invalidation_below(*state);
        }
    }
}

}  // namespace pennon_render_display

// Drags begun by script: the dragged object follows the pointer within its
// bounds, and a dragged clip finds the object it would be dropped on.
#include <algorithm>
#include <cmath>

#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/pointer.hpp"

namespace pennon_timeline {

using pennon_display::Rect;
using pennon_render::Matrix;
namespace flag = pennon_display::flag;

namespace {

Rect normalised(Rect r) {
    if (!pennon_display::is_valid(r)) return r;
    if (r.x_min.get() > r.x_max.get()) std::swap(r.x_min, r.x_max);
    if (r.y_min.get() > r.y_max.get()) std::swap(r.y_min, r.y_max);
    return r;
}

// Inside [lo, hi] whichever order the ends come in.
std::int32_t clamp_between(std::int32_t v, std::int32_t a, std::int32_t b) {
    return std::max(std::min(a, b), std::min(v, std::max(a, b)));
}

// The linear part of a matrix on a movement, to whole twips.
std::pair<std::int32_t, std::int32_t> linear(const Matrix& m, std::int32_t dx, std::int32_t dy) {
    const float x = static_cast<float>(dx), y = static_cast<float>(dy);
    return {pennon_render::twips_from_f32(m.a * x + m.c * y), pennon_render::twips_from_f32(m.b * x + m.d * y)};
}

std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

void start_drag(UpdateContext& ctx, const DisplayObject& o, pennon_core::TwipsPoint pointer, bool lock_center,
                Rect bounds) {
    pennon_display::mouse_state(ctx).drag =
        pennon_display::DragState{o, pointer.x, pointer.y, normalised(bounds), lock_center};
}

void stop_drag(UpdateContext& ctx) { pennon_display::mouse_state(ctx).drag.reset(); }

std::optional<DisplayObject> drop_target(const DisplayObject& clip) {
    const auto* data = clip_data(clip);
    return data ? data->drop_target : std::nullopt;
}

void update_drag(UpdateContext& ctx, const pennon_core::PointerFacts& pointer) {
    auto& ms = pennon_display::mouse_state(ctx);
    if (ms.drag_pick_busy || !ms.drag) return;
    const DisplayObject o = ms.drag->dragged;
    if (!o.base().is_action_script_3() && o.base().has(flag::AVM1_REMOVED)) {
        ms.drag.reset();
        return;
    }
    const auto& parent = o.base().parent;
    const Matrix m = parent ? pennon_display::local_to_global_matrix(*parent) : Matrix::identity();
    Matrix n = Matrix::identity();
    if (std::abs(m.a * m.d - m.b * m.c) > 1.1920929e-7f)
        if (auto inv = pennon_display::invert(m)) n = *inv;

    const std::int32_t old_x = pennon_display::x(o).get(), old_y = pennon_display::y(o).get();
    std::int32_t new_x = 0, new_y = 0;
    if (ms.drag->lock_center) {
        auto p = n * swf::Point<swf::Twips>{swf::Twips{pointer.position.x}, swf::Twips{pointer.position.y}};
        new_x = p.x.get();
        new_y = p.y.get();
    } else {
        auto [dx, dy] = linear(n, wrapping_add(pointer.position.x, -ms.drag->grab_x),
                               wrapping_add(pointer.position.y, -ms.drag->grab_y));
        new_x = wrapping_add(old_x, dx);
        new_y = wrapping_add(old_y, dy);
    }
    const Rect& b = ms.drag->bounds;
    if (pennon_display::is_valid(b)) {
        new_x = clamp_between(new_x, b.x_min.get(), b.x_max.get());
        new_y = clamp_between(new_y, b.y_min.get(), b.y_max.get());
    }
    if (!ms.drag->lock_center) {
        // The grab point moves by what was applied, so the object never jumps
        // when the pointer comes back inside the bounds.
        auto [gx, gy] = linear(m, wrapping_add(new_x, -old_x), wrapping_add(new_y, -old_y));
        ms.drag->grab_x = wrapping_add(ms.drag->grab_x, gx);
        ms.drag->grab_y = wrapping_add(ms.drag->grab_y, gy);
    }
    pennon_display::set_x(o, swf::Twips{new_x});
    pennon_display::set_y(o, swf::Twips{new_y});

    if (!is_movie_clip(o) || !clip_data(o)) return;
    // The drop target: what lies under the pointer beneath the clip.
    const bool was_visible = o.base().has(flag::VISIBLE);
    pennon_display::set_visible(ctx, o, false);
    pennon_display::mouse_state(ctx).drag_pick_busy = true;
    auto picked = run_mouse_pick_at(ctx, pointer.position.x, pointer.position.y, false);
    pennon_display::mouse_state(ctx).drag_pick_busy = false;
    if (picked || clip_data(o)->drop_target)
        clip_data_write(ctx.mc, o).drop_target = picked ? std::optional(picked->display()) : std::nullopt;
    pennon_display::set_visible(ctx, o, was_visible);
}

}  // namespace pennon_timeline

#include "core/avm2/flash/display/allocation.hpp"

#include "core/avm2/flash/player_machine.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_avm2_flash {

namespace flag = pennon_display::flag;

avm2::Object initialize_for_allocator(pennon_core::UpdateContext& ctx, avm2::Context& cx, const DisplayObject& d,
                                      avm2::ClassObject cls) {
    const avm2::Object o = make_stage_object(ctx, cx, cls, d);
    d.base_mut().flags |= flag::PLACED_BY_SCRIPT;
    if (d.kind() == pennon_display::Kind::MovieClip && !d.base().parent) pennon_display::add_orphan(ctx, d);
    pennon_display::post_instantiation(ctx, d, pennon_display::Instantiator::Avm2);
    pennon_display::enter_frame(ctx, d);
    pennon_display::construct_frame(ctx, d);
    d.base_mut().flags |= flag::SKIP_NEXT_ENTER_FRAME;
    pennon_display::set_flag_upwards(d, flag::HAS_ENTER_WORK);
    pennon_display::on_construction_complete(ctx, d);
    return o;
}

namespace {

template <DisplayObject (*Make)(pennon_core::UpdateContext&)>
avm2::Result<avm2::Object> allocate(avm2::Context& cx, avm2::ClassObject cls) {
    PlayerMachine& pm = player_machine(cx);
    if (pm.pending_display_object) return display_object_allocator(cx, cls);
    auto& ctx = pm.update_context();
    return initialize_for_allocator(ctx, cx, Make(ctx), cls);
}

DisplayObject empty_clip(pennon_core::UpdateContext& ctx) {
    return pennon_timeline::new_movie_clip(ctx, ctx.root.root_movie);
}

DisplayObject empty_shape(pennon_core::UpdateContext& ctx) {
    return pennon_display::make_object(ctx.mc, pennon_display::Kind::Graphic, ctx.root.root_movie);
}

}  // namespace

avm2::Result<avm2::Object> sprite_allocator(avm2::Context& cx, avm2::ClassObject cls) {
    return allocate<&empty_clip>(cx, cls);
}

avm2::Result<avm2::Object> shape_allocator(avm2::Context& cx, avm2::ClassObject cls) {
    return allocate<&empty_shape>(cx, cls);
}

}  // namespace pennon_avm2_flash

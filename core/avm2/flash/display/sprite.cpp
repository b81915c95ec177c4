// flash.display.Sprite: its allocator, its children constructed inside the
// constructor, button behaviour, hit area and dragging.
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display/allocation.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/logic/interactive_rules.hpp"
#include "core/avm2/flash/native_registry.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/registrations.hpp"
#include "core/display/kinds.hpp"
#include "core/input/input_intake.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/pointer.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_display::Kind;
using pennon_timeline::clip_flag::CONSTRUCTING_CHILDREN;

std::optional<DisplayObject> clip_receiver(Value self) {
    auto d = receiver(self);
    if (!d || d->kind() != Kind::MovieClip || !pennon_timeline::clip_data(*d)) return std::nullopt;
    return d;
}

Result<Value> construct_children(Context& cx, Value self, Args) {
    auto d = clip_receiver(self);
    if (!d) return Value::undefined();
    auto& ctx = update_context(cx);
    pennon_timeline::clip_data_mut(*d).set(CONSTRUCTING_CHILDREN, true);
    // Over the list as it is now: constructors may change it.
    const auto list = pennon_display::container_of(*d)->render_list();
    for (const auto& child : *list) pennon_display::construct_frame(ctx, child);
    pennon_timeline::clip_data_mut(*d).set(CONSTRUCTING_CHILDREN, false);
    return Value::undefined();
}

Result<Value> get_button_mode(Context&, Value self, Args) {
    auto d = clip_receiver(self);
    return d ? Value::boolean(pennon_timeline::clip_data(*d)->button_mode) : Value::undefined();
}

Result<Value> set_button_mode(Context&, Value self, Args args) {
    if (auto d = clip_receiver(self)) pennon_timeline::clip_data_mut(*d).button_mode = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

Result<Value> get_use_hand_cursor(Context&, Value self, Args) {
    auto d = clip_receiver(self);
    return d ? Value::boolean(pennon_timeline::clip_data(*d)->as3_hand_cursor) : Value::undefined();
}

Result<Value> set_use_hand_cursor(Context&, Value self, Args args) {
    if (auto d = clip_receiver(self))
        pennon_timeline::clip_data_mut(*d).as3_hand_cursor = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

Result<Value> get_drop_target(Context&, Value self, Args) {
    auto d = clip_receiver(self);
    return d ? script_value(pennon_timeline::drop_target(*d)) : Value::null();
}

Result<Value> get_hit_area(Context&, Value self, Args) {
    auto d = clip_receiver(self);
    return d ? script_value(d->as<pennon_display::MovieClipRecord>()->as3_hit_area) : Value::null();
}

Result<Value> set_hit_area(Context& cx, Value self, Args args) {
    if (auto d = clip_receiver(self))
        d->as<pennon_display::MovieClipRecord>().write(cx.mc()).as3_hit_area = object_arg(ParametersExt(args), 0);
    return Value::undefined();
}

Result<Value> start_drag(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    ParametersExt p(args);
    auto bounds = p.try_get_object(1);
    auto& ctx = update_context(cx);
    const auto mouse = ctx.player_handle()->player->input_intake().mouse_position;
    pennon_timeline::start_drag(
        ctx, *d, mouse, p.get_bool(0),
        api::drag_constraint(bounds ? std::optional(object_to_pixel_rect(*bounds)) : std::nullopt));
    return Value::undefined();
}

Result<Value> stop_drag(Context& cx, Value, Args) {
    pennon_timeline::stop_drag(update_context(cx));
    return Value::undefined();
}

}  // namespace

void register_sprite(NativeBinder& b) {
    b.allocator(avm2::builtin::class_index::flash_display_Sprite, &sprite_allocator)
        .method("flash.display::Sprite/private::constructChildren", &construct_children)
        .method("flash.display::Sprite/get buttonMode", &get_button_mode)
        .method("flash.display::Sprite/set buttonMode", &set_button_mode)
        .method("flash.display::Sprite/get useHandCursor", &get_use_hand_cursor)
        .method("flash.display::Sprite/set useHandCursor", &set_use_hand_cursor)
        .method("flash.display::Sprite/get dropTarget", &get_drop_target)
        .method("flash.display::Sprite/get hitArea", &get_hit_area)
        .method("flash.display::Sprite/set hitArea", &set_hit_area)
        .method("flash.display::Sprite/startDrag", &start_drag)
        .method("flash.display::Sprite/stopDrag", &stop_drag);
}

void register_shape(NativeBinder& b) { b.allocator(avm2::builtin::class_index::flash_display_Shape, &shape_allocator); }

}  // namespace pennon_avm2_flash

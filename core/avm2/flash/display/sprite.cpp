// flash.display.Sprite: its allocator, its children constructed inside the
// constructor, button behaviour, hit area and dragging.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/allocation.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/logic/interactive_rules.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/input/input_intake.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/pointer.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_display::Kind;
using pennon_timeline::clip_flag::CONSTRUCTING_CHILDREN;

// Checks that the object is a MovieClip and also that its clip data exists. The members below rely
// on this and dereference clip_data without a test of their own.
std::optional<DisplayObject> clip_receiver(Value self) {
    auto d = receiver(self);
    if (!d || d->kind() != Kind::MovieClip || !pennon_timeline::clip_data(*d)) return std::nullopt;
    return d;
}

// Constructs the children while the constructor of the sprite is still running. The
// CONSTRUCTING_CHILDREN bit is up for exactly the length of the loop, and no path between setting
// and clearing it returns early, so it cannot be left set by a return.
Result<Value> construct_children(Context& cx, Value self, Args) {
    auto d = clip_receiver(self);
    if (!d) return Value::undefined();
    auto& ctx = update_context(cx);
    pennon_timeline::clip_data_mut(*d).set(CONSTRUCTING_CHILDREN, true);
    // Over the list as it is now: constructors may change it.
    const auto list = pennon_display::container_of(*d)->render_list();
    // The loop walks the list fetched before it began, in render order. A child added by one of
    // these constructors is not visited by this loop.
    for (const auto& child : *list) pennon_display::construct_frame(ctx, child);
    // The bit has to be down again before the break_frame_quiet call that follows, since that is
    // where it is read.
    pennon_timeline::clip_data_mut(*d).set(CONSTRUCTING_CHILDREN, false);
    // Its construct pass reads that bit.
    pennon_display::break_frame_quiet(*d);
    return Value::undefined();
}

Result<Value> get_button_mode(Context&, Value self, Args) {
    auto d = clip_receiver(self);
    return d ? Value::boolean(pennon_timeline::clip_data(*d)->button_mode) : Value::undefined();
}

// Stores the flag in the clip data and does nothing more; a receiver that is no clip is ignored.
Result<Value> set_button_mode(Context&, Value self, Args args) {
    if (auto d = clip_receiver(self)) pennon_timeline::clip_data_mut(*d).button_mode = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

// Backed by as3_hand_cursor, a field of the clip data separate from button_mode, so the two
// properties can be set independently.
Result<Value> get_use_hand_cursor(Context&, Value self, Args) {
    auto d = clip_receiver(self);
    return d ? Value::boolean(pennon_timeline::clip_data(*d)->as3_hand_cursor) : Value::undefined();
}

Result<Value> set_use_hand_cursor(Context&, Value self, Args args) {
    if (auto d = clip_receiver(self))
        pennon_timeline::clip_data_mut(*d).as3_hand_cursor = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

// Gives null, not undefined, when the receiver is no clip, as the property holds an object.
Result<Value> get_drop_target(Context&, Value self, Args) {
    auto d = clip_receiver(self);
    return d ? script_value(pennon_timeline::drop_target(*d)) : Value::null();
}

Result<Value> get_hit_area(Context&, Value self, Args) {
    auto d = clip_receiver(self);
    return d ? script_value(d->as<pennon_display::MovieClipRecord>()->as3_hit_area) : Value::null();
}

// The hit area lives in the MovieClipRecord and not in the clip data, which is why it is written
// through write with the mutation context. An argument without an object is stored as empty, which
// removes an earlier hit area.
Result<Value> set_hit_area(Context& cx, Value self, Args args) {
    if (auto d = clip_receiver(self))
        d->as<pennon_display::MovieClipRecord>().write(cx.mc()).as3_hit_area = object_arg(ParametersExt(args), 0);
    return Value::undefined();
}

// Accepts any display object that receiver finds, not just clips, because it uses none of the clip
// data.
Result<Value> start_drag(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    ParametersExt p(args);
    // The bounds are optional. When they are left out, drag_constraint is given nullopt; otherwise
    // the script rectangle is first read into a pixel rectangle.
    auto bounds = p.try_get_object(1);
    auto& ctx = update_context(cx);
    // The pointer position is taken at the moment of the call and goes to start_drag together with
    // the lock-centre flag from argument 0.
    const auto mouse = ctx.player_handle()->player->input_intake().mouse_position;
    pennon_timeline::start_drag(
        ctx, *d, mouse, p.get_bool(0),
        api::drag_constraint(bounds ? std::optional(object_to_pixel_rect(*bounds)) : std::nullopt));
    return Value::undefined();
}

// The receiver is not looked at: the drag belongs to the player's context, so calling this on a
// different sprite ends the same drag.
Result<Value> stop_drag(Context& cx, Value, Args) {
    pennon_timeline::stop_drag(update_context(cx));
    return Value::undefined();
}

}  // namespace

// The five SoundTransform values in the order the display object keeps them.
constexpr const char* kSoundFields[] = {"volume", "leftToLeft", "leftToRight", "rightToLeft", "rightToRight"};

// Builds a new SoundTransform object on each read. Script that changes a field of the returned
// object does not change the sound until it assigns the object back. This function and its setter
// stand outside the unnamed namespace, so they can be linked from elsewhere.
Result<Value> get_sound_transform(Context& cx, Value self, Args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    // Display objects without the rare block have never had a transform stored there, so a
    // default-constructed one is reported. Reading does not allocate the block.
    const auto* rare = d->base().rare_or_null();
    const pennon_display::SoundTransform st = rare ? rare->sound_transform : pennon_display::SoundTransform{};
    auto made = construct_system(cx, avm2::SystemClass::flash_media_SoundTransform, {});
    if (!made) return made;
    // Must follow the order of kSoundFields, because the loop pairs the two arrays by index.
    const std::int32_t values[] = {st.volume, st.left_to_left, st.left_to_right, st.right_to_left, st.right_to_right};
    // The display object keeps whole percentages and script sees fractions: a stored volume of 50
    // becomes 0.5.
    for (std::size_t i = 0; i < 5; ++i) {
        PENNON_TRY_VOID(avm2::set_property_value(*cx.machine, *made, dotted_name(cx, kSoundFields[i]),
                                                 Value::number(values[i] / 100.0)));
    }
    return made;
}

// All five values are read and converted before anything is applied. An error thrown halfway, say
// by the third field, leaves the current sound transform unchanged.
Result<Value> set_sound_transform(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto object = PENNON_TRY(ParametersExt(args).get_object(0, "soundTransform"));
    std::int32_t values[5];
    for (std::size_t i = 0; i < 5; ++i) {
        // These are ordinary property reads on whatever object was passed, and the conversion to a
        // number may call into script too.
        auto v = avm2::get_property_value(*cx.machine, Value::object(object), dotted_name(cx, kSoundFields[i]));
        if (!v) return v;
        auto n = PENNON_TRY(avm2::to_number_full(*cx.machine, *v));
        values[i] = api::sound_percent(n);
    }
    // Reading the values may have run script: look the object up again.
    d = receiver(self);
    if (!d) return Value::undefined();
    // The braces fill the transform by position, again in the order of kSoundFields.
    pennon_display::set_sound_transform(update_context(cx), *d,
                                        {values[0], values[1], values[2], values[3], values[4]});
    return Value::undefined();
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display_Sprite::allocator = &pennon_avm2_flash::sprite_allocator;
// The allocator for Shape is bound here next to the one for Sprite.
const InstanceAllocator flash_display_Shape::allocator = &pennon_avm2_flash::shape_allocator;
const NativeMethod flash_display_Sprite::constructChildren = &construct_children;
const NativeMethod flash_display_Sprite::get_buttonMode = &get_button_mode;
const NativeMethod flash_display_Sprite::set_buttonMode = &set_button_mode;
const NativeMethod flash_display_Sprite::get_useHandCursor = &get_use_hand_cursor;
const NativeMethod flash_display_Sprite::set_useHandCursor = &set_use_hand_cursor;
const NativeMethod flash_display_Sprite::get_dropTarget = &get_drop_target;
const NativeMethod flash_display_Sprite::get_hitArea = &get_hit_area;
const NativeMethod flash_display_Sprite::set_hitArea = &set_hit_area;
const NativeMethod flash_display_Sprite::get_soundTransform = &get_sound_transform;
const NativeMethod flash_display_Sprite::set_soundTransform = &set_sound_transform;
const NativeMethod flash_display_Sprite::startDrag = &start_drag;
const NativeMethod flash_display_Sprite::stopDrag = &stop_drag;
}  // namespace pennon_core::avm2::natives

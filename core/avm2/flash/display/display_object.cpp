// flash.display.DisplayObject.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/logic/object_rules.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/text/field_access.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/display/ops.hpp"
#include "core/input/input_intake.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {
namespace {

// The class name under which the stubs below are recorded.
constexpr const char* kClass = "flash.display.DisplayObject";

// A getter of a number of the receiver; undefined for other receivers.
template <double (*Get)(const DisplayObject&)>
Result<Value> number_getter(Context&, Value self, Args) {
    // The function to call is a template argument, so each property gets a plain function of its
    // own that fits the table of natives at the end and needs no stored state.
    auto d = receiver(self);
    return d ? Value::number(Get(*d)) : Value::undefined();
}

template <void (*Set)(const DisplayObject&, double)>
Result<Value> number_setter(Context&, Value self, Args args) {
    // For another receiver the argument is not even converted, so a conversion has no effects
    // there.
    if (auto d = receiver(self)) Set(*d, ParametersExt(args).get_f64(0));
    return Value::undefined();
}

// A text field's width and height are its bounds: setting them lays it out
// again rather than scaling it.
template <bool Width>
Result<Value> set_width_or_field_width(Context& cx, Value self, Args args) {
    // The field test comes first because a text field is a display object too and would otherwise
    // be accepted by the general setter.
    if (auto f = field_receiver(self)) {
        const double px = ParametersExt(args).get_f64(0);
        // Laying out text needs fonts, which are gathered for this field's object and used by
        // whichever of the two setters runs.
        FieldFonts fonts(cx, f->object);
        if (Width) f->field->set_width(fonts.get(), px);
        else f->field->set_height(fonts.get(), px);
        // Must follow the new size, so that whatever reacts to the change finds the field already
        // laid out.
        field_changed(cx, *f);
        return Value::undefined();
    }
    // Every other receiver goes to the general setter, which repeats the receiver check and reads
    // the argument itself.
    if constexpr (Width) return number_setter<&api::set_width>(cx, self, args);
    else return number_setter<&api::set_height>(cx, self, args);
}

// These wrappers give the display functions the exact signature that number_getter takes as its
// template argument.
double width_of(const DisplayObject& d) { return pennon_display::width(d); }
double height_of(const DisplayObject& d) { return pennon_display::height(d); }
double z_of(const DisplayObject& d) {
    // Reading must not create the rarely used part of an object; one that has none reports a z of
    // 0.
    const auto* rare = d.base().rare_or_null();
    return rare ? rare->z : 0.0;
}

// Not built from number_setter, because api::set_z also needs the update context, which that
// template does not pass on.
Result<Value> set_z(Context& cx, Value self, Args args) {
    if (auto d = receiver(self)) api::set_z(update_context(cx), *d, ParametersExt(args).get_f64(0));
    return Value::undefined();
}

// 3D members without 3D: their stubs, and a fixed answer.
Result<Value> get_rotation_xy(Context& cx, Value self, Args) {
    // The stub is recorded before the receiver is checked, so the use is noted for any receiver.
    // The function serves rotationX and rotationY alike, and its answer does not depend on what
    // was set.
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter(kClass, "rotationX"));
    return receiver(self) ? Value::integer(0) : Value::undefined();
}
// The value is dropped: after rotationX = 45 the getter still answers 0.
Result<Value> set_rotation_xy(Context& cx, Value, Args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter(kClass, "rotationX"));
    return Value::undefined();
}
Result<Value> get_rotation_z(Context& cx, Value self, Args args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter(kClass, "rotationZ"));
    // Around z there is nothing but the flat rotation, so this property and rotation read and
    // write the same value: setting rotationZ to 30 turns the object just as rotation = 30 does.
    return number_getter<&api::rotation>(cx, self, args);
}
Result<Value> set_rotation_z(Context& cx, Value self, Args args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter(kClass, "rotationZ"));
    return number_setter<&api::set_rotation>(cx, self, args);
}
Result<Value> get_scale_z(Context& cx, Value self, Args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter(kClass, "scaleZ"));
    // 1 is the neutral scale. As the setter below stores nothing, scaleZ = 3 still reads back as
    // 1.
    return receiver(self) ? Value::integer(1) : Value::undefined();
}
Result<Value> set_scale_z(Context& cx, Value, Args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter(kClass, "scaleZ"));
    return Value::undefined();
}

Result<Value> get_blend_mode(Context& cx, Value self, Args) {
    auto d = receiver(self);
    return d ? string_value(cx, api::blend_mode(*d)) : Value::undefined();
}

Result<Value> set_blend_mode(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto name = ParametersExt(args).try_get_string(0);
    // A missing name is handed on as an empty optional, so the decision about it stays with the
    // api function, whose error becomes the script's error in fail_with.
    auto r = api::set_blend_mode(*d, name ? std::optional(wstring(*name)) : std::nullopt);
    if (!r) return fail_with(cx, r);
    return Value::undefined();
}

// The Shader's ShaderData (its first slot) holds the compiled kernel; one
// without a kernel leaves the object as it was.
Result<Value> set_blend_shader(Context& cx, Value self, Args args) {
    // Two steps raise error 2007: no shader, and a first slot that holds no object. An object of
    // another kind, or ShaderData without a kernel, ends quietly and keeps the present blend.
    auto d = receiver(self);
    if (!d) return Value::undefined();
    const auto shader = ParametersExt(args).try_get_object(0);
    if (!shader) return avm2::fail(raise(cx, api::error_2007("shader")));
    // The slot count is tested first, since indexing an empty list would be out of bounds; the
    // undefined put in its place then fails the next check.
    const Value data = shader->ptr->slots.empty() ? Value::undefined() : shader->ptr->slots[0];
    if (!data.is_object()) return avm2::fail(raise(cx, api::error_2007("data")));
    if (data.as_object().kind != avm2::ObjectKind::ShaderDataObject) return Value::undefined();
    // A local copy, so that moving it into the display object does not empty the ShaderData, which
    // can be used again.
    auto kernel = avm2::payload_of<avm2::ShaderDataPayload>(data.as_object()).shader;
    if (!kernel) return Value::undefined();
    auto r = api::set_blend_shader(*d, std::move(kernel));
    if (!r) return fail_with(cx, r);
    return Value::undefined();
}

Result<Value> get_name(Context& cx, Value self, Args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    const auto& name = d->base().name;
    // The stage answers null even if a name is stored for it. An object without a name also gives
    // null, whereas undefined is kept for a receiver that is no display object.
    if (d->kind() == pennon_display::Kind::Stage || !name) return Value::null();
    return Value::string(*name);
}

Result<Value> set_name(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto r = api::set_name(update_context(cx), *d, ParametersExt(args).get_string(cx, 0).as_wstr());
    if (!r) return fail_with(cx, r);
    return Value::undefined();
}

Result<Value> get_visible(Context&, Value self, Args) {
    auto d = receiver(self);
    return d ? Value::boolean(d->base().has(pennon_display::flag::VISIBLE)) : Value::undefined();
}

Result<Value> set_visible(Context& cx, Value self, Args args) {
    // Goes through the function for scripted changes instead of setting the flag that the getter
    // reads, so that a change made by script can be handled as such.
    if (auto d = receiver(self))
        pennon_display::set_visible_by_script(update_context(cx), *d, ParametersExt(args).get_bool(0));
    return Value::undefined();
}

Result<Value> get_parent(Context&, Value self, Args) {
    auto d = receiver(self);
    // Parent, root and stage are each asked from the script-facing functions, not read from the
    // display tree directly, so what a script sees is decided there.
    return d ? script_value(api::parent_for_script(*d)) : Value::undefined();
}

Result<Value> get_root(Context&, Value self, Args) {
    auto d = receiver(self);
    return d ? script_value(api::script_root(*d)) : Value::undefined();
}

Result<Value> get_stage(Context&, Value self, Args) {
    auto d = receiver(self);
    return d ? script_value(api::stage_for_script(*d)) : Value::undefined();
}

Result<Value> get_meta_data(Context& cx, Value self, Args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter(kClass, "metaData"));
    auto d = receiver(self);
    if (!d) return Value::undefined();
    const auto& m = d->base().meta_data;
    // Stored in erased form, so that the display object need not know AVM2 types, and turned back
    // into an object here. Null when nothing was set.
    return m ? Value::object(object_from_erased(*m)) : Value::null();
}

Result<Value> set_meta_data(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto o = ParametersExt(args).try_get_object(0);
    // The object is erased for storage, the reverse of the getter; a missing one is passed as an
    // empty optional.
    auto r = api::set_meta_data(update_context(cx), *d, o ? std::optional(o->ptr.erase()) : std::nullopt);
    if (!r) return fail_with(cx, r);
    return Value::undefined();
}

// The pointer's stage position in the object's space.
template <bool X>
Result<Value> get_mouse(Context& cx, Value self, Args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto& ctx = update_context(cx);
    // The position is taken from the player's input and mapped anew on each read, so the answer
    // follows both the pointer and any movement of the object.
    const auto mouse = ctx.player_handle()->player->input_intake().mouse_position;
    const auto p = pennon_display::local_mouse_position(*d, ctx.root.stage_settings.view_matrix,
                                                        {swf::Twips{mouse.x}, swf::Twips{mouse.y}});
    // Both axes are mapped, because with a rotated object each depends on the other, and then one
    // is picked. There are 20 twips to a pixel: 250 twips read as 12.5.
    return Value::number(api::twips_to_pixels(X ? p.x.get() : p.y.get()));
}

Result<Value> get_scroll_rect(Context& cx, Value self, Args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto r = api::scroll_rect(*d);
    // The script gets a Rectangle made from the stored values. Changing its fields does not move
    // the scroll area; the script has to assign it back.
    return r ? new_rectangle(cx, *r) : Value::null();
}

Result<Value> set_scroll_rect(Context&, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto o = ParametersExt(args).try_get_object(0);
    // No rectangle is passed as an empty optional, the same state the getter reports as null.
    // Unlike the scale9Grid setter, this one has no error to pass on.
    api::set_scroll_rect(*d, o ? std::optional(object_to_pixel_rect(*o)) : std::nullopt);
    return Value::undefined();
}

Result<Value> get_scale9_grid(Context& cx, Value self, Args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto r = api::scale9_grid(*d);
    return r ? new_rectangle(cx, *r) : Value::null();
}

Result<Value> set_scale9_grid(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto o = ParametersExt(args).try_get_object(0);
    auto r = api::set_scale9_grid(*d, o ? std::optional(object_to_pixel_rect(*o)) : std::nullopt);
    // The api function can refuse a grid, so its result has to be checked and raised to the
    // script.
    if (!r) return fail_with(cx, r);
    return Value::undefined();
}

Result<Value> get_mask(Context&, Value self, Args) {
    auto d = receiver(self);
    return d ? script_value(d->base().masker) : Value::undefined();
}

Result<Value> set_mask(Context& cx, Value self, Args args) {
    if (auto d = receiver(self)) api::set_mask(update_context(cx), *d, object_arg(ParametersExt(args), 0));
    return Value::undefined();
}

Result<Value> get_opaque_background(Context&, Value self, Args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto c = api::opaque_background(*d);
    // The colour's 32 bits are kept as a signed integer, so a value of 0x80000000 or more would
    // read as negative. Having no background gives null, which a script can tell apart from black,
    // 0.
    return c ? Value::integer(static_cast<int32_t>(*c)) : Value::null();
}

Result<Value> set_opaque_background(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    const Value v = ParametersExt(args).get_value(0);
    // Must come before the conversion: null and undefined would both become 0 there and paint a
    // black background instead of removing it.
    if (v.is_nullish()) {
        api::set_opaque_background(*d, std::nullopt);
        return Value::undefined();
    }
    api::set_opaque_background(*d, avm2::coerce_to_u32(v, avm2::ConvertContext{cx.strings, cx.swf_version}));
    return Value::undefined();
}

Result<Value> get_cache_as_bitmap(Context&, Value self, Args) {
    auto d = receiver(self);
    return d ? Value::boolean(api::cache_as_bitmap(*d)) : Value::undefined();
}

Result<Value> set_cache_as_bitmap(Context&, Value self, Args args) {
    if (auto d = receiver(self)) api::set_cache_as_bitmap(*d, ParametersExt(args).get_bool(0));
    return Value::undefined();
}

Result<Value> hit_test_point(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    ParametersExt p(args);
    // The arguments are x, y and the flag for testing the shape itself and not just its bounds.
    return Value::boolean(api::hit_test_point(update_context(cx), *d, p.get_f64(0), p.get_f64(1), p.get_bool(2)));
}

Result<Value> hit_test_object(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    ParametersExt p(args);
    auto other = p.try_get_object(0);
    // A missing argument and an object that is no display object look the same from here on: both
    // arrive as an empty optional, and the api function decides on the error.
    auto r = api::hit_test_object(*d, other ? display_object_of(*other) : std::nullopt);
    if (!r) return fail_with(cx, r);
    return Value::boolean(*r);
}

// One body for both directions, localToGlobal and globalToLocal, which differ only in Map. The
// result is a Point of its own; the one passed in is not changed.
template <api::ApiResult<api::PixelPoint> (*Map)(const DisplayObject&, const std::optional<api::PixelPoint>&)>
Result<Value> map_point(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto o = ParametersExt(args).try_get_object(0);
    auto r = Map(*d, o ? std::optional(object_to_pixel_point(*o)) : std::nullopt);
    if (!r) return fail_with(cx, r);
    return new_point(cx, r->x, r->y);
}

template <bool WithStrokes>
Result<Value> bounds(Context& cx, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    // The first argument names the object in whose space the result is given. With strokes this is
    // getBounds, without them getRect, so for a shape with a thick outline the first can be
    // larger.
    return new_rectangle(cx, api::bounds_for_script(*d, object_arg(ParametersExt(args), 0), WithStrokes));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display_DisplayObject::allocator = &pennon_avm2_flash::display_object_allocator;
const NativeMethod flash_display_DisplayObject::get_alpha = &number_getter<&api::alpha>;
const NativeMethod flash_display_DisplayObject::set_alpha = &number_setter<&api::set_alpha>;
const NativeMethod flash_display_DisplayObject::get_blendMode = &get_blend_mode;
const NativeMethod flash_display_DisplayObject::set_blendMode = &set_blend_mode;
const NativeMethod flash_display_DisplayObject::set_blendShader = &set_blend_shader;
const NativeMethod flash_display_DisplayObject::get_width = &number_getter<&width_of>;
// Only the setters treat text fields apart; the width and height getters use the same path for all
// objects.
const NativeMethod flash_display_DisplayObject::set_width = &set_width_or_field_width<true>;
const NativeMethod flash_display_DisplayObject::get_height = &number_getter<&height_of>;
const NativeMethod flash_display_DisplayObject::set_height = &set_width_or_field_width<false>;
const NativeMethod flash_display_DisplayObject::get_scaleX = &number_getter<&api::scale_x>;
const NativeMethod flash_display_DisplayObject::set_scaleX = &number_setter<&api::set_scale_x>;
const NativeMethod flash_display_DisplayObject::get_scaleY = &number_getter<&api::scale_y>;
const NativeMethod flash_display_DisplayObject::set_scaleY = &number_setter<&api::set_scale_y>;
const NativeMethod flash_display_DisplayObject::get_scaleZ = &get_scale_z;
const NativeMethod flash_display_DisplayObject::set_scaleZ = &set_scale_z;
const NativeMethod flash_display_DisplayObject::get_x = &number_getter<&api::x_pixels>;
const NativeMethod flash_display_DisplayObject::set_x = &number_setter<&api::set_x_pixels>;
const NativeMethod flash_display_DisplayObject::get_y = &number_getter<&api::y_pixels>;
const NativeMethod flash_display_DisplayObject::set_y = &number_setter<&api::set_y_pixels>;
const NativeMethod flash_display_DisplayObject::get_z = &number_getter<&z_of>;
// The namespace is needed here and wherever function and member share a name: in the initializer
// of a static member names are looked up in the class first, so a plain set_z would mean the
// member being defined.
const NativeMethod flash_display_DisplayObject::set_z = &pennon_avm2_flash::set_z;
const NativeMethod flash_display_DisplayObject::get_rotation = &number_getter<&api::rotation>;
const NativeMethod flash_display_DisplayObject::set_rotation = &number_setter<&api::set_rotation>;
const NativeMethod flash_display_DisplayObject::get_rotationX = &get_rotation_xy;
const NativeMethod flash_display_DisplayObject::set_rotationX = &set_rotation_xy;
// The same pair of functions as for rotationX, so neither axis keeps a value.
const NativeMethod flash_display_DisplayObject::get_rotationY = &get_rotation_xy;
const NativeMethod flash_display_DisplayObject::set_rotationY = &set_rotation_xy;
const NativeMethod flash_display_DisplayObject::get_rotationZ = &get_rotation_z;
const NativeMethod flash_display_DisplayObject::set_rotationZ = &set_rotation_z;
const NativeMethod flash_display_DisplayObject::get_scale9Grid = &get_scale9_grid;
const NativeMethod flash_display_DisplayObject::set_scale9Grid = &set_scale9_grid;
const NativeMethod flash_display_DisplayObject::get_name = &pennon_avm2_flash::get_name;
const NativeMethod flash_display_DisplayObject::set_name = &pennon_avm2_flash::set_name;
const NativeMethod flash_display_DisplayObject::get_parent = &pennon_avm2_flash::get_parent;
const NativeMethod flash_display_DisplayObject::get_root = &pennon_avm2_flash::get_root;
const NativeMethod flash_display_DisplayObject::get_stage = &pennon_avm2_flash::get_stage;
const NativeMethod flash_display_DisplayObject::get_visible = &pennon_avm2_flash::get_visible;
const NativeMethod flash_display_DisplayObject::set_visible = &pennon_avm2_flash::set_visible;
const NativeMethod flash_display_DisplayObject::get_metaData = &get_meta_data;
const NativeMethod flash_display_DisplayObject::set_metaData = &set_meta_data;
const NativeMethod flash_display_DisplayObject::get_mouseX = &get_mouse<true>;
const NativeMethod flash_display_DisplayObject::get_mouseY = &get_mouse<false>;
const NativeMethod flash_display_DisplayObject::get_scrollRect = &get_scroll_rect;
const NativeMethod flash_display_DisplayObject::set_scrollRect = &set_scroll_rect;
const NativeMethod flash_display_DisplayObject::get_mask = &pennon_avm2_flash::get_mask;
const NativeMethod flash_display_DisplayObject::set_mask = &pennon_avm2_flash::set_mask;
const NativeMethod flash_display_DisplayObject::get_opaqueBackground = &get_opaque_background;
const NativeMethod flash_display_DisplayObject::set_opaqueBackground = &set_opaque_background;
const NativeMethod flash_display_DisplayObject::get_cacheAsBitmap = &get_cache_as_bitmap;
const NativeMethod flash_display_DisplayObject::set_cacheAsBitmap = &set_cache_as_bitmap;
const NativeMethod flash_display_DisplayObject::hitTestPoint = &hit_test_point;
const NativeMethod flash_display_DisplayObject::hitTestObject = &hit_test_object;
const NativeMethod flash_display_DisplayObject::localToGlobal = &map_point<&api::local_to_global>;
const NativeMethod flash_display_DisplayObject::globalToLocal = &map_point<&api::global_to_local>;
const NativeMethod flash_display_DisplayObject::getBounds = &bounds<true>;
const NativeMethod flash_display_DisplayObject::getRect = &bounds<false>;
}  // namespace pennon_core::avm2::natives

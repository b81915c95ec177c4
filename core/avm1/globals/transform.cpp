// flash.geom.Transform: a live view of one clip's matrix, colour transform
// and bounds; every read makes new flash.geom objects.
#include <cmath>

#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/ops.hpp"
#include "core/rules/display_numbers.hpp"
#include "core/rules/units.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::transform {

namespace {

using K = NativeObject::Kind;
using pennon_display::DisplayObject;

// The display object the Transform follows, when it still lives on.
std::optional<DisplayObject> transform_clip(Activation& a, Object this_obj) {
    // The kind has to be tested before the unchecked downcast, because script can invoke these
    // members on any object.
    const NativeObject& n = this_obj.storage().native();
    if (n.kind != K::Transform) return std::nullopt;
    const MovieClipReference clip = n.handle.downcast_unchecked<TransformData>()->clip;
    // The reference is empty when the constructor was given an argument that names no clip.
    if (!clip.data()) return std::nullopt;
    // The stored reference is resolved anew on each call, so reads and writes meet the clip's
    // present state, and a clip that no longer resolves ends in undefined.
    const auto resolved = resolve_reference(a, clip);
    if (!resolved) return std::nullopt;
    return resolved->display;
}

// Truncated toward zero and clamped to the signed 16-bit range; NaN 0.
Result<Value> matrix_value(Activation& a, const pennon_render::Matrix& m) {
    // The translation is held in twips and handed to script in pixels; the four other terms are
    // passed as plain numbers.
    const Value args[] = {
        num(m.a), num(m.b), num(m.c), num(m.d), Value::number(m.tx.to_pixels()), Value::number(m.ty.to_pixels())};
    return new_geom_object(a, "Matrix", args);
}

// The constructor arguments are the four multipliers and then the four offsets, each in red,
// green, blue, alpha order. Multipliers are converted from their raw fixed-point form, offsets are
// passed as they are.
Result<Value> color_transform_value(Activation& a, const swf::ColorTransform& ct) {
    const Value args[] = {num(pennon_rules::multiplier_fraction(ct.r_multiply.raw)),
                          num(pennon_rules::multiplier_fraction(ct.g_multiply.raw)),
                          num(pennon_rules::multiplier_fraction(ct.b_multiply.raw)),
                          num(pennon_rules::multiplier_fraction(ct.a_multiply.raw)),
                          Value::number(ct.r_add),
                          Value::number(ct.g_add),
                          Value::number(ct.b_add),
                          Value::number(ct.a_add)};
    return new_geom_object(a, "ColorTransform", args);
}

Result<Value> set_matrix(Activation& a, const DisplayObject& o, std::span<const Value> args) {
    if (args.size() != 1) return Value();
    const Object m = PENNON_TRY(args[0].coerce_to_object_or_bare(a));
    // All six must be the object's own properties. If one is absent or merely inherited, the clip
    // keeps its matrix and no error is raised.
    for (const char* n : {"a", "b", "c", "d", "tx", "ty"})
        if (!m.has_own_property(a, pennon_wstr::WStr::from_latin1(n))) return Value();
    // The whole matrix is converted before the clip is touched, so a failing conversion leaves the
    // clip unchanged.
    const pennon_render::Matrix matrix = PENNON_TRY(object_to_matrix(m, a));
    pennon_display::set_matrix(o, matrix);
    o.base_mut().flags |= pennon_display::flag::TRANSFORMED_BY_SCRIPT;
    // The parent's cached bitmap is dropped, since it may show the object at its former place. An
    // object without a parent skips this.
    if (auto p = o.base().parent) pennon_display::invalidate_cached_bitmap(*p);
    return Value();
}

// Stricter than set_matrix: only a native ColorTransform is accepted, and a plain object with the
// same property names is ignored.
Result<Value> set_color_transform(Activation&, const DisplayObject& o, std::span<const Value> args) {
    if (args.size() != 1 || !args[0].is_object()) return Value();
    const NativeObject& n = args[0].get_object().storage().native();
    if (n.kind != K::ColorTransform) return Value();
    // Slots 0 to 3 hold the multipliers and 4 to 7 the offsets, both in red, green, blue, alpha
    // order.
    const double* v = n.handle.downcast_unchecked<ColorTransformData>()->v;
    swf::ColorTransform ct;
    // Multipliers are stored in 1/256 steps, so 0.5 becomes 128. A value of 200 would need 51200,
    // which is beyond 16 bits, and saturates at 32767.
    ct.r_multiply = swf::Fixed8{pennon_rules::saturating_i16(v[0] * 256.0)};
    ct.g_multiply = swf::Fixed8{pennon_rules::saturating_i16(v[1] * 256.0)};
    ct.b_multiply = swf::Fixed8{pennon_rules::saturating_i16(v[2] * 256.0)};
    ct.a_multiply = swf::Fixed8{pennon_rules::saturating_i16(v[3] * 256.0)};
    ct.r_add = pennon_rules::saturating_i16(v[4]);
    ct.g_add = pennon_rules::saturating_i16(v[5]);
    ct.b_add = pennon_rules::saturating_i16(v[6]);
    ct.a_add = pennon_rules::saturating_i16(v[7]);
    pennon_display::set_color_transform_by_script(o, ct);
    pennon_display::invalidate_cached_bitmap(o);
    o.base_mut().flags |= pennon_display::flag::TRANSFORMED_BY_SCRIPT;
    return Value();
}

// The object's colour transform combined with each ancestor's up to the
// stage, in wrapping 16-bit steps.
swf::ColorTransform concatenated(const DisplayObject& o) {
    swf::ColorTransform ct = o.base().color_transform;
    // An object without an AVM1 parent answers its own transform alone. The loop below then
    // follows the plain parent links, not avm1_parent.
    if (!pennon_display::avm1_parent(o)) return ct;
    for (auto p = o.base().parent; p; p = p->base().parent) {
        const swf::ColorTransform& up = p->base().color_transform;
        // Two raw multipliers of 128 (0.5 each) give 16384 >> 8 = 64, which is 0.25. The product
        // is formed in 32 bits, and only the final cast narrows it and may wrap.
        auto mul = [](int16_t m, int16_t by) { return static_cast<int16_t>((int32_t{m} * by) >> 8); };
        // The offset gathered so far is scaled by the ancestor's multiplier before the ancestor's
        // own offset is added: 100 with multiplier 128 and offset 10 gives 50 + 10 = 60. The shift
        // rounds downward, so -1 scaled by 128 stays -1 and does not become 0.
        auto add = [](int16_t v, int16_t add_up, int16_t by) {
            return static_cast<int16_t>(add_up + ((int32_t{v} * by) >> 8));
        };
        // Offsets read only the ancestor's multipliers, never the gathered ones, so the order of
        // the two groups below does not matter. The order of the ancestors does matter: it runs
        // from the object outward.
        ct.r_add = add(ct.r_add, up.r_add, up.r_multiply.raw);
        ct.g_add = add(ct.g_add, up.g_add, up.g_multiply.raw);
        ct.b_add = add(ct.b_add, up.b_add, up.b_multiply.raw);
        ct.a_add = add(ct.a_add, up.a_add, up.a_multiply.raw);
        ct.r_multiply.raw = mul(ct.r_multiply.raw, up.r_multiply.raw);
        ct.g_multiply.raw = mul(ct.g_multiply.raw, up.g_multiply.raw);
        ct.b_multiply.raw = mul(ct.b_multiply.raw, up.b_multiply.raw);
        ct.a_multiply.raw = mul(ct.a_multiply.raw, up.a_multiply.raw);
    }
    return ct;
}

Result<Value> pixel_bounds(Activation& a, const DisplayObject& o) {
    // The box is measured with the local-to-global matrix, so the rectangle is in global
    // coordinates and not in the parent's.
    auto r = pennon_display::bounds_with_transform(o, pennon_display::local_to_global_matrix_without_own_scroll_rect(o),
                                                   pennon_display::BoundsMode::Content);
    // These zeros stay when the bounds are invalid, so an object without content yields an empty
    // rectangle at the origin.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (pennon_display::is_valid(r)) {
        x0 = r.x_min.get(), y0 = r.y_min.get(), x1 = r.x_max.get(), y1 = r.y_max.get();
    }
    // Rectangle takes x, y, width and height, not two corners. With 20 twips to a pixel, an x
    // range of 40 to 240 gives x = 2 and width = 10; dividing doubles keeps fractions of a pixel.
    const Value args[] = {
        Value::number(x0 / swf::Twips::kTwipsPerPixel), Value::number(y0 / swf::Twips::kTwipsPerPixel),
        Value::number((x1 - x0) / swf::Twips::kTwipsPerPixel), Value::number((y1 - y0) / swf::Twips::kTwipsPerPixel)};
    return new_geom_object(a, "Rectangle", args);
}

}  // namespace

namespace {

Result<Value> construct(Activation& a, Object this_obj, std::span<const Value> args) {
    // new gives the object either way; only one clip argument attaches a payload.
    if (args.size() != 1) return Value::object(this_obj);
    // Stays empty when the argument is neither a clip nor an object that leads to one. The payload
    // is attached all the same, and transform_clip then finds no clip in it.
    MovieClipReference clip;
    if (args[0].is_movie_clip()) clip = args[0].get_movie_clip();
    else if (args[0].is_object())
        if (auto r = reference_from_object(a, args[0].get_object())) clip = *r;
    this_obj.set_native(a.gc(), NativeObject::with_handle(K::Transform, a.gc().alloc<TransformData>(clip).erase()));
    return Value::object(this_obj);
}

// ASnative(1106, 0): the constructor as a plain call answers undefined,
// attaching nothing, unless given one clip or object.
Result<Value> construct_native(Activation& a, Object this_obj, std::span<const Value> args) {
    // Filters the arguments before sharing construct, which on its own would return this_obj for a
    // wrong count and attach an empty reference for a number or string.
    if (args.size() != 1 || !(args[0].is_movie_clip() || args[0].is_object())) return Value();
    return construct(a, this_obj, args);
}

using ClipNative = Result<Value> (*)(Activation&, const DisplayObject&, std::span<const Value>);

// A member on the clip of the Transform `this`: undefined without one.
template <ClipNative F>
Result<Value> on_clip(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto o = transform_clip(a, this_obj);
    if (!o) return Value();
    // F is a template argument, so each instantiation is a separate plain function that fits the
    // member table without carrying any state.
    return F(a, *o, args);
}

// Script gets a copy: changing its tx does not move the clip until the matrix is assigned back to
// the property.
Result<Value> get_matrix(Activation& a, const DisplayObject& o, std::span<const Value>) {
    return matrix_value(a, o.base().matrix);
}
Result<Value> put_matrix(Activation& a, const DisplayObject& o, std::span<const Value> args) {
    return set_matrix(a, o, args);
}
Result<Value> get_concatenated_matrix(Activation& a, const DisplayObject& o, std::span<const Value>) {
    return matrix_value(a, pennon_display::local_to_global_matrix_without_own_scroll_rect(o));
}
Result<Value> get_color_transform(Activation& a, const DisplayObject& o, std::span<const Value>) {
    return color_transform_value(a, o.base().color_transform);
}
Result<Value> put_color_transform(Activation& a, const DisplayObject& o, std::span<const Value> args) {
    return set_color_transform(a, o, args);
}
// Combines the ancestors' transforms afresh on each read, so a change in a parent shows at the
// next one.
Result<Value> get_concatenated_color_transform(Activation& a, const DisplayObject& o, std::span<const Value>) {
    return color_transform_value(a, concatenated(o));
}
Result<Value> get_pixel_bounds(Activation& a, const DisplayObject& o, std::span<const Value>) {
    return pixel_bounds(a, o);
}

// The last number is the member's index within native class 1106, and a setter takes the one after
// its getter, as with 101 and 102. The concatenated values and the bounds have no setter, being
// derived from other state.
constexpr Member kMembers[] = {
    getter("matrix", on_clip<get_matrix>, attr::VERSION_8, 101),
    setter("matrix", on_clip<put_matrix>, 102),
    getter("concatenatedMatrix", on_clip<get_concatenated_matrix>, attr::VERSION_8, 103),
    getter("colorTransform", on_clip<get_color_transform>, attr::VERSION_8, 105),
    setter("colorTransform", on_clip<put_color_transform>, 106),
    getter("concatenatedColorTransform", on_clip<get_concatenated_color_transform>, attr::VERSION_8, 107),
    getter("pixelBounds", on_clip<get_pixel_bounds>, attr::VERSION_8, 109),
    native_only("constructor", construct_native, 0),
};

}  // namespace

// A plain call goes to empty_native, while new goes to construct. The table's constructor entry at
// index 0 is a third way in, with the stricter argument check.
constexpr ClassBinding binding{
    .name = "Transform", .native_class = 1106, .call = empty_native, .construct = construct, .prototype = kMembers};

// Each read creates another Transform on the same clip, so two reads give different objects that
// both act on that clip.
Result<Value> clip_getter(Activation& a, Object this_obj, std::span<const Value>) {
    const Value args[] = {Value::object(this_obj)};
    return new_geom_object(a, "Transform", args);
}

// Copies the current values of another Transform's clip. The two clips are not linked, so later
// changes to the source do not follow.
Result<Value> clip_setter(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto clip = display_object_of(this_obj);
    if (!clip || args.empty() || !args[0].is_object()) return Value();
    // Anything but a Transform whose clip still resolves is ignored, and the target stays as it
    // was.
    const auto from = transform_clip(a, args[0].get_object());
    if (!from) return Value();
    // Both values are copied out before the first write, so assigning a clip's own Transform back
    // to it reads nothing half changed.
    const pennon_render::Matrix m = from->base().matrix;
    const swf::ColorTransform ct = from->base().color_transform;
    pennon_display::set_matrix(*clip, m);
    pennon_display::set_color_transform_by_script(*clip, ct);
    pennon_display::invalidate_cached_bitmap(*clip);
    clip->base_mut().flags |= pennon_display::flag::TRANSFORMED_BY_SCRIPT;
    return Value();
}

}  // namespace pennon_core::avm1::globals::transform

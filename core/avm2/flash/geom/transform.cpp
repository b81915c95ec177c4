// flash.geom.Transform and PerspectiveProjection over a display object's
// matrix, colour transform, z and projection; DisplayObject's `transform`.
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/geom/matrix3d_objects.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/script_object.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/rules/display_numbers.hpp"
#include "core/rules/units.hpp"
#include "core/scripting/stub.hpp"
#include "core/timeline/clip_unload.hpp"
#include "swf/value_types.hpp"

namespace pennon_avm2_flash {
namespace {

// Class names under which the setters and getters below report themselves to the stub log.
constexpr const char* kTransform = "flash.geom.Transform";
constexpr const char* kProjection = "flash.geom.PerspectiveProjection";

// Reads slot i of a script object straight from its storage, without a property lookup. An index
// past the end gives undefined, which tf_number then turns into NaN, so an object with fewer slots
// than expected causes no out-of-range read.
Value tf_slot(avm2::Object o, std::size_t i) {
    const auto& s = o.ptr->slots;
    return i < s.size() ? s[i] : Value::undefined();
}
// No script conversion takes place here: a value that is not already numeric, such as undefined or
// a string, becomes NaN.
double tf_number(Value v) { return v.is_numeric() ? v.numeric() : std::numeric_limits<double>::quiet_NaN(); }
// Pixels to whole twips, 20 to the pixel: 1.5 pixels is 30 twips.
int32_t tf_twips(double pixels) { return swf::Twips::from_pixels(pixels).get(); }

// TypeError 2007 carrying the parameter's name. Both a Transform without a display object and a
// missing relativeTo argument are reported through it.
avm2::Error tf_null(const char* name) {
    return avm2::Error::make(avm2::ErrorClass::TypeError, 2007, {pennon_wstr::WStr::from_latin1(name)});
}

// The display object of the receiver's first slot; a Transform a script
// made with null has none, and its members say so.
Result<DisplayObject> tf_target(Value self) {
    if (auto d = display_object_of(tf_slot(self.as_object(), 0))) return *d;
    return avm2::fail(tf_null("displayObject"));
}

// Expects the slots of a flash.geom.Matrix in the order a, b, c, d, tx, ty. The four factors are
// narrowed to float, while tx and ty arrive in pixels and are stored as twips; matrix_to_object is
// the reverse direction.
pennon_render::Matrix object_to_matrix(avm2::Object m) {
    pennon_render::Matrix r;
    r.a = static_cast<float>(tf_number(tf_slot(m, 0)));
    r.b = static_cast<float>(tf_number(tf_slot(m, 1)));
    r.c = static_cast<float>(tf_number(tf_slot(m, 2)));
    r.d = static_cast<float>(tf_number(tf_slot(m, 3)));
    r.tx = swf::Twips{tf_twips(tf_number(tf_slot(m, 4)))};
    r.ty = swf::Twips{tf_twips(tf_number(tf_slot(m, 5)))};
    return r;
}

// The argument order must match the Matrix constructor's: a, b, c, d, tx, ty. Translation goes
// back to pixels, so a stored tx of 30 twips reaches the script as 1.5.
Result<Value> matrix_to_object(Context& cx, const pennon_render::Matrix& m) {
    const Value args[] = {Value::number(m.a),
                          Value::number(m.b),
                          Value::number(m.c),
                          Value::number(m.d),
                          Value::number(m.tx.to_pixels()),
                          Value::number(m.ty.to_pixels())};
    return construct_system(cx, avm2::SystemClass::flash_geom_Matrix, args);
}

// A parent's cached bitmap holds this object as it was drawn before the change, so setters call
// this once the new value is in place. An object without a parent needs nothing.
void tf_invalidate_parent(const DisplayObject& d) {
    if (auto p = d.base().parent) pennon_display::invalidate_cached_bitmap(*p);
}

// Builds a new ColorTransform on each read, so a script that edits the result changes nothing on
// screen until it assigns it back through set_color_transform. Multipliers come first and are
// converted from fixed point to fractions; the four offsets follow as integers.
Result<Value> get_color_transform(Context& cx, Value self, Args) {
    auto d = PENNON_TRY(tf_target(self));
    const auto ct = d.base().color_transform;
    const Value args[] = {Value::number(pennon_rules::multiplier_fraction(ct.r_multiply.get())),
                          Value::number(pennon_rules::multiplier_fraction(ct.g_multiply.get())),
                          Value::number(pennon_rules::multiplier_fraction(ct.b_multiply.get())),
                          Value::number(pennon_rules::multiplier_fraction(ct.a_multiply.get())),
                          Value::integer(ct.r_add),
                          Value::integer(ct.g_add),
                          Value::integer(ct.b_add),
                          Value::integer(ct.a_add)};
    return construct_system(cx, avm2::SystemClass::flash_geom_ColorTransform, args);
}

// Reads the slots in the order get_color_transform passes them: 0 to 3 are the red, green, blue
// and alpha multipliers, 4 to 7 their offsets. Both PENNON_TRY steps come before any write, so a
// failed call leaves the display object as it was.
Result<Value> set_color_transform(Context&, Value self, Args args) {
    auto d = PENNON_TRY(tf_target(self));
    auto o = PENNON_TRY(ParametersExt(args).get_object(0, "colorTransform"));
    swf::ColorTransform ct;
    ct.r_multiply = swf::Fixed8::from_bits(pennon_rules::fixed8_bits(tf_number(tf_slot(o, 0))));
    ct.g_multiply = swf::Fixed8::from_bits(pennon_rules::fixed8_bits(tf_number(tf_slot(o, 1))));
    ct.b_multiply = swf::Fixed8::from_bits(pennon_rules::fixed8_bits(tf_number(tf_slot(o, 2))));
    ct.a_multiply = swf::Fixed8::from_bits(pennon_rules::fixed8_bits(tf_number(tf_slot(o, 3))));
    ct.r_add = pennon_rules::saturating_i16(tf_number(tf_slot(o, 4)));
    ct.g_add = pennon_rules::saturating_i16(tf_number(tf_slot(o, 5)));
    ct.b_add = pennon_rules::saturating_i16(tf_number(tf_slot(o, 6)));
    ct.a_add = pennon_rules::saturating_i16(tf_number(tf_slot(o, 7)));
    pennon_display::set_color_transform_by_script(d, ct);
    // Records that a script, not the timeline, placed this object; set_matrix sets the same flag.
    d.base_mut().set(pennon_display::flag::TRANSFORMED_BY_SCRIPT, true);
    tf_invalidate_parent(d);
    return Value::undefined();
}

// While HAS_MATRIX3D is set the 2D matrix reads as null and get_matrix3d answers instead; with the
// flag clear it is the other way round. One of the two is therefore null at any time.
Result<Value> get_matrix(Context& cx, Value self, Args) {
    auto d = PENNON_TRY(tf_target(self));
    if (d.base().has(pennon_display::flag::HAS_MATRIX3D)) return Value::null();
    return matrix_to_object(cx, d.base().matrix);
}

Result<Value> set_matrix(Context&, Value self, Args args) {
    auto d = PENNON_TRY(tf_target(self));
    auto m = ParametersExt(args).try_get_object(0);
    // Assigning null leaves the stored 2D matrix untouched and just switches the flag, after which
    // `matrix` reads null and `matrix3D` returns those same values as a 3D matrix.
    if (!m) {
        d.base_mut().set(pennon_display::flag::HAS_MATRIX3D, true);
        return Value::undefined();
    }
    pennon_display::set_matrix(d, object_to_matrix(*m));
    d.base_mut().set(pennon_display::flag::TRANSFORMED_BY_SCRIPT, true);
    tf_invalidate_parent(d);
    d.base_mut().set(pennon_display::flag::HAS_MATRIX3D, false);
    return Value::undefined();
}

// Scale that get_concatenated_matrix applies to an object that is off the stage, or to the Stage
// itself. It falls as quality rises, from 20 at Low to 1.25 at the 16x16 levels; the return after
// the switch covers a value outside the named enumerators.
float quality_factor(pennon_render::StageQuality q) {
    using Q = pennon_render::StageQuality;
    switch (q) {
        case Q::Low: return 20.0f;
        case Q::Medium: return 10.0f;
        case Q::High:
        case Q::Best: return 5.0f;
        case Q::High8x8:
        case Q::High8x8Linear: return 2.5f;
        case Q::High16x16:
        case Q::High16x16Linear: return 1.25f;
    }
    return 5.0f;
}

Result<Value> get_concatenated_matrix(Context& cx, Value self, Args) {
    auto d = PENNON_TRY(tf_target(self));
    if (pennon_display::is_on_stage(d) && d.kind() != pennon_display::Kind::Stage)
        return matrix_to_object(cx, pennon_display::local_to_global_matrix_without_own_scroll_rect(d));
    // A copy, so the scaling below does not reach the display object. The diagonal factors alone
    // are multiplied: at High quality an unscaled object reports a = 5 and d = 5, with b, c, tx
    // and ty as stored.
    auto m = d.base().matrix;
    const float f = quality_factor(update_context(cx).root.stage_settings.quality);
    m.a *= f;
    m.d *= f;
    return matrix_to_object(cx, m);
}

// Measures the object through its full local-to-global matrix, so the rectangle is in global
// coordinates and not in those of the parent.
Result<Value> get_pixel_bounds(Context& cx, Value self, Args) {
    auto d = PENNON_TRY(tf_target(self));
    const auto m = pennon_display::local_to_global_matrix_without_own_scroll_rect(d);
    const auto b = pennon_display::bounds_with_transform(d, m, pennon_display::BoundsMode::Measure);
    return new_rectangle(cx, b);
}

Result<Value> get_matrix3d(Context& cx, Value self, Args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter(kTransform, "matrix3D"));
    auto d = PENNON_TRY(tf_target(self));
    if (!d.base().has(pennon_display::flag::HAS_MATRIX3D)) return Value::null();
    const auto& m = d.base().matrix;
    const auto* rare = d.base().rare_or_null();
    // Starts from all zeros and spreads the 2D matrix over the column-major layout: a and b head
    // column 0, c and d column 1, and the translation fills column 3 at 12, 13 and 14. Elements 10
    // and 15 must be 1, or z and w would be lost in a multiplication.
    m3d::Elements e{};
    e[0] = m.a;
    e[1] = m.b;
    e[4] = m.c;
    e[5] = m.d;
    e[10] = 1;
    e[12] = static_cast<float>(m.tx.to_pixels());
    e[13] = static_cast<float>(m.ty.to_pixels());
    e[14] = static_cast<float>(rare ? rare->z : 0.0);
    e[15] = 1;
    return new_matrix3d(cx, e);
}

// Keeps the part of the 3D matrix that a 2D matrix plus z can hold: elements 0, 1, 4, 5 and the
// translation 12 to 14. The others are dropped, so get_matrix3d later returns 0 or 1 in their
// places. With null, the matrix goes back to its default value, z to 0, and the flag is cleared.
Result<Value> set_matrix3d(Context& cx, Value self, Args args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter(kTransform, "matrix3D"));
    auto d = PENNON_TRY(tf_target(self));
    pennon_render::Matrix m;
    double z = 0;
    if (auto o = ParametersExt(args).try_get_object(0)) {
        const auto& e = matrix3d_elements(*o);
        m.a = e[0];
        m.b = e[1];
        m.c = e[4];
        m.d = e[5];
        m.tx = swf::Twips{tf_twips(e[12])};
        m.ty = swf::Twips{tf_twips(e[13])};
        z = e[14];
        d.base_mut().set(pennon_display::flag::HAS_MATRIX3D, true);
    } else {
        d.base_mut().set(pennon_display::flag::HAS_MATRIX3D, false);
    }
    pennon_display::set_matrix(d, m);
    pennon_display::set_z(d, z);
    return Value::undefined();
}

// --- PerspectiveProjection: slots displayObject, fov, center ---

std::optional<DisplayObject> pp_bound(avm2::Object pp) { return display_object_of(tf_slot(pp, 0)); }

// The projection that counts for this object. When bound to a display object, that object's own
// projection wins over the slots, and without one the answer is centre (250, 250) with a 55 degree
// field of view. When free, the values come from slots 1 and 2, and a centre slot holding no
// object leaves the struct's default centre.
pennon_display::PerspectiveProjection pp_effective(avm2::Object pp) {
    if (auto d = pp_bound(pp)) {
        const auto* rare = d->base().rare_or_null();
        if (rare && rare->perspective_projection) return *rare->perspective_projection;
        return pennon_display::PerspectiveProjection{250.0, 250.0, 55.0};
    }
    pennon_display::PerspectiveProjection p;
    p.field_of_view = tf_number(tf_slot(pp, 1));
    const Value c = tf_slot(pp, 2);
    if (c.is_object()) {
        p.center_x = tf_number(tf_slot(c.as_object(), 0));
        p.center_y = tf_number(tf_slot(c.as_object(), 1));
    }
    return p;
}

// 500 when free or bound to the Stage, else the stage's width.
double pp_width(Context& cx, avm2::Object pp) {
    auto d = pp_bound(pp);
    if (!d || d->kind() == pennon_display::Kind::Stage) return 500.0;
    return update_context(cx).root.stage_settings.stage_width;
}

// Half the width times cot(fov / 2), with the cotangent written as tan((pi - fov) / 2). For width
// 500 and 55 degrees that is 250 * 1.921, about 480. The result shrinks towards 0 as the angle
// nears 180 degrees.
float pp_focal_length(double width, double fov) {
    const float half = static_cast<float>(width) * 0.5f;
    const float cot = static_cast<float>(std::tan((fov * -std::numbers::pi / 180.0 + std::numbers::pi) * 0.5));
    return half * cot;
}

// Empty both when the object has no rare data and when that data holds no projection.
std::optional<pennon_display::PerspectiveProjection> pp_of_object(const DisplayObject& d) {
    const auto* rare = d.base().rare_or_null();
    return rare ? rare->perspective_projection : std::nullopt;
}

// The store steps: from the bound object, the new value, back to it.
Result<Value> pp_store(Context& cx, avm2::Object pp, uint32_t slot, Value v) {
    auto d = pp_bound(pp);
    if (d)
        if (auto p = pp_of_object(*d)) {
            // The slots may be older than the display object's projection, and the write-back
            // below takes all values from them. Refreshing first keeps the untouched ones current:
            // with a centre of (100, 50) on the object, storing a field of view of 90 writes back
            // (100, 50) and 90.
            PENNON_TRY_VOID(avm2::set_slot(cx, pp, 1, Value::number(p->field_of_view)));
            auto center = new_point(cx, p->center_x, p->center_y);
            if (!center) return center;
            PENNON_TRY_VOID(avm2::set_slot(cx, pp, 2, *center));
        }
    PENNON_TRY_VOID(avm2::set_slot(cx, pp, slot, v));
    // The write-back replaces a projection the display object already has; it does not create one.
    // For a free or projection-less target the slot write above is the whole effect.
    if (d && pp_of_object(*d)) {
        pennon_display::PerspectiveProjection p;
        p.field_of_view = tf_number(tf_slot(pp, 1));
        const Value c = tf_slot(pp, 2);
        if (c.is_object()) {
            p.center_x = tf_number(tf_slot(c.as_object(), 0));
            p.center_y = tf_number(tf_slot(c.as_object(), 1));
        }
        d->base_mut().rare_mut().perspective_projection = p;
        tf_invalidate_parent(*d);
    }
    return Value::undefined();
}

// Sets or clears the projection. Movie clips go through the timeline's own setter and return at
// once. The Stage gets the default projection in place of none, so clearing it resets it to (250,
// 250) and 55 degrees.
void set_object_projection(const DisplayObject& d, std::optional<pennon_display::PerspectiveProjection> p) {
    using K = pennon_display::Kind;
    if (d.kind() == K::MovieClip) return pennon_timeline::set_perspective_projection(d, p);
    if (d.kind() == K::Stage && !p) p = pennon_display::PerspectiveProjection{250.0, 250.0, 55.0};
    auto old = pp_of_object(d);
    // Nothing to clear, and returning here avoids calling rare_mut for an object that has no rare
    // data.
    if (!p && !d.base().rare_or_null()) return;
    d.base_mut().rare_mut().perspective_projection = p;
    if (old != p) tf_invalidate_parent(d);
}

Result<Value> get_perspective_projection(Context& cx, Value self, Args) {
    auto d = PENNON_TRY(tf_target(self));
    if (!pp_of_object(d)) return Value::null();
    auto made = construct_system(cx, avm2::SystemClass::flash_geom_PerspectiveProjection, {});
    if (!made) return made;
    // Slot 0 binds the new object to the same display object as this Transform. From then on its
    // getters read that object's projection and pp_store writes back to it, so no values need
    // copying into the other slots.
    PENNON_TRY_VOID(avm2::set_slot(cx, made->as_object(), 0, tf_slot(self.as_object(), 0)));
    return made;
}

Result<Value> set_perspective_projection(Context& cx, Value self, Args args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter(kTransform, "perspectiveProjection"));
    auto d = PENNON_TRY(tf_target(self));
    auto pp = ParametersExt(args).try_get_object(0);
    // pp_effective takes the values as they are now. A free projection assigned here stays free,
    // so later changes to it do not reach the display object until it is assigned again. Null
    // clears the projection.
    set_object_projection(d, pp ? std::optional(pp_effective(*pp)) : std::nullopt);
    return Value::undefined();
}

Result<Value> get_relative_matrix3d(Context& cx, Value self, Args args) {
    auto d = PENNON_TRY(tf_target(self));
    if (!ParametersExt(args).try_get_object(0)) return avm2::fail(tf_null("relativeTo"));
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_method(kTransform, "getRelativeMatrix3D"));
    if (!d.base().has(pennon_display::flag::HAS_MATRIX3D)) return Value::null();
    return new_matrix3d(cx, m3d::identity());
}

Result<Value> get_field_of_view(Context&, Value self, Args) {
    return Value::number(pp_effective(self.as_object()).field_of_view);
}

Result<Value> set_field_of_view(Context& cx, Value self, Args args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter(kProjection, "fieldOfView"));
    const double v = ParametersExt(args).get_f64(0);
    // Both ends are excluded: at 180 degrees the focal length would be 0, and towards 0 it grows
    // without limit.
    if (v <= 0 || v >= 180)
        return avm2::fail(
            avm2::Error::make(avm2::ErrorClass::ArgumentError, 2182, std::span<const pennon_wstr::WStr>{}));
    return pp_store(cx, self.as_object(), 1, Value::number(v));
}

Result<Value> get_focal_length(Context& cx, Value self, Args) {
    const auto o = self.as_object();
    return Value::number(pp_focal_length(pp_width(cx, o), pp_effective(o).field_of_view));
}

Result<Value> set_focal_length(Context& cx, Value self, Args args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter(kProjection, "focalLength"));
    const double v = ParametersExt(args).get_f64(0);
    if (v <= 0) {
        const std::string text = fmt::format("{}", v);
        return avm2::fail(
            avm2::Error::make(avm2::ErrorClass::ArgumentError, 2186, {pennon_wstr::WStr::from_latin1(text)}));
    }
    // The inverse of pp_focal_length, using the same width: fov = 2 * atan(w / 2 / v) in degrees.
    // With w = 500 and v = 250 the arctangent is 45 degrees, so 90 is stored. Just the angle is
    // kept; get_focal_length works the length out again from the width at that time.
    const double w = pp_width(cx, self.as_object());
    const double fov = std::atan(w * 0.5 / v) / (std::numbers::pi / 180.0) * 2.0;
    return pp_store(cx, self.as_object(), 1, Value::number(fov));
}

Result<Value> get_projection_center(Context& cx, Value self, Args) {
    const auto p = pp_effective(self.as_object());
    return new_point(cx, p.center_x, p.center_y);
}

Result<Value> set_projection_center(Context& cx, Value self, Args args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_setter(kProjection, "projectionCenter"));
    auto o = PENNON_TRY(ParametersExt(args).get_object(0, "point"));
    // Stores a new Point built from the coordinates, so the script's own point can change later
    // without moving the centre.
    auto center = new_point(cx, tf_number(tf_slot(o, 0)), tf_number(tf_slot(o, 1)));
    if (!center) return center;
    return pp_store(cx, self.as_object(), 2, *center);
}

Result<Value> to_matrix3d(Context& cx, Value self, Args) {
    const auto o = self.as_object();
    const float f = pp_focal_length(pp_width(cx, o), pp_effective(o).field_of_view);
    // Scales x and y by the focal length and, through element 11, copies z into w, so dividing by
    // w gives the perspective. With f = 250 the point (10, 0, 500) becomes x = 2500, w = 500,
    // which is 5 after the division. The projection centre takes no part.
    m3d::Elements e{};
    e[0] = f;
    e[5] = f;
    e[10] = 1;
    e[11] = 1;
    return new_matrix3d(cx, e);
}

// --- DisplayObject's transform ---

Result<Value> get_transform(Context& cx, Value self, Args) {
    if (!receiver(self)) return Value::undefined();
    const Value args[] = {self};
    return construct_system(cx, avm2::SystemClass::flash_geom_Transform, args);
}

Result<Value> set_transform(Context&, Value self, Args args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    auto t = PENNON_TRY(ParametersExt(args).get_object(0, "transform"));
    auto source = display_object_of(tf_slot(t, 0));
    if (!source) return avm2::fail(tf_null("displayObject"));
    // Everything is read from the source before the first write to the target, so assigning an
    // object its own transform works. The values are copied: the two objects are not linked
    // afterwards. The matrix, the colour transform and the 3D flag are what is carried over.
    const auto matrix = source->base().matrix;
    const auto ct = source->base().color_transform;
    const bool has3d = source->base().has(pennon_display::flag::HAS_MATRIX3D);
    pennon_display::set_matrix(*d, matrix);
    pennon_display::set_color_transform_by_script(*d, ct);
    d->base_mut().set(pennon_display::flag::HAS_MATRIX3D, has3d);
    // Whether or not anything changed.
    tf_invalidate_parent(*d);
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// The namespace is spelled out where function and member share a name: inside the initialiser the
// bare name would find the member being defined, not the function.
const NativeMethod flash_display_DisplayObject::get_transform = &pennon_avm2_flash::get_transform;
const NativeMethod flash_display_DisplayObject::set_transform = &pennon_avm2_flash::set_transform;
const NativeMethod flash_geom_PerspectiveProjection::get_fieldOfView = &get_field_of_view;
const NativeMethod flash_geom_PerspectiveProjection::set_fieldOfView = &set_field_of_view;
const NativeMethod flash_geom_PerspectiveProjection::get_focalLength = &get_focal_length;
const NativeMethod flash_geom_PerspectiveProjection::set_focalLength = &set_focal_length;
const NativeMethod flash_geom_PerspectiveProjection::get_projectionCenter = &get_projection_center;
const NativeMethod flash_geom_PerspectiveProjection::set_projectionCenter = &set_projection_center;
const NativeMethod flash_geom_PerspectiveProjection::toMatrix3D = &to_matrix3d;
const NativeMethod flash_geom_Transform::get_colorTransform = &get_color_transform;
const NativeMethod flash_geom_Transform::set_colorTransform = &set_color_transform;
const NativeMethod flash_geom_Transform::get_matrix = &pennon_avm2_flash::get_matrix;
const NativeMethod flash_geom_Transform::set_matrix = &pennon_avm2_flash::set_matrix;
const NativeMethod flash_geom_Transform::get_concatenatedMatrix = &get_concatenated_matrix;
const NativeMethod flash_geom_Transform::get_pixelBounds = &get_pixel_bounds;
const NativeMethod flash_geom_Transform::get_matrix3D = &get_matrix3d;
const NativeMethod flash_geom_Transform::set_matrix3D = &set_matrix3d;
const NativeMethod flash_geom_Transform::get_perspectiveProjection = &get_perspective_projection;
const NativeMethod flash_geom_Transform::set_perspectiveProjection = &set_perspective_projection;
const NativeMethod flash_geom_Transform::getRelativeMatrix3D = &get_relative_matrix3d;
}  // namespace pennon_core::avm2::natives

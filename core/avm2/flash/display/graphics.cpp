// flash.display.Graphics: styles and commands for the drawing of the Shape
// or Sprite that handed the object out. Every argument is read and coerced
// (element coercions may run script) before the drawing is looked up, and
// the drawing is changed last, so no script runs while a drawing is in hand.
#include "core/avm2/flash/display/graphics.hpp"

#include <cmath>
#include <optional>
#include <span>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/graphics_bitmaps.hpp"
#include "core/avm2/flash/display/graphics_paths.hpp"
#include "core/avm2/flash/display/graphics_styles.hpp"
#include "core/avm2/flash/display/graphics_values.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/display/drawing.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"

namespace pennon_avm2_flash {

namespace {

using avm2::Context;
using avm2::Object;
using avm2::ParametersExt;
using avm2::Result;
using avm2::Value;
using pennon_display::Drawing;
using pennon_wstr::WStr;
using Args = std::span<const Value>;

// Applies a change to the owner's drawing (none for owners other than
// shapes and clips); the caches of the owner and its ancestors are dropped
// only when `change` says it changed something.
template <class F>
void change_drawing(const DisplayObject& owner, F&& change) {
    Drawing* drawing = pennon_display::as_drawing(owner);
    if (!drawing) return;
    if (change(*drawing)) pennon_display::invalidate_cached_bitmap(owner);
}

// A flash.geom.Matrix argument; none for null.
std::optional<pennon_render::Matrix> matrix_argument(const ParametersExt& p, std::size_t index) {
    const auto m = p.try_get_object(index);
    if (!m) return std::nullopt;
    return matrix_of_object(*m);
}

// The gradient of beginGradientFill and lineGradientStyle, from its eight
// arguments, or the error a check or a coercion raised.
Result<swf::types::FillStyle> gradient_argument(Context& cx, const ParametersExt& p) {
    const auto kind = gradient_kind_from_name(p.get_string(cx, 0));
    if (!kind) return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 2008, {WStr::from_latin1("type")}));
    auto colors = PENNON_TRY(p.get_object(1, "colors"));
    const auto alphas = p.try_get_object(2);
    const auto ratios = p.try_get_object(3);
    auto records = PENNON_TRY(array_gradient_records(cx, colors, alphas, ratios));
    GradientArgs g;
    g.kind = *kind;
    g.records = std::move(records);
    g.matrix = matrix_argument(p, 4);
    g.spread = spread_from_name(p.get_string(cx, 5));
    g.interpolation = interpolation_from_name(p.get_string(cx, 6));
    g.focal_point_ratio = p.get_f64(7);
    return gradient_fill(std::move(g));
}

Result<Value> begin_fill(Context&, Value self, Args args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    const ParametersExt p(args);
    auto fill = solid_fill(p.get_u32(0), p.get_f64(1));
    change_drawing(*owner, [&](Drawing& d) {
        d.new_fill(std::move(fill), std::nullopt);
        return true;
    });
    return Value::undefined();
}

Result<Value> begin_gradient_fill(Context& cx, Value self, Args args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    auto fill = PENNON_TRY(gradient_argument(cx, ParametersExt(args)));
    change_drawing(*owner, [&](Drawing& d) {
        d.new_fill(std::move(fill), std::nullopt);
        return true;
    });
    return Value::undefined();
}

// A bitmap fill's four arguments: the bitmap (null is refused), matrix,
// repeat and smooth; none when the bitmap has no render handle.
Result<std::optional<PendingBitmapFill>> bitmap_argument(Context& cx, const ParametersExt& p) {
    auto bitmap = PENNON_TRY(p.get_object(0, "bitmap"));
    const auto matrix = matrix_argument(p, 1);
    return pending_bitmap_fill(cx, bitmap, matrix, p.get_bool(2), p.get_bool(3));
}

Result<Value> begin_bitmap_fill(Context& cx, Value self, Args args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    const auto pending = PENNON_TRY(bitmap_argument(cx, ParametersExt(args)));
    if (!pending) return Value::undefined();
    change_drawing(*owner, [&](Drawing& d) {
        // With every bitmap id taken the fill ends, as no fill.
        d.new_fill(place_bitmap_fill(d, *pending), std::nullopt);
        return true;
    });
    return Value::undefined();
}

Result<Value> line_bitmap_style(Context& cx, Value self, Args args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    const auto pending = PENNON_TRY(bitmap_argument(cx, ParametersExt(args)));
    if (!pending) return Value::undefined();
    change_drawing(*owner, [&](Drawing& d) {
        // The bitmap is listed even when there is no line to take it.
        auto fill = place_bitmap_fill(d, *pending);
        if (!fill || !d.current_line()) return false;
        d.set_line_fill_style(std::move(*fill));
        return true;
    });
    return Value::undefined();
}

Result<Value> end_fill(Context&, Value self, Args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    change_drawing(*owner, [](Drawing& d) {
        d.new_fill(std::nullopt, std::nullopt);
        return true;
    });
    return Value::undefined();
}

Result<Value> line_style(Context& cx, Value self, Args args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    const ParametersExt p(args);
    const double thickness = p.get_f64(0);
    std::optional<swf::types::LineStyle> style;
    if (!std::isnan(thickness)) {
        LineStyleArgs a;
        a.thickness = thickness;
        a.color = p.get_u32(1);
        a.alpha = p.get_f64(2);
        a.pixel_hinting = p.get_bool(3);
        a.scale = scale_mode_to_allow_scale_bits(p.get_string(cx, 4));
        const auto caps = p.try_get_string(5);
        a.caps = caps_from_name(caps ? std::optional<WStr>(caps->as_wstr()) : std::nullopt);
        const auto joints = p.try_get_string(6);
        a.join = joints_to_join_style(joints ? std::optional<WStr>(joints->as_wstr()) : std::nullopt, p.get_f64(7));
        style = pennon_avm2_flash::line_style(a);
    }
    change_drawing(*owner, [&](Drawing& d) {
        d.set_line_style(std::move(style));
        return true;
    });
    return Value::undefined();
}

Result<Value> line_gradient_style(Context& cx, Value self, Args args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    auto fill = PENNON_TRY(gradient_argument(cx, ParametersExt(args)));
    change_drawing(*owner, [&](Drawing& d) {
        // Without a line the fill is dropped.
        if (!d.current_line()) return false;
        d.set_line_fill_style(std::move(fill));
        return true;
    });
    return Value::undefined();
}

// A member of plain pixel arguments that always changes the drawing.
template <void (*Draw)(Drawing&, const ParametersExt&)>
Result<Value> path_member(Context&, Value self, Args args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    const ParametersExt p(args);
    change_drawing(*owner, [&](Drawing& d) {
        Draw(d, p);
        return true;
    });
    return Value::undefined();
}

void move_to_args(Drawing& d, const ParametersExt& p) { move_to(d, p.get_f64(0), p.get_f64(1)); }
void line_to_args(Drawing& d, const ParametersExt& p) { line_to(d, p.get_f64(0), p.get_f64(1)); }
void curve_to_args(Drawing& d, const ParametersExt& p) {
    curve_to(d, p.get_f64(0), p.get_f64(1), p.get_f64(2), p.get_f64(3));
}
void cubic_curve_to_args(Drawing& d, const ParametersExt& p) {
    cubic_curve_to(d, p.get_f64(0), p.get_f64(1), p.get_f64(2), p.get_f64(3), p.get_f64(4), p.get_f64(5));
}
void draw_rect_args(Drawing& d, const ParametersExt& p) {
    draw_rect(d, p.get_f64(0), p.get_f64(1), p.get_f64(2), p.get_f64(3));
}
void draw_round_rect_args(Drawing& d, const ParametersExt& p) {
    draw_round_rect(d, p.get_f64(0), p.get_f64(1), p.get_f64(2), p.get_f64(3), p.get_f64(4), p.get_f64(5));
}
void draw_round_rect_complex_args(Drawing& d, const ParametersExt& p) {
    draw_round_rect_complex(d, p.get_f64(0), p.get_f64(1), p.get_f64(2), p.get_f64(3), p.get_f64(4), p.get_f64(5),
                            p.get_f64(6), p.get_f64(7));
}
void draw_circle_args(Drawing& d, const ParametersExt& p) { draw_circle(d, p.get_f64(0), p.get_f64(1), p.get_f64(2)); }
void draw_ellipse_args(Drawing& d, const ParametersExt& p) {
    draw_ellipse(d, p.get_f64(0), p.get_f64(1), p.get_f64(2), p.get_f64(3));
}

Result<Value> clear(Context&, Value self, Args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    change_drawing(*owner, [](Drawing& d) {
        if (d.is_empty() && d.bitmaps().empty()) return false;
        d.clear();
        return true;
    });
    return Value::undefined();
}

Result<Value> copy_from(Context&, Value self, Args args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    auto source = PENNON_TRY(ParametersExt(args).get_object(0, "sourceGraphics"));
    const auto source_owner = display_object_of(source);
    if (!source_owner) return Value::undefined();
    const Drawing* from = pennon_display::as_drawing(*source_owner);
    if (!from) return Value::undefined();
    // Copying a drawing onto itself leaves it as it is.
    change_drawing(*owner, [&](Drawing& d) {
        if (&d == from) return false;
        d = *from;
        return true;
    });
    return Value::undefined();
}

// Where a Shape or a Sprite keeps its Graphics object: `_graphics`, the
// first variable the class declares, after every slot of its superclass.
std::optional<std::size_t> graphics_slot(Context& cx, std::uint32_t class_index) {
    auto cls = avm2::load_class(cx, cx.machine->builtin_unit, class_index);
    if (!cls || !*cls) return std::nullopt;
    const avm2::Class super = (*cls)->super_class;
    return super && super->vtable ? super->vtable->slot_count() : 0;
}

// The graphics getter of Shape and of Sprite: the kept object, else a new
// one bound to the receiver's display object, kept for every later read.
template <std::uint32_t ClassIndex>
Result<Value> get_graphics(Context& cx, Value self, Args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    const Object o = self.as_object();
    const auto slot = graphics_slot(cx, ClassIndex);
    if (slot && *slot < o.ptr->slots.size() && o.ptr->slots[*slot].is_object()) return o.ptr->slots[*slot];
    auto g = PENNON_TRY(new_graphics_object(cx, *owner));
    if (slot && *slot < o.ptr->slots.size()) o.ptr.write(cx.mc()).slots[*slot] = Value::object(g);
    return Value::object(g);
}

}  // namespace

Result<Object> new_graphics_object(Context& cx, const DisplayObject& owner) {
    auto cls =
        PENNON_TRY(avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_display_Graphics));
    auto class_object = PENNON_TRY(class_object_in(*cx.machine, cx.builtin_domain, cls));
    // Bound to the owner without becoming the owner's script object.
    const auto data = pennon_gc::Gc<StageObjectData>::make(cx.mc(), avm2::base_parts(class_object), owner);
    return Object{avm2::ObjectKind::StageObject, data};
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_display_Graphics::beginFill = &begin_fill;
const NativeMethod flash_display_Graphics::beginGradientFill = &begin_gradient_fill;
const NativeMethod flash_display_Graphics::beginBitmapFill = &begin_bitmap_fill;
const NativeMethod flash_display_Graphics::endFill = &end_fill;
const NativeMethod flash_display_Graphics::lineStyle = &line_style;
const NativeMethod flash_display_Graphics::lineGradientStyle = &line_gradient_style;
const NativeMethod flash_display_Graphics::lineBitmapStyle = &line_bitmap_style;
const NativeMethod flash_display_Graphics::moveTo = &path_member<&move_to_args>;
const NativeMethod flash_display_Graphics::lineTo = &path_member<&line_to_args>;
const NativeMethod flash_display_Graphics::curveTo = &path_member<&curve_to_args>;
const NativeMethod flash_display_Graphics::cubicCurveTo = &path_member<&cubic_curve_to_args>;
const NativeMethod flash_display_Graphics::drawRect = &path_member<&draw_rect_args>;
const NativeMethod flash_display_Graphics::drawRoundRect = &path_member<&draw_round_rect_args>;
const NativeMethod flash_display_Graphics::drawRoundRectComplex = &path_member<&draw_round_rect_complex_args>;
const NativeMethod flash_display_Graphics::drawCircle = &path_member<&draw_circle_args>;
const NativeMethod flash_display_Graphics::drawEllipse = &path_member<&draw_ellipse_args>;
const NativeMethod flash_display_Graphics::clear = &pennon_avm2_flash::clear;
const NativeMethod flash_display_Graphics::copyFrom = &copy_from;
const NativeMethod flash_display_Shape::get_graphics =
    &pennon_avm2_flash::get_graphics<avm2::builtin::class_index::flash_display_Shape>;
const NativeMethod flash_display_Sprite::get_graphics =
    &pennon_avm2_flash::get_graphics<avm2::builtin::class_index::flash_display_Sprite>;
}  // namespace pennon_core::avm2::natives

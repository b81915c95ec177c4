// flash.display.Graphics' members that draw from data: drawPath,
// drawTriangles, drawGraphicsData and the readGraphicsData stub. Vectors are
// copied out and every field converted before the drawing is looked up, so
// no script runs while a drawing is in hand.
#include <array>
#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/graphics_bitmaps.hpp"
#include "core/avm2/flash/display/graphics_commands.hpp"
#include "core/avm2/flash/display/graphics_styles.hpp"
#include "core/avm2/flash/display/graphics_values.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/display/drawing.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {

namespace {

namespace class_index = avm2::builtin::class_index;
using avm2::Object;
using pennon_display::Drawing;
using pennon_wstr::WStr;
using swf::types::FillStyle;
using swf::types::LineStyle;
using swf::types::LineStyleFlag;

constexpr const char* kGraphicsDataClass = "flash.display.Graphics";
constexpr const char* kGraphicsDataTarget = "pennon_core::avm2::globals::flash::display::graphics";

avm2::Error data_invalid_parameter() { return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2004, {}); }
avm2::Error data_bad_enum(const char* name) {
    return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2008, {WStr::from_latin1(name)});
}
avm2::Error data_null_argument(const char* name) {
    return avm2::Error::make(avm2::ErrorClass::TypeError, 2007, {WStr::from_latin1(name)});
}

void data_stub(Context& cx, const char* member, const char* note) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_method(kGraphicsDataClass, member, note));
}

// Runs a change on the owner's drawing and drops the caches above it.
template <class F>
void with_owner_drawing(const DisplayObject& owner, F&& change) {
    // An owner with no drawing is left alone: the change never runs, so anything it would have
    // reported to its caller stays at its starting value.
    Drawing* drawing = pennon_display::as_drawing(owner);
    if (!drawing) return;
    change(*drawing);
    pennon_display::invalidate_cached_bitmap(owner);
}

// Converts without calling the machine, so it can't fail or run script; a value that isn't numeric
// becomes NaN here and 0 in value_i32.
double value_f64(Value v) { return v.is_numeric() ? v.numeric() : std::nan(""); }
std::int32_t value_i32(Value v) {
    if (v.kind() == Value::Kind::Integer) return v.as_integer();
    if (v.kind() == Value::Kind::Number) return avm2::number_to_i32(v.as_number());
    return 0;
}

// The elements of a typed vector; an object of another kind has none.
std::vector<Value> vector_values(Object v) {
    if (v.kind != avm2::ObjectKind::VectorObject) return {};
    // Returns a copy, and the borrow ends with this statement, so callers can go on to convert or
    // run script without holding the vector's storage.
    return avm2::vector_data(v).vector.borrow()->storage;
}
std::vector<double> vector_f64(Object v) {
    std::vector<double> out;
    for (const Value& e : vector_values(v)) out.push_back(value_f64(e));
    return out;
}
std::vector<std::int32_t> vector_i32(Object v) {
    std::vector<std::int32_t> out;
    for (const Value& e : vector_values(v)) out.push_back(value_i32(e));
    return out;
}

// The graphics data classes' fields, by position in their declarations.
Value field(Object o, std::size_t slot) {
    // Slot numbers follow the order of the fields in the script classes, so reordering those
    // declarations means changing the numbers used below. A slot past the end reads as undefined
    // instead of out of bounds.
    const auto& slots = o.ptr->slots;
    return slot < slots.size() ? slots[slot] : Value::undefined();
}
std::optional<Object> object_field(Object o, std::size_t slot) {
    const Value v = field(o, slot);
    // Null, undefined and primitive values all give none, so callers treat them alike as a field
    // that isn't set.
    if (v.is_object()) return v.as_object();
    return std::nullopt;
}
Result<avm2::AvmString> string_field(Context& cx, Object o, std::size_t slot) {
    // Goes through the machine and can fail, so this must be done while no drawing is held;
    // PENNON_TRY at the callers passes the error on.
    return avm2::to_string_full(*cx.machine, field(o, slot));
}
Result<double> number_field(Context& cx, Object o, std::size_t slot) {
    const Value v = field(o, slot);
    // Numeric values skip the machine; the others take the full conversion, which can fail.
    if (v.is_numeric()) return v.numeric();
    return avm2::to_number_full(*cx.machine, v);
}

enum class DataKind : std::uint8_t {
    SolidFill,
    GradientFill,
    BitmapFill,
    EndFill,
    ShaderFill,
    Stroke,
    Path,
    Triangles
};
// A new kind needs a row here as well as a case in data_step, and one in handle_igraphics_fill if
// strokes may use it.
constexpr std::array<std::pair<DataKind, std::uint32_t>, 8> kDataClasses{{
    {DataKind::SolidFill, class_index::flash_display_GraphicsSolidFill},
    {DataKind::GradientFill, class_index::flash_display_GraphicsGradientFill},
    {DataKind::BitmapFill, class_index::flash_display_GraphicsBitmapFill},
    {DataKind::EndFill, class_index::flash_display_GraphicsEndFill},
    {DataKind::ShaderFill, class_index::flash_display_GraphicsShaderFill},
    {DataKind::Stroke, class_index::flash_display_GraphicsStroke},
    {DataKind::Path, class_index::flash_display_GraphicsPath},
    {DataKind::Triangles, class_index::flash_display_GraphicsTrianglePath},
}};

// The graphics data class the object is an instance of, by identity.
std::optional<DataKind> data_kind(Context& cx, Object o) {
    for (const auto& [kind, index] : kDataClasses) {
        auto cls = avm2::load_class(cx, cx.machine->builtin_unit, index);
        // Compares the object's own class and doesn't walk its bases, so an instance of a script
        // subclass matches no row. A class that fails to load is passed over and its error
        // dropped.
        if (cls && *cls && o.ptr->instance_class == *cls) return kind;
    }
    return std::nullopt;
}

std::string class_of_debug(Object o) { return avm2::class_debug(o.ptr->instance_class); }

FillStyle handle_solid_fill(Object fill) {
    // Fields: alpha, color. Typed fields always convert; otherwise opaque black.
    const Value alpha = field(fill, 0);
    const Value color = field(fill, 1);
    // An int keeps its bits, so -1 becomes 0xFFFFFFFF, while a Number goes through the unsigned
    // conversion. Neither calls the machine, which is why this handler returns a plain style and
    // not a Result.
    const std::uint32_t rgb = color.kind() == Value::Kind::Integer  ? static_cast<std::uint32_t>(color.as_integer())
                              : color.kind() == Value::Kind::Number ? avm2::number_to_u32(color.as_number())
                                                                    : 0;
    return solid_fill(rgb, alpha.is_numeric() ? alpha.numeric() : 1.0);
}

Result<FillStyle> handle_gradient_fill(Context& cx, Object fill) {
    // Fields: alphas, colors, focalPointRatio, matrix, ratios,
    // _interpolationMethod, _spreadMethod, _type.
    const auto colors = object_field(fill, 1);
    // The order of the checks decides which error the script sees: null colors give TypeError 2007
    // even when the type name is bad too.
    if (!colors) return avm2::fail(data_null_argument("colors"));
    auto type = PENNON_TRY(string_field(cx, fill, 7));
    // Type is the one name that raises when unknown; the spread and interpolation names below are
    // mapped with no error path.
    const auto kind = gradient_kind_from_name(type.as_wstr());
    if (!kind) return avm2::fail(data_bad_enum("type"));
    // Alphas and ratios may be missing, unlike colors; the none is handed on for
    // array_gradient_records to deal with.
    const auto alphas = object_field(fill, 0);
    const auto ratios = object_field(fill, 4);
    auto records = PENNON_TRY(array_gradient_records(cx, *colors, alphas, ratios));
    GradientArgs g;
    g.kind = *kind;
    g.records = std::move(records);
    // Without a matrix object, the default in GradientArgs stays.
    if (const auto m = object_field(fill, 3)) g.matrix = matrix_of_object(*m);
    auto spread = PENNON_TRY(string_field(cx, fill, 6));
    g.spread = spread_from_name(spread.as_wstr());
    auto interpolation = PENNON_TRY(string_field(cx, fill, 5));
    g.interpolation = interpolation_from_name(interpolation.as_wstr());
    auto focal = PENNON_TRY(number_field(cx, fill, 2));
    g.focal_point_ratio = focal;
    return gradient_fill(std::move(g));
}

// A fill as read: a bitmap fill gets its id only from the drawing it lands in.
using Paint = std::variant<FillStyle, PendingBitmapFill>;

// Must run with the drawing that will use the style, because a bitmap's id is made here. None
// comes back both for no paint and for a bitmap that got no id, and SetFill treats the two alike.
std::optional<FillStyle> place_paint(Drawing& d, const std::optional<Paint>& paint) {
    if (!paint) return std::nullopt;
    if (const auto* bitmap = std::get_if<PendingBitmapFill>(&*paint)) return place_bitmap_fill(d, *bitmap);
    return std::get<FillStyle>(*paint);
}

bool bool_field(Object o, std::size_t slot) {
    const Value v = field(o, slot);
    // Only a real true counts; undefined, null and numbers read as false without conversion.
    return v.kind() == Value::Kind::Bool && v.as_bool();
}

// As beginBitmapFill: none when the bitmap has no render handle.
Result<std::optional<Paint>> handle_bitmap_fill(Context& cx, Object fill) {
    // Fields: bitmapData, matrix, repeat, smooth.
    const auto bitmap = object_field(fill, 0);
    if (!bitmap) return avm2::fail(data_null_argument("bitmap"));
    std::optional<pennon_render::Matrix> matrix;
    if (const auto m = object_field(fill, 1)) matrix = matrix_of_object(*m);
    auto pending = pending_bitmap_fill(cx, *bitmap, matrix, bool_field(fill, 2), bool_field(fill, 3));
    // Not an error: a disposed bitmap gives an empty paint, which as a fill element acts just like
    // GraphicsEndFill. Only a null bitmapData raises, above.
    if (!pending) return std::optional<Paint>{};
    return std::optional<Paint>(std::move(*pending));
}

// A stroke's fill.
Result<std::optional<Paint>> handle_igraphics_fill(Context& cx, Object fill) {
    const auto kind = data_kind(cx, fill);
    // An unknown class borrows Path, which has no case here, so it lands in the default branch
    // together with known classes that are no fills, such as a stroke or triangles.
    switch (kind.value_or(DataKind::Path)) {
        case DataKind::BitmapFill: return handle_bitmap_fill(cx, fill);
        // An empty paint doesn't remove the line; handle_stroke then keeps the default colour.
        case DataKind::EndFill: return std::optional<Paint>{};
        case DataKind::GradientFill: {
            auto g = PENNON_TRY(handle_gradient_fill(cx, fill));
            return std::optional<Paint>(std::move(g));
        }
        case DataKind::SolidFill: return std::optional<Paint>(handle_solid_fill(fill));
        case DataKind::ShaderFill:
            PENNON_WARN(kGraphicsDataTarget, "Graphics shader fill unimplemented {}", class_of_debug(fill));
            return std::optional<Paint>{};
        default:
            PENNON_WARN(kGraphicsDataTarget, "Unknown graphics fill class {}", class_of_debug(fill));
            return std::optional<Paint>{};
    }
}

// A stroke as read; its bitmap paint, if any, is placed with the line.
struct StrokeStyle {
    // Complete except for a bitmap paint: until place_stroke runs, a stroke with a bitmap still
    // holds the plain colour and no fill flag.
    LineStyle style;
    std::optional<PendingBitmapFill> bitmap;
};

// The style of a read stroke in `d`; a bitmap paint with no id left keeps
// the plain colour.
LineStyle place_stroke(Drawing& d, const StrokeStyle& stroke) {
    // Works on a copy, so the stroke as read stays unchanged.
    LineStyle style = stroke.style;
    if (!stroke.bitmap) return style;
    if (auto fill = place_bitmap_fill(d, *stroke.bitmap)) {
        style.fill_style = std::move(*fill);
        // The flag and fill_style have to change together; when placing fails neither is touched,
        // and the line keeps its colour.
        style.flags.bits |= LineStyleFlag::HAS_FILL;
    }
    return style;
}

// The line a GraphicsStroke sets; none for a NaN thickness.
Result<std::optional<StrokeStyle>> handle_stroke(Context& cx, Object stroke) {
    // Fields: _caps, fill, _joints, miterLimit, pixelHinting, _scaleMode, thickness.
    auto thickness = PENNON_TRY(number_field(cx, stroke, 6));
    // Returns before the other fields are read, so a NaN thickness hides a bad fill or gradient
    // type in the same stroke. The empty result clears the line style when applied.
    if (std::isnan(thickness)) return std::optional<StrokeStyle>{};
    auto caps = PENNON_TRY(string_field(cx, stroke, 0));
    std::optional<Paint> paint;
    if (const auto fill = object_field(stroke, 1)) {
        // An error inside the fill, such as a gradient with null colors, fails the whole stroke
        // and so the drawGraphicsData call.
        auto f = PENNON_TRY(handle_igraphics_fill(cx, *fill));
        paint = std::move(f);
    }
    auto joints = PENNON_TRY(string_field(cx, stroke, 2));
    auto miter = PENNON_TRY(number_field(cx, stroke, 3));
    const Value hinting = field(stroke, 4);
    auto scale = PENNON_TRY(string_field(cx, stroke, 5));
    LineStyleArgs a;
    a.thickness = thickness;
    a.pixel_hinting = hinting.kind() == Value::Kind::Bool && hinting.as_bool();
    a.scale = scale_mode_to_allow_scale_bits(scale.as_wstr());
    a.caps = caps_from_name(caps.as_wstr());
    a.join = joints_to_join_style(joints.as_wstr(), miter);
    // Opaque black unless the stroke has a fill; a colour is painted plainly.
    StrokeStyle out{pennon_avm2_flash::line_style(a), std::nullopt};
    // A bitmap is set aside, since its id needs the drawing; other fills go straight into the
    // style. The null check on paint comes first because std::get_if needs a variant to look into.
    if (auto* bitmap = paint ? std::get_if<PendingBitmapFill>(&*paint) : nullptr) {
        out.bitmap = std::move(*bitmap);
    } else if (paint) {
        out.style.fill_style = std::get<FillStyle>(std::move(*paint));
        // A solid colour leaves the flag clear, whereas a gradient sets it.
        if (!out.style.fill_style.is<swf::Color>()) out.style.flags.bits |= LineStyleFlag::HAS_FILL;
    }
    return std::optional<StrokeStyle>(std::move(out));
}

// A graphics data element, converted and ready to apply.
struct SetFill {
    // None ends the current fill; it doesn't mean that the old fill is kept.
    std::optional<Paint> paint;
};
struct SetLine {
    // None removes the line style.
    std::optional<StrokeStyle> stroke;
};
struct RunPath {
    std::vector<std::int32_t> commands;
    std::vector<double> data;
    pennon_render::FillRule rule;
};
struct RunTriangles {
    std::vector<double> vertices;
    // None takes the vertices three by three, while an empty list is still a list and draws no
    // triangles.
    std::optional<std::vector<std::int32_t>> indices;
    TriangleCulling culling;
};
struct SkipElement {};
using DataStep = std::variant<SkipElement, SetFill, SetLine, RunPath, RunTriangles>;

// Does all the converting for one element, including each step that can fail or run script, and
// leaves only plain C++ values to apply. Bitmaps alone still need the drawing, and they are placed
// by place_paint or place_stroke.
Result<DataStep> data_step(Context& cx, Value element) {
    if (!element.is_object()) return DataStep{SkipElement{}};
    const Object o = element.as_object();
    const auto kind = data_kind(cx, o);
    // A script's own IGraphicsData class is skipped like a null.
    if (!kind) return DataStep{SkipElement{}};
    switch (*kind) {
        case DataKind::SolidFill: return DataStep{SetFill{Paint(handle_solid_fill(o))}};
        case DataKind::GradientFill: {
            auto g = PENNON_TRY(handle_gradient_fill(cx, o));
            return DataStep{SetFill{Paint(std::move(g))}};
        }
        case DataKind::BitmapFill: {
            auto b = PENNON_TRY(handle_bitmap_fill(cx, o));
            return DataStep{SetFill{std::move(b)}};
        }
        case DataKind::EndFill: return DataStep{SetFill{}};
        case DataKind::ShaderFill:
            PENNON_WARN(kGraphicsDataTarget, "Graphics shader fill unimplemented {}", class_of_debug(o));
            // Replaces the current fill with none, so later paths aren't painted with the fill set
            // before this element.
            return DataStep{SetFill{}};
        case DataKind::Stroke: {
            auto s = PENNON_TRY(handle_stroke(cx, o));
            return DataStep{SetLine{std::move(s)}};
        }
        case DataKind::Path: {
            // Fields: commands, data, _winding.
            const auto commands = object_field(o, 0);
            const auto data = object_field(o, 1);
            // A path missing either vector is skipped silently, and its winding isn't read at all.
            if (!commands || !data) return DataStep{SkipElement{}};
            auto winding = PENNON_TRY(string_field(cx, o, 2));
            // The setter admits only the two names; a bypassed one reads as even-odd.
            const auto rule = fill_rule_from_name(winding.as_wstr()).value_or(pennon_render::FillRule::EvenOdd);
            return DataStep{RunPath{vector_i32(*commands), vector_f64(*data), rule}};
        }
        case DataKind::Triangles: {
            // Fields: _culling, indices, uvtData, vertices.
            auto culling_name = PENNON_TRY(string_field(cx, o, 0));
            const auto culling = triangle_culling_from_name(culling_name.as_wstr());
            // Checked before the vertices, so a bad culling name raises even for an element that
            // would otherwise be skipped.
            if (!culling) return avm2::fail(data_bad_enum("culling"));
            const auto vertices = object_field(o, 3);
            if (!vertices) return DataStep{SkipElement{}};
            data_stub(cx, "drawGraphicsData", "GraphicsTrianglePath winding behavior");
            if (object_field(o, 2)) data_stub(cx, "drawGraphicsData", "GraphicsTrianglePath with uvt data");
            RunTriangles t{vector_f64(*vertices), std::nullopt, *culling};
            // An object that is no vector gives an empty list here, so nothing is drawn; only a
            // missing object leaves the indices unset.
            if (const auto indices = object_field(o, 1)) t.indices = vector_i32(*indices);
            return DataStep{std::move(t)};
        }
    }
    return DataStep{SkipElement{}};
}

std::optional<std::span<const std::int32_t>> indices_view(const std::optional<std::vector<std::int32_t>>& v) {
    if (!v) return std::nullopt;
    // The span borrows the vector's storage, so the optional passed in must outlive the view;
    // callers pass a named local or a field of the step, never a temporary.
    return std::span<const std::int32_t>(*v);
}

Result<Value> draw_path(Context& cx, Value self, Args args) {
    const auto owner = display_object_of(self);
    // Without an owner the call does nothing, and since the arguments haven't been read yet, bad
    // ones raise no error either.
    if (!owner) return Value::undefined();
    const ParametersExt p(args);
    auto commands = PENNON_TRY(p.get_object(0, "commands"));
    auto data = PENNON_TRY(p.get_object(1, "data"));
    const auto rule = fill_rule_from_name(p.get_string(cx, 2).as_wstr());
    if (!rule) return avm2::fail(data_bad_enum("winding"));
    data_stub(cx, "drawPath", "fill behavior");
    // Both lists are copied out before with_owner_drawing looks up the drawing. An argument that
    // is no vector gives an empty list, and with no commands the call succeeds and draws nothing.
    const auto command_list = vector_i32(commands);
    const auto values = vector_f64(data);
    // Carries the failure out of the callback, whose result with_owner_drawing ignores. It stays
    // false if the owner has no drawing, so odd data then goes unreported.
    bool invalid = false;
    with_owner_drawing(*owner, [&](Drawing& d) { invalid = !process_commands(d, command_list, values, *rule); });
    // The error is built only after the callback has returned and the drawing is no longer in use.
    if (invalid) return avm2::fail(data_invalid_parameter());
    return Value::undefined();
}

Result<Value> draw_triangles(Context& cx, Value self, Args args) {
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    const ParametersExt p(args);
    auto vertices = PENNON_TRY(p.get_object(0, "vertices"));
    const auto indices = p.try_get_object(1);
    const auto uvt = p.try_get_object(2);
    const auto culling = triangle_culling_from_name(p.get_string(cx, 3).as_wstr());
    // A bad culling name here gives ArgumentError 2004, while the same mistake in a
    // GraphicsTrianglePath gives 2008 with the field's name.
    if (!culling) return avm2::fail(data_invalid_parameter());
    data_stub(cx, "drawTriangles", "winding behavior");
    if (uvt) data_stub(cx, "drawTriangles", "with uvt data");
    const auto points = vector_f64(vertices);
    // Kept in a local so that the span made by indices_view stays valid through the callback.
    std::optional<std::vector<std::int32_t>> index_list;
    if (indices) index_list = vector_i32(*indices);
    bool invalid = false;
    with_owner_drawing(
        *owner, [&](Drawing& d) { invalid = !draw_triangles_internal(d, points, indices_view(index_list), *culling); });
    if (invalid) return avm2::fail(data_invalid_parameter());
    return Value::undefined();
}

Result<Value> draw_graphics_data(Context& cx, Value self, Args args) {
    auto list = PENNON_TRY(ParametersExt(args).get_object(0, "graphicsData"));
    if (list.kind != avm2::ObjectKind::VectorObject) return Value::undefined();
    const auto owner = display_object_of(self);
    if (!owner) return Value::undefined();
    // Loops over a copy, so script run by a field's conversion can change the vector without
    // disturbing the loop.
    for (const Value& element : vector_values(list)) {
        // Elements are converted and applied one at a time, so an error in the third leaves the
        // first two drawn.
        auto step = PENNON_TRY(data_step(cx, element));
        if (std::holds_alternative<SkipElement>(step)) continue;
        bool invalid = false;
        with_owner_drawing(*owner, [&](Drawing& d) {
            // State carries over through the drawing: for a solid fill, a path and an end fill,
            // the first sets the current fill, process_commands picks it up for the path, and the
            // last clears it. Order in the list therefore matters. The missing rule selects the
            // default one.
            if (auto* f = std::get_if<SetFill>(&step)) d.new_fill(place_paint(d, f->paint), std::nullopt);
            else if (auto* l = std::get_if<SetLine>(&step))
                d.set_line_style(l->stroke ? std::optional<LineStyle>(place_stroke(d, *l->stroke)) : std::nullopt);
            else if (auto* path = std::get_if<RunPath>(&step))
                invalid = !process_commands(d, path->commands, path->data, path->rule);
            else if (auto* t = std::get_if<RunTriangles>(&step))
                invalid = !draw_triangles_internal(d, t->vertices, indices_view(t->indices), t->culling);
        });
        // Stops at the first bad path or triangle list; the elements after it aren't converted.
        if (invalid) return avm2::fail(data_invalid_parameter());
    }
    return Value::undefined();
}

Result<Value> read_graphics_data(Context& cx, Value, Args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_method(kGraphicsDataClass, "readGraphicsData"));
    auto element = PENNON_TRY(avm2::load_class(cx, cx.machine->builtin_unit, class_index::flash_display_IGraphicsData));
    // Applies Vector to the element class to get the typed vector's class, and the storage below
    // is given the same element class so that the two agree. The vector returned has no elements.
    auto cls = PENNON_TRY(avm2::vector_application(
        *cx.machine, avm2::ClassObject{cx.system_classes.get(avm2::SystemClass::Vector)}, element));
    avm2::VectorStorage storage;
    storage.value_type = element;
    return Value::object(avm2::vector_from_storage(cx, cls, std::move(storage)));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// The functions have internal linkage, so these pointers are how code outside reaches them.
const NativeMethod flash_display_Graphics::drawPath = &draw_path;
const NativeMethod flash_display_Graphics::drawTriangles = &draw_triangles;
const NativeMethod flash_display_Graphics::drawGraphicsData = &draw_graphics_data;
const NativeMethod flash_display_Graphics::graphicsData = &read_graphics_data;
}  // namespace pennon_core::avm2::natives

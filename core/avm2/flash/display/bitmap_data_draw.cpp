// flash.display.BitmapData: draw and drawWithQuality, applyFilter, and the
// operations from a source bitmap into the receiver (copyPixels,
// copyChannel, merge, paletteMap, threshold, pixelDissolve, compare). Every
// argument is read before core/bitmap borrows a store.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/display/logic/stage_rules.hpp"
#include "core/avm2/flash/display/picture_access.hpp"
#include "core/avm2/flash/filters/filter_conversion.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"
#include "core/bitmap/analysis_ops.hpp"
#include "core/bitmap/bitmap_tracking.hpp"
#include "core/bitmap/copy_ops.hpp"
#include "core/bitmap/filter_ops.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/bitmap_draw.hpp"
#include "core/scripting/stub.hpp"
#include "swf/value_types.hpp"

namespace pennon_avm2_flash {

namespace pb = pennon_bitmap;
using avm2::ErrorClass;

namespace {

// Gate for every native below: the kind test is what makes the payload cast in bdd_store valid, so
// a caller must get its object here first. A primitive or an object of another kind gives nullopt,
// which the natives turn into a quiet result instead of an error.
std::optional<avm2::Object> bdd_receiver(Value self) {
    if (!self.is_object() || self.as_object().kind != avm2::ObjectKind::BitmapDataObject) return std::nullopt;
    return self.as_object();
}
// Reinterprets the payload by type without checking the kind, so pass only an object that has
// passed bdd_receiver. The reference points into the object's own record; most callers copy it
// into a local.
const pb::BitmapData& bdd_store(avm2::Object o) { return avm2::payload_of<BitmapDataRecord>(o).data; }

// A Matrix's six fields.
Result<pennon_render::Matrix> bdd_matrix(Context& cx, avm2::Object m) {
    // The fields are found by slot position, not by name, so the script class must keep these six
    // as its first slots in the order matrix_from_script takes them. The first slot that fails to
    // convert ends the call with its error.
    double f[6];
    for (std::size_t i = 0; i < 6; ++i) {
        auto n = PENNON_TRY(slot_number(cx, m, i));
        f[i] = n;
    }
    return api::matrix_from_script(f[0], f[1], f[2], f[3], f[4], f[5]);
}

// Same positional reading as bdd_matrix, over eight slots. The order of the slots must match the
// member order of ScriptColorTransform, because the values are placed by aggregate initialisation.
Result<swf::ColorTransform> bdd_color_transform(Context& cx, avm2::Object c) {
    double f[8];
    for (std::size_t i = 0; i < 8; ++i) {
        auto n = PENNON_TRY(slot_number(cx, c, i));
        f[i] = n;
    }
    return api::color_transform_from_script(api::ScriptColorTransform{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
}

// A rectangle in twips on whole pixels, as display objects take them.
api::Rect bdd_twips_rect(avm2::Object r) { return api::rect_from_script(object_to_pixel_rect(r)); }

// The whole of a bitmap in twips.
api::Rect bdd_whole_twips(const pb::BitmapData& b) {
    // The cap keeps the multiplication inside a signed 32-bit integer: at 20 twips to the pixel,
    // 107374182 * 20 = 2147483640, just under 2^31 - 1. One pixel more would overflow. A 100 x 50
    // bitmap gives x from 0 to 2000 and y from 0 to 1000.
    return api::Rect{swf::Twips{0},
                     swf::Twips{static_cast<std::int32_t>(std::min<std::uint32_t>(b->width(), 107374182) *
                                                          swf::Twips::kTwipsPerPixel)},
                     swf::Twips{0},
                     swf::Twips{static_cast<std::int32_t>(std::min<std::uint32_t>(b->height(), 107374182) *
                                                          swf::Twips::kTwipsPerPixel)}};
}

// A twips rectangle as whole pixels: the start floored, the size rounded up,
// each saturated to the signed 32-bit range (applyFilter also raises them to
// at least 0).
pb::IntRect bdd_pixels_of_twips(const api::Rect& r, bool at_least_zero) {
    // The clamp must come before the cast, since converting a double outside the int32 range is
    // undefined behaviour in C++.
    auto sat = [&](double v) -> std::int32_t {
        if (at_least_zero) v = std::max(v, 0.0);
        return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
    };
    // The edges go to double first, so x1 - x0 cannot overflow when they lie at opposite ends of
    // the integer range.
    const double x0 = r.x_min.get(), y0 = r.y_min.get(), x1 = r.x_max.get(), y1 = r.y_max.get();
    pb::IntRect out;
    // With twips from -30 to 20, the start is floor(-1.5) = -2 and the width is ceil(50 / 20) = 3.
    // With at_least_zero the start becomes 0 but the width stays 3, because the size is computed
    // from the unraised edges.
    out.x = sat(std::floor(x0 / swf::Twips::kTwipsPerPixel));
    out.y = sat(std::floor(y0 / swf::Twips::kTwipsPerPixel));
    out.width = sat(std::ceil((x1 - x0) / swf::Twips::kTwipsPerPixel));
    out.height = sat(std::ceil((y1 - y0) / swf::Twips::kTwipsPerPixel));
    return out;
}

// Shared body of draw and drawWithQuality. Arguments 1 to 5 are converted into options first, then
// the source is resolved, then the target is checked, so when several things are wrong the error
// raised is the earliest in that order.
Result<Value> bdd_draw_with(Context& cx, Value self, Args args, bool with_quality) {
    const auto o = bdd_receiver(self);
    if (!o) return Value::undefined();
    const ParametersExt p(args);
    auto& ctx = update_context(cx);
    pennon_render_display::DrawOptions options;
    // An absent matrix leaves the default that DrawOptions starts with; the colour transform and
    // the clip below work the same way.
    if (auto m = p.try_get_object(1)) {
        auto matrix = PENNON_TRY(bdd_matrix(cx, *m));
        options.transform.matrix = matrix;
    }
    if (auto c = p.try_get_object(2)) {
        auto ct = PENNON_TRY(bdd_color_transform(cx, *c));
        options.transform.color_transform = ct;
    }
    if (auto mode = p.try_get_string(3)) {
        const auto code = api::blend_mode_from_name(std::string_view(utf8(*mode)));
        // "shader" is a display object's mode only.
        if (!code || *code == 14) {
            PENNON_ERROR("pennon_core::avm2", "Unknown blend mode {}", utf8(*mode));
            return avm2::fail(bitmap_error(ErrorClass::ArgumentError, 2008, {"blendMode"}));
        }
        // Shifts every code but 0 up by one to get the number DrawOptions takes: 0 stays 0, 1
        // becomes 2, 13 becomes 14. Codes from blend_mode_from_name must not be stored here
        // unshifted.
        options.blend_mode = *code == 0 ? 0 : static_cast<std::uint8_t>(*code + 1);
    }
    if (auto clip = p.try_get_object(4)) options.clip = bdd_twips_rect(*clip);
    options.smoothing = p.get_bool(5);
    // Although it is argument 0, the source is judged after the options: a null source together
    // with an unknown blend mode reports error 2008, not 2007.
    const Value source_value = p.get_value(0);
    if (source_value.is_nullish()) return avm2::fail(bitmap_null_argument("source"));
    // The receiver's own store is only an initial value for the variant. Each branch below either
    // replaces it or leaves the function, so it is not what gets drawn unless the script passes
    // the receiver itself.
    pennon_render_display::DrawSource source{pb::BitmapData(bdd_store(*o))};
    if (auto bd = bitmap_data_of(source_value)) {
        source = *bd;
    } else if (auto d = display_object_of(source_value)) {
        // Only display objects go through the access check; a BitmapData source is taken as it is.
        // The check runs before the target's disposed test, so a refused picture is reported
        // first.
        PENNON_TRY_VOID(check_picture_access(cx, *d, with_quality ? "BitmapData.drawWithQuality" : "BitmapData.draw"));
        source = *d;
    } else {
        return avm2::fail(avm2::Error::host(
            fmt::format("BitmapData.{}: unexpected source {}", with_quality ? "drawWithQuality" : "draw",
                        avm2::object_kind_name(source_value.is_object() ? source_value.as_object().kind
                                                                        : avm2::ObjectKind::ScriptObject))));
    }
    const pb::BitmapData target = bdd_store(*o);
    // Error 2015 is raised at this point for draw alone; drawWithQuality goes on to read its
    // quality argument and hands the target to the draw call.
    if (!with_quality && target->disposed()) return avm2::fail(invalid_bitmap_data());
    // The stage's quality is the default for both natives. Only drawWithQuality looks at argument
    // 6, and a name that quality_from_name does not know fails with error 2004.
    options.quality = ctx.root.stage_settings.quality;
    if (with_quality) {
        if (auto q = p.try_get_string(6)) {
            const auto quality = api::quality_from_name(q->as_wstr());
            if (!quality) return avm2::fail(bitmap_error(ErrorClass::ArgumentError, 2004));
            options.quality = *quality;
        }
    }
    options.swf_version = ctx.root.root_movie->version();
    // The options hold a bare pointer to this local, so it must stay alive until the draw call
    // below has returned; do not move it into an inner scope.
    pennon_library::Library library(ctx);
    options.library = &library;
    // Draws made by scripts are not listed for the renderer's upkeep.
    pb::BitmapTracking unkept;
    auto drawn = pennon_render_display::draw(ctx.renderer, unkept, target, source, options);
    if (!drawn) return avm2::fail(avm2::Error::host(pennon_render_display::draw_error_text(drawn.error())));
    return Value::undefined();
}

Result<Value> bdd_draw(Context& cx, Value self, Args args) { return bdd_draw_with(cx, self, args, false); }
Result<Value> bdd_draw_with_quality(Context& cx, Value self, Args args) { return bdd_draw_with(cx, self, args, true); }

// A filter object of the ten classes as the render filter it draws.
Result<pennon_render::Filter> bdd_filter_of(Context& cx, avm2::Object o) {
    return FilterAvm2Ext::from_avm2_object(cx, o);
}

// Reads source, rectangle, filter and only then the point, although the point is argument 2 and
// the filter argument 3. A call with both of them null therefore reports the filter.
Result<Value> bdd_apply_filter(Context& cx, Value self, Args args) {
    const auto o = bdd_receiver(self);
    if (!o) return Value::undefined();
    const ParametersExt p(args);
    const auto source = bitmap_data_of(p.get_value(0));
    if (!source) return avm2::fail(bitmap_null_argument("sourceBitmapData"));
    auto rect_obj = PENNON_TRY(p.get_object(1, "sourceRect"));
    api::Rect rect = bdd_twips_rect(rect_obj);
    auto filter_obj = PENNON_TRY(p.get_object(3, "filter"));
    auto filter = PENNON_TRY(bdd_filter_of(cx, filter_obj));
    if (std::holds_alternative<pennon_render::ShaderFilter>(filter.value)) {
        // A kernel filters the whole source, whatever the rectangle says.
        const api::Rect whole = bdd_whole_twips(*source);
        // The stub is recorded only when the script asked for something other than the whole
        // bitmap. Both rectangles are in twips here, so they compare directly.
        if (!(rect == whole))
            update_context(cx).stubs.encounter(pennon_core::Stub::avm2_method(
                "flash.display.BitmapData", "applyFilter", "ShaderFilter with non-standard sourceRect"));
        rect = whole;
    }
    auto point_obj = PENNON_TRY(p.get_object(2, "destPoint"));
    auto point = PENNON_TRY(get_point_x_y(cx, point_obj));
    // Passing true raises a negative start to 0 without shrinking the size: a rectangle from -40
    // to 60 twips becomes x 0, width 5.
    pb::IntRect src = bdd_pixels_of_twips(rect, true);
    pb::apply_filter(bitmap_renderer(cx), bdd_store(*o), *source, src, point.first, point.second, filter);
    return Value::undefined();
}

// The source, rectangle and point every two-bitmap member starts with, read
// in argument order: a null argument or a throwing getter fails the call
// before any later argument is read. copyPixels, merge and pixelDissolve read
// the rectangle's fields before the point (`with_rect`); copyChannel and
// threshold read them only after their later arguments, from `rect_object`.
struct SourceArgs {
    avm2::Object source_object;
    avm2::Object rect_object;
    // Stays all zero when bdd_source_args is called without `with_rect`; such callers must use the
    // rectangle they read from rect_object themselves.
    pb::IntRect rect{};
    std::pair<std::int32_t, std::int32_t> point;
};

// The order of these reads is visible to scripts, since converting a field may run script code and
// may throw. The source is only required to be an object here; whether it is a BitmapData is left
// to the caller, after the remaining arguments.
Result<SourceArgs> bdd_source_args(Context& cx, const ParametersExt& p, bool with_rect) {
    SourceArgs out;
    out.source_object = PENNON_TRY(p.get_object(0, "sourceBitmapData"));
    out.rect_object = PENNON_TRY(p.get_object(1, "sourceRect"));
    if (with_rect) out.rect = PENNON_TRY(get_rectangle_x_y_width_height(cx, out.rect_object));
    const avm2::Object point_obj = PENNON_TRY(p.get_object(2, "destPoint"));
    out.point = PENNON_TRY(get_point_x_y(cx, point_obj));
    return out;
}

Result<Value> bdd_copy_pixels(Context& cx, Value self, Args args) {
    const auto o = bdd_receiver(self);
    if (!o) return Value::undefined();
    const pb::BitmapData target = bdd_store(*o);
    // The receiver is tested before any argument is read, so a disposed target gives error 2015
    // even when the source is null.
    if (target->disposed()) return avm2::fail(invalid_bitmap_data());
    const ParametersExt p(args);
    const SourceArgs area = PENNON_TRY(bdd_source_args(cx, p, true));
    const auto source = bitmap_data_of(Value::object(area.source_object));
    // An object that is not a BitmapData ends the call quietly, whereas a disposed BitmapData on
    // the next line raises error 2015.
    if (!source) return Value::undefined();
    if ((*source)->disposed()) return avm2::fail(invalid_bitmap_data());
    const bool merge_alpha = p.get_bool(5);
    // An alpha argument that is not a BitmapData is ignored and the plain copy runs. The alpha
    // point is read only when there is an alpha bitmap, and it defaults to (0, 0).
    if (const auto alpha = bitmap_data_of(p.get_value(3))) {
        std::pair<std::int32_t, std::int32_t> alpha_point{0, 0};
        if (auto ap = p.try_get_object(4)) {
            auto read = PENNON_TRY(get_point_x_y(cx, *ap));
            alpha_point = read;
        }
        pb::copy_pixels_with_alpha_source(bitmap_renderer(cx), target, *source, area.rect, area.point.first,
                                          area.point.second, *alpha, alpha_point.first, alpha_point.second,
                                          merge_alpha);
    } else {
        pb::copy_pixels(bitmap_renderer(cx), target, *source, area.rect, area.point.first, area.point.second,
                        merge_alpha);
    }
    return Value::undefined();
}

Result<Value> bdd_copy_channel(Context& cx, Value self, Args args) {
    const auto o = bdd_receiver(self);
    if (!o) return Value::undefined();
    const pb::BitmapData target = bdd_store(*o);
    if (target->disposed()) return avm2::fail(invalid_bitmap_data());
    const ParametersExt p(args);
    const SourceArgs area = PENNON_TRY(bdd_source_args(cx, p, false));
    const std::uint32_t source_channel = p.get_u32(3), dest_channel = p.get_u32(4);
    const auto source = bitmap_data_of(Value::object(area.source_object));
    if (!source) return Value::undefined();
    // Delayed until the channels are read and the source is known to be a BitmapData. With another
    // kind of source the rectangle's fields are never touched, so a conversion error in them does
    // not surface.
    auto rect = PENNON_TRY(get_rectangle_x_y_width_height(cx, area.rect_object));
    pb::copy_channel(bitmap_renderer(cx), target, *source, rect, area.point.first, area.point.second, source_channel,
                     dest_channel);
    return Value::undefined();
}

Result<Value> bdd_merge(Context& cx, Value self, Args args) {
    const auto o = bdd_receiver(self);
    // Unlike copyPixels, merge treats a disposed bitmap as a quiet no-op. For a disposed receiver
    // no argument is read at all; a disposed source is noticed only after all of them have been.
    if (!o || bdd_store(*o)->disposed()) return Value::undefined();
    const pb::BitmapData target = bdd_store(*o);
    const ParametersExt p(args);
    const SourceArgs area = PENNON_TRY(bdd_source_args(cx, p, true));
    // The multipliers come in the order red, green, blue, alpha and are passed on as signed
    // integers with no range check here.
    const std::int32_t r = p.get_i32(3), g = p.get_i32(4), b = p.get_i32(5), a = p.get_i32(6);
    const auto source = bitmap_data_of(Value::object(area.source_object));
    if (!source || (*source)->disposed()) return Value::undefined();
    pb::merge(bitmap_renderer(cx), target, *source, area.rect, area.point.first, area.point.second, r, g, b, a);
    return Value::undefined();
}

// Element i of a palette array: its indexed element, else the property named
// by the digits; ToUint32 of what is found (undefined gives 0).
Result<pb::PaletteTable> bdd_palette_table(Context& cx, std::optional<avm2::Object> array, unsigned shift) {
    pb::PaletteTable table{};
    if (!array) {
        // Without an array the table is the identity for its channel, with each value already in
        // its place in the 32-bit colour: for red, shift 16, entry 5 is 0x00050000. For alpha,
        // entry 255 is 0xFF000000, which fits because i is unsigned.
        for (std::uint32_t i = 0; i < 256; ++i) table[i] = i << shift;
        return table;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::optional<Value> element;
        // Only real arrays have the direct path. A hole in an array, or any other kind of object,
        // falls through to a property lookup by name, such as "7" for entry 7, which may run
        // script code and fail the whole call.
        if (array->kind == avm2::ObjectKind::ArrayObject) element = avm2::array_get_index_property(*array, i);
        if (!element) {
            const avm2::Namespace ns = avm2::Namespace::make_public(
                cx.mc(), cx.strings.intern_wstr(pennon_wstr::WStr()), avm2::ApiVersion::AllVersions);
            const auto atom = cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(std::to_string(i)));
            auto read = PENNON_TRY(
                avm2::get_property_value(*cx.machine, Value::object(*array), avm2::Multiname::plain(ns, atom)));
            element = read;
        }
        const Value* v = &*element;
        if (v->kind() == Value::Kind::Integer) {
            // Entries from a script array are used as full 32-bit values; `shift` is not applied
            // to them. A negative integer wraps, so -1 becomes 0xFFFFFFFF.
            table[i] = static_cast<std::uint32_t>(v->as_integer());
        } else {
            auto n = PENNON_TRY(avm2::to_number_full(*cx.machine, *v));
            // ToUint32 works modulo 2^32: 4294967297.0 gives 1, and NaN gives 0.
            table[i] = avm2::number_to_u32(n);
        }
    }
    return table;
}

// Takes its rectangle by way of twips, as applyFilter does, not through
// get_rectangle_x_y_width_height as copyPixels does. The rectangle and point are read before the
// four tables.
Result<Value> bdd_palette_map(Context& cx, Value self, Args args) {
    const auto o = bdd_receiver(self);
    if (!o) return Value::undefined();
    const pb::BitmapData target = bdd_store(*o);
    if (target->disposed()) return avm2::fail(invalid_bitmap_data());
    const ParametersExt p(args);
    const auto source = bitmap_data_of(p.get_value(0));
    if (!source) return avm2::fail(bitmap_null_argument("sourceBitmapData"));
    auto rect_obj = PENNON_TRY(p.get_object(1, "sourceRect"));
    const api::Rect rect = bdd_twips_rect(rect_obj);
    auto point_obj = PENNON_TRY(p.get_object(2, "destPoint"));
    auto point = PENNON_TRY(get_point_x_y(cx, point_obj));
    // The shifts place the channels as ARGB: alpha in bits 24 to 31, red 16 to 23, green 8 to 15,
    // blue 0 to 7. The tables are read in argument order, red first and alpha last, so a
    // conversion error in the red array hides one in the others.
    auto red = PENNON_TRY(bdd_palette_table(cx, p.try_get_object(3), 16));
    auto green = PENNON_TRY(bdd_palette_table(cx, p.try_get_object(4), 8));
    auto blue = PENNON_TRY(bdd_palette_table(cx, p.try_get_object(5), 0));
    auto alpha = PENNON_TRY(bdd_palette_table(cx, p.try_get_object(6), 24));
    // Passing false keeps a negative start negative, unlike applyFilter: -40 twips stays -2
    // pixels.
    pb::palette_map(bitmap_renderer(cx), target, *source, bdd_pixels_of_twips(rect, false), point.first, point.second,
                    red, green, blue, alpha);
    return Value::undefined();
}

Result<Value> bdd_threshold(Context& cx, Value self, Args args) {
    const auto o = bdd_receiver(self);
    // A disposed receiver gives undefined, not a number and not an error, and its arguments are
    // left unread. A disposed source does raise error 2015 further down.
    if (!o || bdd_store(*o)->disposed()) return Value::undefined();
    const pb::BitmapData target = bdd_store(*o);
    const ParametersExt p(args);
    const SourceArgs area = PENNON_TRY(bdd_source_args(cx, p, false));
    auto operation = PENNON_TRY(p.get_non_null_string(3, "operationStr"));
    const std::uint32_t value = p.get_u32(4), color = p.get_u32(5), mask = p.get_u32(6);
    const bool copy_source = p.get_bool(7);
    const std::string op_text = utf8(operation);
    // Widens the UTF-8 text one byte at a time, which yields the same text in UTF-16 only for
    // ASCII. A character outside ASCII turns into several unrelated units.
    const auto op = pb::threshold_operation_from(std::u16string(op_text.begin(), op_text.end()));
    // The operation is settled before the rectangle's fields are read and before the source's type
    // is tested, so an unknown one fails with error 2005 even if the source is not a BitmapData.
    if (!op) return avm2::fail(bitmap_error(ErrorClass::ArgumentError, 2005, {"0", "Operation"}));
    auto rect = PENNON_TRY(get_rectangle_x_y_width_height(cx, area.rect_object));
    const auto source = bitmap_data_of(Value::object(area.source_object));
    if (!source) return Value::undefined();
    if ((*source)->disposed()) return avm2::fail(invalid_bitmap_data());
    return uint_value(pb::threshold(bitmap_renderer(cx), target, *source, rect, area.point.first, area.point.second,
                                    *op, value, color, mask, copy_source));
}

Result<Value> bdd_pixel_dissolve(Context& cx, Value self, Args args) {
    const auto o = bdd_receiver(self);
    if (!o) return Value::undefined();
    const pb::BitmapData target = bdd_store(*o);
    if (target->disposed()) return avm2::fail(invalid_bitmap_data());
    const ParametersExt p(args);
    const SourceArgs area = PENNON_TRY(bdd_source_args(cx, p, true));
    const std::int32_t seed = p.get_i32(3), pixels = p.get_i32(4);
    // Tested after the source, rectangle and point have been read but before the source's type, so
    // a negative count is a RangeError for any source object. Zero passes and goes on to
    // pixel_dissolve.
    if (pixels < 0)
        return avm2::fail(bitmap_error(ErrorClass::RangeError, 2027, {"numPixels", std::to_string(pixels)}));
    const std::uint32_t fill = p.get_u32(5);
    const auto source = bitmap_data_of(Value::object(area.source_object));
    if (!source) return Value::undefined();
    if ((*source)->disposed()) return avm2::fail(invalid_bitmap_data());
    return Value::integer(pb::pixel_dissolve(bitmap_renderer(cx), target, *source, area.rect, area.point.first,
                                             area.point.second, seed, pixels, fill));
}

// The result is either a status number or a new BitmapData: 0 for equal, -1 when the receiver is
// not a BitmapData, -2 when the other object is not one, -3 for different widths and -4 for
// different heights.
Result<Value> bdd_compare(Context& cx, Value self, Args args) {
    const auto o = bdd_receiver(self);
    if (!o) return Value::integer(-1);
    const pb::BitmapData me = bdd_store(*o);
    if (me->disposed()) return avm2::fail(invalid_bitmap_data());
    const ParametersExt p(args);
    auto other_obj = PENNON_TRY(p.get_object(0, "otherBitmapData"));
    const auto other = bitmap_data_of(Value::object(other_obj));
    if (!other) return Value::integer(-2);
    if ((*other)->disposed()) return avm2::fail(invalid_bitmap_data());
    // Width is tested first, so 10 x 10 against 20 x 20 gives -3, never -4. Past these two tests,
    // pb::compare receives bitmaps of equal size.
    if (me->width() != (*other)->width()) return Value::integer(-3);
    if (me->height() != (*other)->height()) return Value::integer(-4);
    auto result = pb::compare(bitmap_renderer(cx), me, *other);
    switch (result.kind) {
        case pb::CompareResult::Kind::Equal: return Value::integer(0);
        case pb::CompareResult::Kind::Refused: return avm2::fail(invalid_bitmap_data());
        // Different is the one kind that leaves the switch, and the line after it dereferences
        // `difference` unchecked. A kind added later needs its own return here unless it also
        // fills that field.
        case pb::CompareResult::Kind::Different: break;
    }
    return bitmap_data_object(cx, std::move(*result.difference));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// The functions above have internal linkage, so these definitions are how other translation units
// reach them. They must stay in this source file, where those names are visible.
const NativeMethod flash_display_BitmapData::draw = &bdd_draw;
const NativeMethod flash_display_BitmapData::drawWithQuality = &bdd_draw_with_quality;
const NativeMethod flash_display_BitmapData::applyFilter = &bdd_apply_filter;
const NativeMethod flash_display_BitmapData::copyPixels = &bdd_copy_pixels;
const NativeMethod flash_display_BitmapData::copyChannel = &bdd_copy_channel;
const NativeMethod flash_display_BitmapData::merge = &bdd_merge;
const NativeMethod flash_display_BitmapData::paletteMap = &bdd_palette_map;
const NativeMethod flash_display_BitmapData::threshold = &bdd_threshold;
const NativeMethod flash_display_BitmapData::pixelDissolve = &bdd_pixel_dissolve;
const NativeMethod flash_display_BitmapData::compare = &bdd_compare;
}  // namespace pennon_core::avm2::natives

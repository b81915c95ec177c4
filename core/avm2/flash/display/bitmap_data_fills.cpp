// flash.display.BitmapData: fillRect, floodFill, colorTransform, scroll,
// noise, perlinNoise, getColorBoundsRect and hitTest.
#include <algorithm>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/bitmap/analysis_ops.hpp"
#include "core/bitmap/noise.hpp"
#include "core/display/bitmap_object.hpp"
#include "core/display/kinds.hpp"

namespace pennon_avm2_flash {

namespace pb = pennon_bitmap;
using avm2::ErrorClass;

namespace {

// Octaves past this many never run: the frequency ratio is infinite there.
constexpr std::uint32_t kBdfOctavesThatRun = 1024;

// Empty when the receiver is no BitmapData. The callers turn that into undefined, or into false in
// hitTest, rather than an error.
std::optional<avm2::Object> bdf_receiver(Value self) {
    if (!self.is_object() || self.as_object().kind != avm2::ObjectKind::BitmapDataObject) return std::nullopt;
    return self.as_object();
}
// Pass only an object that came from bdf_receiver, which has checked its kind. The reference
// points into the object's own record.
const pb::BitmapData& bdf_store(avm2::Object o) { return avm2::payload_of<BitmapDataRecord>(o).data; }

// Adds with wraparound: 2147483647 + 1 gives -2147483648. Going through unsigned is needed because
// signed overflow is undefined in C++, and scripts can pass any coordinates.
std::int32_t bdf_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
// The same for subtraction: -2147483648 - 1 gives 2147483647.
std::int32_t bdf_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The rect argument is fetched before the receiver is looked at, so an error in it wins over the
// one for a disposed bitmap. The rectangle's own fields are read only after that check.
Result<Value> bdf_fill_rect(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto rect_obj = PENNON_TRY(p.get_object(0, "rect"));
    const std::uint32_t color = p.get_u32(1);
    const auto o = bdf_receiver(self);
    if (!o) return Value::undefined();
    const pb::BitmapData bd = bdf_store(*o);
    if (bd->disposed()) return avm2::fail(invalid_bitmap_data());
    auto rect = PENNON_TRY(get_rectangle_x_y_width_height(cx, rect_obj));
    pb::fill_rect(bitmap_renderer(cx), bd, rect, color);
    return Value::undefined();
}

// A disposed bitmap is ignored silently here, unlike in fillRect, scroll and noise, which raise an
// error.
Result<Value> bdf_flood_fill(Context& cx, Value self, Args args) {
    const auto o = bdf_receiver(self);
    if (!o || bdf_store(*o)->disposed()) return Value::undefined();
    const ParametersExt p(args);
    // The coordinates are read as signed and passed on as unsigned, so -1 reaches flood_fill as
    // 4294967295.
    pb::flood_fill(bitmap_renderer(cx), bdf_store(*o), static_cast<std::uint32_t>(p.get_i32(0)),
                   static_cast<std::uint32_t>(p.get_i32(1)), p.get_u32(2));
    return Value::undefined();
}

Result<Value> bdf_color_transform(Context& cx, Value self, Args args) {
    const auto o = bdf_receiver(self);
    if (!o || bdf_store(*o)->disposed()) return Value::undefined();
    const ParametersExt p(args);
    auto rect_obj = PENNON_TRY(p.get_object(0, "rect"));
    auto rect = PENNON_TRY(get_rectangle_x_y_width_height(cx, rect_obj));
    auto ct_obj = PENNON_TRY(p.get_object(1, "colorTransform"));
    double f[8];
    // All eight numbers are read before any pixel changes, so a conversion that fails leaves the
    // bitmap as it was.
    for (std::size_t i = 0; i < 8; ++i) {
        auto n = PENNON_TRY(slot_number(cx, ct_obj, i));
        f[i] = n;
    }
    const swf::ColorTransform ct =
        api::color_transform_from_script(api::ScriptColorTransform{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
    // A negative size is not turned around: the area is empty.
    const std::int32_t x_min = std::max(rect.x, 0), y_min = std::max(rect.y, 0);
    // The far edge is taken from the unclamped origin, so the part left of or above the bitmap is
    // cut off: x = -10 with width 30 covers 0 to 20, not 0 to 30. The right and bottom edges are
    // not limited to the bitmap's size here.
    const std::int32_t x_max = bdf_add(rect.x, rect.width), y_max = bdf_add(rect.y, rect.height);
    // x = 10 with width -5 gives x_max 5 and nothing is done; the same holds when the sum wraps to
    // a negative number. Past this test all four edges are zero or more, so the casts to unsigned
    // below keep their values.
    if (x_max <= x_min || y_max <= y_min) return Value::undefined();
    const pb::ChannelTransform channels{ct.r_multiply.get(),
                                        ct.g_multiply.get(),
                                        ct.b_multiply.get(),
                                        ct.a_multiply.get(),
                                        ct.r_add,
                                        ct.g_add,
                                        ct.b_add,
                                        ct.a_add};
    pb::color_transform(bitmap_renderer(cx), bdf_store(*o), static_cast<std::uint32_t>(x_min),
                        static_cast<std::uint32_t>(y_min), static_cast<std::uint32_t>(x_max),
                        static_cast<std::uint32_t>(y_max), channels);
    return Value::undefined();
}

Result<Value> bdf_scroll(Context& cx, Value self, Args args) {
    const auto o = bdf_receiver(self);
    if (!o) return Value::undefined();
    if (bdf_store(*o)->disposed()) return avm2::fail(invalid_bitmap_data());
    const ParametersExt p(args);
    pb::scroll(bitmap_renderer(cx), bdf_store(*o), p.get_i32(0), p.get_i32(1));
    return Value::undefined();
}

Result<Value> bdf_noise(Context&, Value self, Args args) {
    const ParametersExt p(args);
    // Both bounds keep only their low eight bits and are not clamped: 256 becomes 0 and 300
    // becomes 44.
    const auto low = static_cast<std::uint8_t>(p.get_u32(1));
    auto high = static_cast<std::uint8_t>(p.get_u32(2));
    // Keeps the range from being reversed. The test follows the truncation, so low 200 with high
    // 300 has become 200 and 44 and ends as 200 and 200.
    if (high < low) high = low;
    // Only the four channel bits count: 23 is taken as 7.
    const auto channels = static_cast<std::uint8_t>(p.get_u32(3) & 15);
    const bool gray = p.get_bool(4);
    const auto o = bdf_receiver(self);
    if (!o) return Value::undefined();
    if (bdf_store(*o)->disposed()) return avm2::fail(invalid_bitmap_data());
    pb::noise(bdf_store(*o), p.get_i32(0), low, high, channels, gray);
    return Value::undefined();
}

// The offsets of the octaves that run; an element that is no Point counts
// as (0, 0).
Result<std::vector<pb::NoiseOffset>> bdf_offsets(Context& cx, std::optional<avm2::Object> array,
                                                 std::uint32_t octaves) {
    std::vector<pb::NoiseOffset> out;
    // The octave count comes from the script and may be as large as 4294967295, so the cap bounds
    // both the reservation and the loop.
    const std::uint32_t n = std::min(octaves, kBdfOctavesThatRun);
    out.reserve(n);
    // A missing array or an object of another kind is no error; every offset is then (0, 0).
    const bool is_array = array && array->kind == avm2::ObjectKind::ArrayObject;
    for (std::uint32_t i = 0; i < n; ++i) {
        pb::NoiseOffset off{0.0, 0.0};
        if (is_array) {
            const auto element = avm2::array_get_index_property(*array, i);
            // The class is checked before the slots are read, because slots 0 and 1 are known to
            // be x and y only in a Point.
            if (element && element->is_object() &&
                is_instance_of(cx, element->as_object(), avm2::SystemClass::flash_geom_Point)) {
                auto x = PENNON_TRY(slot_number(cx, element->as_object(), 0));
                auto y = PENNON_TRY(slot_number(cx, element->as_object(), 1));
                off = {x, y};
            }
        }
        // Pushed for every index, so that offset i stays with octave i. Three octaves with an
        // array of one Point (5, 6) give (5, 6), (0, 0), (0, 0).
        out.push_back(off);
    }
    return out;
}

Result<Value> bdf_perlin_noise(Context& cx, Value self, Args args) {
    const auto o = bdf_receiver(self);
    if (!o || bdf_store(*o)->disposed()) return Value::undefined();
    const ParametersExt p(args);
    const double base_x = p.get_f64(0), base_y = p.get_f64(1);
    const std::uint32_t octaves = p.get_u32(2);
    const std::int32_t seed = p.get_i32(3);
    const bool stitch = p.get_bool(4), fractal = p.get_bool(5);
    const auto channels = static_cast<std::uint8_t>(p.get_i32(6) & 15);
    const bool gray = p.get_bool(7);
    auto offsets = PENNON_TRY(bdf_offsets(cx, p.try_get_object(8), octaves));
    // The octave count goes on uncapped while the offsets stop at 1024: with 5000 octaves the list
    // is shorter than the count, so it must not be indexed by octave without a bound.
    pb::perlin_noise(bdf_store(*o), base_x, base_y, octaves, seed, stitch, fractal, channels, gray, offsets);
    return Value::undefined();
}

Result<Value> bdf_get_color_bounds_rect(Context& cx, Value self, Args args) {
    const auto o = bdf_receiver(self);
    if (!o || bdf_store(*o)->disposed()) return Value::undefined();
    const ParametersExt p(args);
    const bool find = p.get_bool(2);
    const pb::IntRect r = pb::color_bounds_rect(bitmap_renderer(cx), bdf_store(*o), find, p.get_u32(0), p.get_u32(1));
    // In the order of the Rectangle constructor's parameters: x, y, width, height.
    const Value made[] = {Value::integer(r.x), Value::integer(r.y), Value::integer(r.width), Value::integer(r.height)};
    return construct_system(cx, avm2::SystemClass::flash_geom_Rectangle, made);
}

// The second argument's class picks the test: Point, Rectangle, BitmapData, or a Bitmap whose data
// is used. A disposed receiver simply hits nothing, while a disposed second bitmap is an error.
Result<Value> bdf_hit_test(Context& cx, Value self, Args args) {
    const auto o = bdf_receiver(self);
    if (!o || bdf_store(*o)->disposed()) return Value::boolean(false);
    const pb::BitmapData me = bdf_store(*o);
    const ParametersExt p(args);
    auto first_obj = PENNON_TRY(p.get_object(0, "firstPoint"));
    auto first = PENNON_TRY(get_point_x_y(cx, first_obj));
    // Thresholds are clamped, not truncated as in noise: 256 counts as 255, not as 0.
    const auto t1 = static_cast<std::uint8_t>(std::min<std::uint32_t>(p.get_u32(1), 255));
    const Value second = p.get_value(2);
    const auto wrong_type = [] {
        return avm2::fail(bitmap_error(ErrorClass::ArgumentError, 2005, {"0", "BitmapData"}));
    };
    if (!second.is_object()) return wrong_type();
    const avm2::Object so = second.as_object();
    auto& renderer = bitmap_renderer(cx);
    if (is_instance_of(cx, so, avm2::SystemClass::flash_geom_Point)) {
        auto pt = PENNON_TRY(get_point_x_y(cx, so));
        // Moves the point into the bitmap's own space: with the bitmap at (10, 10), the point (15,
        // 12) is tested at (5, 2).
        const std::int32_t dx = bdf_sub(pt.first, first.first), dy = bdf_sub(pt.second, first.second);
        // A threshold of 0 is raised to 1 for a point; the rectangle test below passes 0 on
        // unchanged.
        return Value::boolean(pb::hit_test_point(renderer, me, std::max<std::uint8_t>(t1, 1), dx, dy));
    }
    if (is_instance_of(cx, so, avm2::SystemClass::flash_geom_Rectangle)) {
        std::int32_t f[4];
        for (std::size_t i = 0; i < 4; ++i) {
            auto n = PENNON_TRY(slot_number(cx, so, i));
            f[i] = avm2::number_to_i32(n);
        }
        // Only the position is shifted by the first point; width and height, slots 2 and 3, go on
        // as given.
        const pb::IntRect area{bdf_sub(f[0], first.first), bdf_sub(f[1], first.second), f[2], f[3]};
        return Value::boolean(pb::hit_test_rectangle(renderer, me, t1, area));
    }
    std::optional<pb::BitmapData> other = bitmap_data_of(second);
    if (!other) {
        const auto d = display_object_of(so);
        if (!d || d->kind() != pennon_display::Kind::Bitmap) return wrong_type();
        other = pennon_display::bitmap_data_of(*d);
    }
    if ((*other)->disposed()) return avm2::fail(invalid_bitmap_data());
    // Read only in this branch, so that tests against a Point or a Rectangle do not depend on the
    // last two arguments.
    auto second_point_obj = PENNON_TRY(p.get_object(3, "secondBitmapDataPoint"));
    auto second_point = PENNON_TRY(get_point_x_y(cx, second_point_obj));
    const auto t2 = static_cast<std::uint8_t>(std::min<std::uint32_t>(p.get_u32(4), 255));
    return Value::boolean(pb::hit_test_bitmapdata(renderer, me, first.first, first.second, t1, *other,
                                                  second_point.first, second_point.second, t2));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_display_BitmapData::fillRect = &bdf_fill_rect;
const NativeMethod flash_display_BitmapData::floodFill = &bdf_flood_fill;
const NativeMethod flash_display_BitmapData::colorTransform = &bdf_color_transform;
const NativeMethod flash_display_BitmapData::scroll = &bdf_scroll;
const NativeMethod flash_display_BitmapData::noise = &bdf_noise;
const NativeMethod flash_display_BitmapData::perlinNoise = &bdf_perlin_noise;
const NativeMethod flash_display_BitmapData::getColorBoundsRect = &bdf_get_color_bounds_rect;
const NativeMethod flash_display_BitmapData::hitTest = &bdf_hit_test;
}  // namespace pennon_core::avm2::natives

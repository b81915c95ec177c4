#pragma once
// flash.display.BitmapData for AVM1: the payload record, the shared argument
// reads of its methods and the methods kept beside their helpers. Every method
// converts all its arguments before it hands the pixels to one of
// pennon_bitmap's operations.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "core/bitmap/pixel_ops.hpp"

namespace pennon_core::avm1::globals {

// What a BitmapData object's payload points to.
struct BitmapDataRecord {
    static constexpr bool gc_leaf = true;
    explicit BitmapDataRecord(pennon_bitmap::BitmapData d) : data(std::move(d)) {}
    pennon_bitmap::BitmapData data;
};

namespace bitmap_data {

// The pixels behind an object's BitmapData payload (disposed or not).
std::optional<pennon_bitmap::BitmapData> bitmap_of(Object o);
// Live: a BitmapData payload that is not disposed.
std::optional<pennon_bitmap::BitmapData> live_bitmap_of(Object o);
// The pixels behind a payload handle (the map bitmap of a displacement filter).
std::optional<pennon_bitmap::BitmapData> bitmap_of_handle(pennon_gc::GcErased handle);
// A new object over `data` with `proto` (none: no prototype).
Object new_object(Activation& activation, std::optional<Value> proto, pennon_bitmap::BitmapData data);

// The renderer of the running update; a null renderer outside a player, so
// that the CPU copies still work.
pennon_render::RenderBackend& renderer_of(Activation& activation);

// x, y, width, height as wrapped ints when the object has all four; the
// coercion of the argument and the getters may fail.
Result<std::optional<pennon_bitmap::IntRect>> try_get_rect(Activation& activation, Value arg);
// x then y as clamped ints; missing reads as 0.
struct IntPoint {
    int32_t x = 0, y = 0;
};
Result<IntPoint> get_point(Activation& activation, Value arg);
Result<IntPoint> point_of(Activation& activation, Object o);
// Truncated toward zero into the i32 range, NaN 0.
int32_t clamped_i32(double n);
// The 8.8 transform of a ColorTransform object; none for anything else.
std::optional<pennon_bitmap::ChannelTransform> channel_transform_of(Object o);

// The methods kept beside their helpers: each answers -1 on a disposed bitmap.
Result<Value> apply_filter(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> copy_pixels(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> threshold(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> pixel_dissolve(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> palette_map(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> merge(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> copy_channel(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> draw(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> perlin_noise(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> color_transform(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> hit_test(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> noise(Activation& activation, Object this_obj, std::span<const Value> args);

}  // namespace bitmap_data
}  // namespace pennon_core::avm1::globals

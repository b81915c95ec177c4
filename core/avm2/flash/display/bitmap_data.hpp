#pragma once
// What the BitmapData natives share: the object's record (one pixel store),
// the rectangle and point readers that read the geometry objects' slots
// without running getters, and the errors they raise.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/bitmap/pixel_ops.hpp"

namespace pennon_avm2_flash {

// The store of a BitmapData object; the allocator gives a disposed 0 x 0
// placeholder that init replaces.
struct BitmapDataRecord {
    pennon_bitmap::BitmapData data;
    void trace(pennon_gc::Tracer&) const {}
};
using BitmapDataObjectData = avm2::PayloadObjectData<BitmapDataRecord>;

avm2::Result<avm2::Object> bitmap_data_allocator(Context& cx, avm2::ClassObject cls);
// The store of a BitmapData object; none for any other value.
std::optional<pennon_bitmap::BitmapData> bitmap_data_of(Value v);
// A new object of class BitmapData itself around the store (no constructor runs).
Value bitmap_data_object(Context& cx, pennon_bitmap::BitmapData data);

// A Rectangle's four fields, rounded to whole pixels (ties to even): x, y and
// the width and height up to the rounded far edges.
Result<pennon_bitmap::IntRect> get_rectangle_x_y_width_height(Context& cx, avm2::Object rect);
// A Point's two fields through ToInt32.
Result<std::pair<std::int32_t, std::int32_t>> get_point_x_y(Context& cx, avm2::Object point);
// The first `n` slots of an object as Numbers (ToNumber for anything else).
Result<double> slot_number(Context& cx, avm2::Object o, std::size_t index);

pennon_render::RenderBackend& bitmap_renderer(Context& cx);
bool is_instance_of(Context& cx, avm2::Object o, avm2::SystemClass cls);

// ArgumentError #2015 "Invalid BitmapData.".
avm2::Error invalid_bitmap_data();
// TypeError #2007 naming the parameter.
avm2::Error bitmap_null_argument(std::string_view name);
avm2::Error bitmap_error(avm2::ErrorClass cls, std::uint32_t code, std::initializer_list<std::string_view> args = {});
// A uint result: an int value below 2^31, else a Number.
Value uint_value(std::uint32_t v);

}  // namespace pennon_avm2_flash

// flash.display.BitmapData: the class, its constructor and loadBitmap, the
// shared argument reads, and the methods on single pixels and whole bitmaps
// (sizes, pixels, fillRect, scroll, floodFill, bounds, clone, dispose,
// compare).
#include "core/avm1/globals/bitmap_data.hpp"

#include <cmath>

#include "base/log.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/object_data.hpp"
#include "core/bitmap/analysis_ops.hpp"
#include "core/display/character.hpp"
#include "core/display/movie_bitmap_source.hpp"
#include "core/library/library.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1::globals::bitmap_data {

namespace {

// Ties script objects to pixel data: an object's native handle points to a BitmapDataRecord, and
// the methods take the data from it, coerce their arguments and leave the pixel work to
// pennon_bitmap. Methods defined here run through on_pixels, which answers -1 when there is no
// live bitmap. The constructor attaches data to an object that already exists, while loadBitmap,
// clone and compare make a fresh one through new_object. An error raised while coercing an
// argument is passed on by PENNON_TRY before any pixel is touched.
constexpr std::string_view kBitmapLog = "pennon_core::avm1::globals::bitmap_data";
using K = NativeObject::Kind;
namespace pb = pennon_bitmap;

// A failure while making the Rectangle is not passed on; the script gets -1, as it does for a
// disposed bitmap.
Value bitmap_rectangle(Activation& a, const pb::IntRect& r) {
    const Value args[] = {Value::number(r.x), Value::number(r.y), Value::number(r.width), Value::number(r.height)};
    auto made = new_geom_object(a, "Rectangle", args);
    if (!made || !made->is_object()) return Value::number(-1);
    return *made;
}

// The own stored "__proto__" of `this`, the prototype of clone and compare results.
std::optional<Value> own_proto(Activation& a, Object o) {
    return o.get_local_stored(pennon_wstr::WStr::from_latin1("__proto__"), a);
}

// The character's compressed image as one holder all its BitmapData share
// while any lives; a slice of the movie becomes a copy of exactly its bytes,
// so the movie's data need not stay for it.
std::shared_ptr<const pennon_display::CompressedBitmap> shared_image(const pennon_display::BitmapCharacter& ch) {
    // The character holds this image only weakly, so the lock succeeds while some bitmap still
    // keeps it; after that the copy is made anew.
    if (auto held = ch.detached.lock()) return held;
    using pennon_common::tag_utils::SwfSlice;
    auto own = [](const SwfSlice& s) {
        // A slice without backing data has nothing to copy and is returned as it is.
        if (!s.entire_data) return s;
        const auto bytes = s.data();
        SwfSlice copy;
        copy.entire_data = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
        copy.swf_version = s.swf_version;
        // The offsets are rebased to the new buffer: bytes 100 to 150 of a movie become a 50-byte
        // vector with start 0 and end 50. Keeping the old offsets would point outside it.
        copy.start = 0;
        copy.end = bytes.size();
        return copy;
    };
    std::shared_ptr<const pennon_display::CompressedBitmap> made;
    if (const auto* j = ch.compressed->jpeg()) {
        auto copy = *j;
        copy.data = own(j->data);
        // The alpha of a JPEG is a slice of its own; left uncopied, it would still hold the whole
        // movie's data.
        if (j->alpha) copy.alpha = own(*j->alpha);
        made = std::make_shared<const pennon_display::CompressedBitmap>(std::move(copy));
    } else if (const auto* l = ch.compressed->lossless()) {
        auto copy = *l;
        copy.data = own(l->data);
        made = std::make_shared<const pennon_display::CompressedBitmap>(std::move(copy));
    } else {
        // Neither JPEG nor lossless: the character's own image is shared without a copy.
        made = ch.compressed;
    }
    ch.detached = made;
    return made;
}

Result<Value> bitmap_data_constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    // A missing height leaves the new object plain, and new gives it (its
    // width then reads -1) rather than undefined.
    if (args.size() < 2) return Value::object(this_obj);
    // A negative size wraps, so -1 becomes 4294967295, and it is this wrapped value that the size
    // check sees.
    const uint32_t width = PENNON_TRY(args[0].coerce_to_u32(a));
    const uint32_t height = PENNON_TRY(args[1].coerce_to_u32(a));
    const bool transparent = args.size() < 3 || args[2].as_bool(a.swf_version());
    // Without a fourth argument the fill is -1, which as an unsigned colour is 0xFFFFFFFF, opaque
    // white.
    const int32_t fill = args.size() >= 4 ? PENNON_TRY(args[3].coerce_to_i32(a)) : -1;
    if (!pb::allows_size(a.swf_version(), width, height)) {
        PENNON_WARN(kBitmapLog, "Invalid BitmapData size: {}x{}", width, height);
        // Unlike a missing height, a refused size returns undefined rather than the object.
        return Value();
    }
    auto data = pb::BitmapData::try_new(width, height, transparent, static_cast<uint32_t>(fill));
    if (!data) return Value();
    // The kind and the record type must be set together: bitmap_of checks only the kind before an
    // unchecked downcast of the handle.
    this_obj.set_native(
        a.gc(), NativeObject::with_handle(K::BitmapData, a.gc().alloc<BitmapDataRecord>(std::move(*data)).erase()));
    return Value::object(this_obj);
}

// Resolves the name in the library of the movie that the target clip, or else the root, belongs
// to. No context, no clip, an unknown name or a character that is not a bitmap all give undefined;
// only a failing string coercion raises an error.
Result<Value> load_bitmap(Activation& a, Object this_obj, std::span<const Value> args) {
    const AvmString name = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    auto* ctx = update_of(a);
    const auto clip = target_or_root(a);
    if (!ctx || !clip) return Value();
    const pennon_library::Library library(*ctx);
    const auto movie_library = library.library_for_movie(clip->base().movie);
    if (!movie_library) return Value();
    const auto found = (*movie_library)->character_by_export_name(pennon_wstr::WString::from_wstr(name.as_wstr()));
    if (!found) return Value();
    const auto* bitmap = std::get_if<pennon_gc::Gc<pennon_display::BitmapCharacter>>(found->second);
    if (!bitmap) return Value();
    pb::BitmapData data = pennon_display::bitmap_data_from_library(shared_image(**bitmap), true);
    // Refused by the memory admission: the size without pixels.
    if (data->pixels().empty() && data->width() != 0 && data->height() != 0) return Value();
    // As a static, this runs with the class function as `this`, so its own "prototype" becomes the
    // new object's prototype.
    const auto proto = this_obj.get_local_stored(pennon_wstr::WStr::from_latin1("prototype"), a);
    return Value::object(new_object(a, proto, std::move(data)));
}

}  // namespace

// The downcast is unchecked: a caller must already know that a non-null handle refers to a
// BitmapDataRecord.
std::optional<pb::BitmapData> bitmap_of_handle(pennon_gc::GcErased handle) {
    if (!handle) return std::nullopt;
    return handle.downcast_unchecked<BitmapDataRecord>()->data;
}

std::optional<pb::BitmapData> bitmap_of(Object o) {
    const NativeObject& n = o.storage().native();
    if (n.kind != K::BitmapData) return std::nullopt;
    return bitmap_of_handle(n.handle);
}

// None both for an object that never got pixels and for one whose bitmap was disposed. Use
// bitmap_of where the two must be told apart.
std::optional<pb::BitmapData> live_bitmap_of(Object o) {
    auto d = bitmap_of(o);
    if (!d || (*d)->disposed()) return std::nullopt;
    return d;
}

Object new_object(Activation& a, std::optional<Value> proto, pb::BitmapData data) {
    return Object::new_impl(
        a.gc(), proto,
        NativeObject::with_handle(K::BitmapData, a.gc().alloc<BitmapDataRecord>(std::move(data)).erase()));
}

// Without an update context a null renderer stands in. It is static because a reference to it is
// returned, and thread_local so each thread has its own.
pennon_render::RenderBackend& renderer_of(Activation& a) {
    if (auto* ctx = update_of(a)) return ctx->renderer;
    static thread_local pennon_render::NullRenderer null_renderer(pennon_render::ViewportSize{});
    return null_renderer;
}

// Truncates toward zero and saturates: 3.9 gives 3, -3.9 gives -3 and 1e10 gives 2147483647. NaN
// is handled first and the clamp comes before the cast, because casting a double outside the int32
// range is undefined behaviour.
int32_t clamped_i32(double n) {
    if (std::isnan(n)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(n), -2147483648.0, 2147483647.0));
}

// An empty optional means that a field is missing, which is not an error; callers choose their own
// answer for it, as fill_rect does with -1. All four fields are looked for before the first is
// read, so an incomplete rectangle has none of its values fetched or coerced.
Result<std::optional<pb::IntRect>> try_get_rect(Activation& a, Value v) {
    using Out = std::optional<pb::IntRect>;
    const Object o = PENNON_TRY(v.coerce_to_object_or_bare(a));
    static constexpr const char* kFields[] = {"x", "y", "width", "height"};
    for (const char* f : kFields)
        if (!o.has_property(a, pennon_wstr::WStr::from_latin1(f))) return Out();
    int32_t out[4];
    for (int i = 0; i < 4; ++i) {
        const Value field = PENNON_TRY(o.get(AvmString::new_ascii_static(a.gc(), kFields[i]), a));
        // This coercion wraps where point_of clamps: 4294967297 is read as 1 here but as
        // 2147483647 in a point.
        out[i] = PENNON_TRY(field.coerce_to_i32(a));
    }
    return Out(pb::IntRect{out[0], out[1], out[2], out[3]});
}

// x is fetched and coerced before y is fetched. Getters and valueOf are script code, so scripts
// can observe this order.
Result<IntPoint> point_of(Activation& a, Object o) {
    const Value x = PENNON_TRY(o.get(AvmString::new_ascii_static(a.gc(), "x"), a));
    const double px = PENNON_TRY(x.coerce_to_f64(a));
    const Value y = PENNON_TRY(o.get(AvmString::new_ascii_static(a.gc(), "y"), a));
    const double py = PENNON_TRY(y.coerce_to_f64(a));
    return IntPoint{clamped_i32(px), clamped_i32(py)};
}

Result<IntPoint> get_point(Activation& a, Value v) {
    const Object o = PENNON_TRY(v.coerce_to_object_or_bare(a));
    return point_of(a, o);
}

// Reads the stored native data, not script properties, so an object of another kind gives none
// even if it has fields of the same names.
std::optional<pb::ChannelTransform> channel_transform_of(Object o) {
    const NativeObject& n = o.storage().native();
    if (n.kind != K::ColorTransform || !n.handle) return std::nullopt;
    const auto& d = *n.handle.downcast_unchecked<ColorTransformData>();
    // Multipliers become fixed point with 256 as one: 1.0 gives 256, 0.5 gives 128, and 200.0
    // would be 51200 but is held at 32767. The cast drops the fraction, and NaN counts as 0.
    auto mult = [](double m) {
        const double v = m * 256.0;
        if (std::isnan(v)) return 0;
        return static_cast<int32_t>(std::clamp(v, -32768.0, 32767.0));
    };
    // Offsets keep their scale and only lose their fraction, so -10.7 becomes -10.
    auto add = [](double v) {
        if (std::isnan(v)) return 0;
        return static_cast<int32_t>(std::clamp(v, -32768.0, 32767.0));
    };
    pb::ChannelTransform t;
    // The array holds the four multipliers first, then the four offsets, each in the order red,
    // green, blue, alpha.
    t.r_mult = mult(d.v[0]);
    t.g_mult = mult(d.v[1]);
    t.b_mult = mult(d.v[2]);
    t.a_mult = mult(d.v[3]);
    t.r_add = add(d.v[4]);
    t.g_add = add(d.v[5]);
    t.b_add = add(d.v[6]);
    t.a_add = add(d.v[7]);
    return t;
}

namespace {

using PixelNative = Result<Value> (*)(Activation&, pennon_render::RenderBackend&, const pb::BitmapData&, Object,
                                      std::span<const Value>);

// A member on a live bitmap; -1 on a disposed one.
template <PixelNative F>
Result<Value> on_pixels(Activation& a, Object this_obj, std::span<const Value> args) {
    // This covers plain objects too: one constructed with a single argument has no bitmap, so its
    // width reads -1. The bodies can therefore use the bitmap without checking it again.
    const auto bd = live_bitmap_of(this_obj);
    if (!bd) return Value::number(-1);
    return F(a, renderer_of(a), *bd, this_obj, args);
}

Result<Value> width(Activation&, pennon_render::RenderBackend&, const pb::BitmapData& b, Object,
                    std::span<const Value>) {
    return Value::number(b->width());
}
Result<Value> height(Activation&, pennon_render::RenderBackend&, const pb::BitmapData& b, Object,
                     std::span<const Value>) {
    return Value::number(b->height());
}
Result<Value> rectangle(Activation& a, pennon_render::RenderBackend&, const pb::BitmapData& b, Object,
                        std::span<const Value>) {
    return bitmap_rectangle(a, pb::IntRect{0, 0, static_cast<int32_t>(b->width()), static_cast<int32_t>(b->height())});
}
Result<Value> transparent(Activation&, pennon_render::RenderBackend&, const pb::BitmapData& b, Object,
                          std::span<const Value>) {
    return Value::boolean(b->transparency());
}

// getPixel and getPixel32: x, y.
template <bool With_alpha>
Result<Value> get_pixel(Activation& a, pennon_render::RenderBackend& r, const pb::BitmapData& b, Object,
                        std::span<const Value> args) {
    if (args.size() < 2) return Value::number(-1);
    const int32_t x = PENNON_TRY(args[0].coerce_to_i32(a));
    const int32_t y = PENNON_TRY(args[1].coerce_to_i32(a));
    // Negative coordinates wrap far outside the bitmap.
    const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
    // The 32-bit form goes through int32, so a colour with a high alpha reads as negative: opaque
    // black, 0xFF000000, gives -16777216. The form without alpha is returned as the number it is.
    if constexpr (!With_alpha) return Value::number(pb::get_pixel(r, b, ux, uy));
    else return Value::number(static_cast<int32_t>(pb::get_pixel32(r, b, ux, uy)));
}

// setPixel and setPixel32: x, y, colour.
template <bool With_alpha>
Result<Value> set_pixel(Activation& a, pennon_render::RenderBackend& r, const pb::BitmapData& b, Object,
                        std::span<const Value> args) {
    if (args.size() < 3) return Value::number(-1);
    const int32_t x = PENNON_TRY(args[0].coerce_to_i32(a));
    const int32_t y = PENNON_TRY(args[1].coerce_to_i32(a));
    const auto color = static_cast<uint32_t>(PENNON_TRY(args[2].coerce_to_i32(a)));
    const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
    // set_pixel takes the colour in pixel byte order, red lowest.
    const uint32_t rgb_bytes = (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
    // For 0x112233 the swapped value is 0x332211. The swap also drops the top byte, so alpha given
    // to setPixel is ignored, while setPixel32 passes the colour on unswapped with its alpha.
    if constexpr (!With_alpha) pb::set_pixel(r, b, ux, uy, rgb_bytes);
    else pb::set_pixel32(r, b, ux, uy, color);
    return Value::number(0);
}

Result<Value> fill_rect(Activation& a, pennon_render::RenderBackend& r, const pb::BitmapData& b, Object,
                        std::span<const Value> args) {
    if (args.size() < 2) return Value::number(-1);
    const auto rect = PENNON_TRY(try_get_rect(a, args[0]));
    // The rectangle is checked before the colour is coerced, so an incomplete one returns -1
    // without running the colour's valueOf.
    if (!rect) return Value::number(-1);
    const uint32_t color = PENNON_TRY(ParametersExt(args).get_u32(a, 1));
    pb::fill_rect(r, b, *rect, color);
    return Value::number(0);
}

Result<Value> scroll(Activation& a, pennon_render::RenderBackend& r, const pb::BitmapData& b, Object,
                     std::span<const Value> args) {
    if (args.size() < 2) return Value::number(-1);
    const int32_t x = PENNON_TRY(args[0].coerce_to_i32(a));
    const int32_t y = PENNON_TRY(args[1].coerce_to_i32(a));
    pb::scroll(r, b, x, y);
    return Value::number(0);
}

Result<Value> flood_fill(Activation& a, pennon_render::RenderBackend& r, const pb::BitmapData& b, Object,
                         std::span<const Value> args) {
    if (args.size() < 3) return Value::number(-1);
    const int32_t x = PENNON_TRY(args[0].coerce_to_i32(a));
    const int32_t y = PENNON_TRY(args[1].coerce_to_i32(a));
    const int32_t color = PENNON_TRY(args[2].coerce_to_i32(a));
    const bool filled =
        pb::flood_fill(r, b, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(color));
    return Value::number(filled ? 1 : 0);
}

Result<Value> get_color_bounds_rect(Activation& a, pennon_render::RenderBackend& r, const pb::BitmapData& b, Object,
                                    std::span<const Value> args) {
    if (args.size() < 2) return Value::number(-1);
    const int32_t mask = PENNON_TRY(args[0].coerce_to_i32(a));
    const int32_t color = PENNON_TRY(args[1].coerce_to_i32(a));
    // The third argument defaults to true when left out; an explicit undefined is converted like
    // any other value.
    const bool find = args.size() < 3 || args[2].as_bool(a.swf_version());
    return bitmap_rectangle(
        a, pb::color_bounds_rect(r, b, find, static_cast<uint32_t>(mask), static_cast<uint32_t>(color)));
}

Result<Value> clone_pixels(Activation& a, pennon_render::RenderBackend& r, const pb::BitmapData& b, Object this_obj,
                           std::span<const Value>) {
    auto copy = b.clone_data(r);
    // A copy that cannot be made gives undefined, not the -1 of a disposed source.
    if (!copy) return Value();
    // The clone takes over the source's own __proto__, so an object with a replaced prototype
    // yields a clone with the same one.
    return Value::object(new_object(a, own_proto(a, this_obj), std::move(*copy)));
}

Result<Value> dispose(Activation&, pennon_render::RenderBackend&, const pb::BitmapData& b, Object,
                      std::span<const Value>) {
    // The object keeps its handle; only the data is marked disposed. Later calls through on_pixels
    // find that mark and return -1, including a second dispose.
    b->dispose();
    return Value();
}

Result<Value> generate_filter_rect(Activation& a, pennon_render::RenderBackend&, const pb::BitmapData&, Object,
                                   std::span<const Value>) {
    stub_method(a, "BitmapData", "generateFilterRect");
    return Value();
}

// The numbers tell the script what stopped the comparison: -1 for no argument or no live bitmap of
// its own, -2 for an argument without a live bitmap, -3 for a different width, -4 for a different
// height. Width is tested first, so 10x10 against 20x20 gives -3. Equal pixels give 0, and
// differing ones a new bitmap holding the difference.
Result<Value> compare(Activation& a, pennon_render::RenderBackend& r, const pb::BitmapData& b, Object this_obj,
                      std::span<const Value> args) {
    if (args.empty()) return Value::number(-1);
    const Object other_obj = PENNON_TRY(args[0].coerce_to_object_or_bare(a));
    const auto other = live_bitmap_of(other_obj);
    if (!other) return Value::number(-2);
    if ((*other)->width() != b->width()) return Value::number(-3);
    if ((*other)->height() != b->height()) return Value::number(-4);
    auto result = pb::compare(r, b, *other);
    switch (result.kind) {
        case pb::CompareResult::Kind::Equal: return Value::number(0);
        case pb::CompareResult::Kind::Refused: return Value::number(-1);
        case pb::CompareResult::Kind::Different:
            return Value::object(new_object(a, own_proto(a, this_obj), std::move(*result.difference)));
    }
    return Value::number(0);
}

// Table order is what scripts see when they enumerate. Entries without on_pixels, such as
// copyPixels and draw, do not get its disposed check or its -1 from this table. A new body with
// the PixelNative signature has to be wrapped to fit here.
constexpr Member kMembers[] = {
    getter("width", on_pixels<width>, 0),
    getter("height", on_pixels<height>, 0),
    getter("rectangle", on_pixels<rectangle>, 0),
    getter("transparent", on_pixels<transparent>, 0),
    method("getPixel", on_pixels<get_pixel<false>>, 0),
    method("setPixel", on_pixels<set_pixel<false>>, 0),
    method("fillRect", on_pixels<fill_rect>, 0),
    method("copyPixels", copy_pixels, 0),
    method("applyFilter", apply_filter, 0),
    method("scroll", on_pixels<scroll>, 0),
    method("threshold", threshold, 0),
    method("draw", draw, 0),
    method("pixelDissolve", pixel_dissolve, 0),
    method("getPixel32", on_pixels<get_pixel<true>>, 0),
    method("setPixel32", on_pixels<set_pixel<true>>, 0),
    method("floodFill", on_pixels<flood_fill>, 0),
    method("getColorBoundsRect", on_pixels<get_color_bounds_rect>, 0),
    method("perlinNoise", perlin_noise, 0),
    method("colorTransform", color_transform, 0),
    method("hitTest", hit_test, 0),
    method("paletteMap", palette_map, 0),
    method("merge", merge, 0),
    method("noise", noise, 0),
    method("copyChannel", copy_channel, 0),
    method("clone", on_pixels<clone_pixels>, 0),
    method("dispose", on_pixels<dispose>, 0),
    method("generateFilterRect", on_pixels<generate_filter_rect>, 0),
    method("compare", on_pixels<compare>, 0),
};

// The channels are separate bits, so they can be combined: red with blue is 1 | 4 = 5.
constexpr Member kStatics[] = {
    constant("RED_CHANNEL", 1, 0),   constant("GREEN_CHANNEL", 2, 0),      constant("BLUE_CHANNEL", 4, 0),
    constant("ALPHA_CHANNEL", 8, 0), method("loadBitmap", load_bitmap, 0),
};

}  // namespace

// No class number is given, so binding_of_native_class does not find this class. Its members must
// stay without indexes too, or binding_faults reports them.
constexpr ClassBinding binding{.name = "BitmapData",
                               .call = empty_native,
                               .construct = bitmap_data_constructor,
                               .prototype = kMembers,
                               .statics = kStatics};

}  // namespace pennon_core::avm1::globals::bitmap_data

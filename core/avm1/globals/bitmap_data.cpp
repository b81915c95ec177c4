// flash.display.BitmapData: the class, its constructor and loadBitmap, the
// shared argument reads, and the methods on single pixels and whole bitmaps
// (sizes, pixels, fillRect, scroll, floodFill, bounds, clone, dispose,
// compare).
#include "core/avm1/globals/bitmap_data.hpp"

#include <cmath>

#include "base/log.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/classes.hpp"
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

constexpr std::string_view kBitmapLog = "pennon_core::avm1::globals::bitmap_data";
using K = NativeObject::Kind;
namespace pb = pennon_bitmap;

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
    if (auto held = ch.detached.lock()) return held;
    using pennon_common::tag_utils::SwfSlice;
    auto own = [](const SwfSlice& s) {
        if (!s.entire_data) return s;
        const auto bytes = s.data();
        SwfSlice copy;
        copy.entire_data = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
        copy.swf_version = s.swf_version;
        copy.start = 0;
        copy.end = bytes.size();
        return copy;
    };
    std::shared_ptr<const pennon_display::CompressedBitmap> made;
    if (const auto* j = ch.compressed->jpeg()) {
        auto copy = *j;
        copy.data = own(j->data);
        if (j->alpha) copy.alpha = own(*j->alpha);
        made = std::make_shared<const pennon_display::CompressedBitmap>(std::move(copy));
    } else if (const auto* l = ch.compressed->lossless()) {
        auto copy = *l;
        copy.data = own(l->data);
        made = std::make_shared<const pennon_display::CompressedBitmap>(std::move(copy));
    } else {
        made = ch.compressed;
    }
    ch.detached = made;
    return made;
}

Result<Value> bitmap_data_constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    // A missing height leaves the new object plain, and new gives it (its
    // width then reads -1) rather than undefined.
    if (args.size() < 2) return Value::object(this_obj);
    const uint32_t width = PENNON_TRY(args[0].coerce_to_u32(a));
    const uint32_t height = PENNON_TRY(args[1].coerce_to_u32(a));
    const bool transparent = args.size() < 3 || args[2].as_bool(a.swf_version());
    const int32_t fill = args.size() >= 4 ? PENNON_TRY(args[3].coerce_to_i32(a)) : -1;
    if (!pb::allows_size(a.swf_version(), width, height)) {
        PENNON_WARN(kBitmapLog, "Invalid BitmapData size: {}x{}", width, height);
        return Value();
    }
    auto data = pb::BitmapData::try_new(width, height, transparent, static_cast<uint32_t>(fill));
    if (!data) return Value();
    this_obj.set_native(
        a.gc(), NativeObject::with_handle(K::BitmapData, a.gc().alloc<BitmapDataRecord>(std::move(*data)).erase()));
    return Value::object(this_obj);
}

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
    const auto proto = this_obj.get_local_stored(pennon_wstr::WStr::from_latin1("prototype"), a);
    return Value::object(new_object(a, proto, std::move(data)));
}

}  // namespace

std::optional<pb::BitmapData> bitmap_of_handle(pennon_gc::GcErased handle) {
    if (!handle) return std::nullopt;
    return handle.downcast_unchecked<BitmapDataRecord>()->data;
}

std::optional<pb::BitmapData> bitmap_of(Object o) {
    const NativeObject& n = o.storage().native();
    if (n.kind != K::BitmapData) return std::nullopt;
    return bitmap_of_handle(n.handle);
}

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

pennon_render::RenderBackend& renderer_of(Activation& a) {
    if (auto* ctx = update_of(a)) return ctx->renderer;
    static thread_local pennon_render::NullRenderer null_renderer(pennon_render::ViewportSize{});
    return null_renderer;
}

int32_t clamped_i32(double n) {
    if (std::isnan(n)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(n), -2147483648.0, 2147483647.0));
}

Result<std::optional<pb::IntRect>> try_get_rect(Activation& a, Value v) {
    using Out = std::optional<pb::IntRect>;
    const Object o = PENNON_TRY(v.coerce_to_object_or_bare(a));
    static constexpr const char* kFields[] = {"x", "y", "width", "height"};
    for (const char* f : kFields)
        if (!o.has_property(a, pennon_wstr::WStr::from_latin1(f))) return Out();
    int32_t out[4];
    for (int i = 0; i < 4; ++i) {
        const Value field = PENNON_TRY(o.get(AvmString::new_ascii_static(a.gc(), kFields[i]), a));
        out[i] = PENNON_TRY(field.coerce_to_i32(a));
    }
    return Out(pb::IntRect{out[0], out[1], out[2], out[3]});
}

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

std::optional<pb::ChannelTransform> channel_transform_of(Object o) {
    const NativeObject& n = o.storage().native();
    if (n.kind != K::ColorTransform || !n.handle) return std::nullopt;
    const auto& d = *n.handle.downcast_unchecked<ColorTransformData>();
    auto mult = [](double m) {
        const double v = m * 256.0;
        if (std::isnan(v)) return 0;
        return static_cast<int32_t>(std::clamp(v, -32768.0, 32767.0));
    };
    auto add = [](double v) {
        if (std::isnan(v)) return 0;
        return static_cast<int32_t>(std::clamp(v, -32768.0, 32767.0));
    };
    pb::ChannelTransform t;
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

Result<Value> pixel_method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    const auto bd = live_bitmap_of(this_obj);
    if (!bd) return Value::number(-1);
    auto& r = renderer_of(a);
    const pb::BitmapData& b = *bd;
    switch (index) {
        case 0: return Value::number(b->width());
        case 1: return Value::number(b->height());
        case 2:
            return bitmap_rectangle(
                a, pb::IntRect{0, 0, static_cast<int32_t>(b->width()), static_cast<int32_t>(b->height())});
        case 3: return Value::boolean(b->transparency());
        case 4:     // getPixel
        case 13: {  // getPixel32
            if (args.size() < 2) return Value::number(-1);
            const int32_t x = PENNON_TRY(args[0].coerce_to_i32(a));
            const int32_t y = PENNON_TRY(args[1].coerce_to_i32(a));
            // Negative coordinates wrap far outside the bitmap.
            const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
            if (index == 4) return Value::number(pb::get_pixel(r, b, ux, uy));
            return Value::number(static_cast<int32_t>(pb::get_pixel32(r, b, ux, uy)));
        }
        case 5:     // setPixel
        case 14: {  // setPixel32
            if (args.size() < 3) return Value::number(-1);
            const int32_t x = PENNON_TRY(args[0].coerce_to_i32(a));
            const int32_t y = PENNON_TRY(args[1].coerce_to_i32(a));
            const auto color = static_cast<uint32_t>(PENNON_TRY(args[2].coerce_to_i32(a)));
            const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
            // set_pixel takes the colour in pixel byte order, red lowest.
            const uint32_t rgb_bytes = (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
            if (index == 5) pb::set_pixel(r, b, ux, uy, rgb_bytes);
            else pb::set_pixel32(r, b, ux, uy, color);
            return Value::number(0);
        }
        case 6: {  // fillRect
            if (args.size() < 2) return Value::number(-1);
            const auto rect = PENNON_TRY(try_get_rect(a, args[0]));
            if (!rect) return Value::number(-1);
            const uint32_t color = PENNON_TRY(ParametersExt(args).get_u32(a, 1));
            pb::fill_rect(r, b, *rect, color);
            return Value::number(0);
        }
        case 9: {  // scroll
            if (args.size() < 2) return Value::number(-1);
            const int32_t x = PENNON_TRY(args[0].coerce_to_i32(a));
            const int32_t y = PENNON_TRY(args[1].coerce_to_i32(a));
            pb::scroll(r, b, x, y);
            return Value::number(0);
        }
        case 15: {  // floodFill
            if (args.size() < 3) return Value::number(-1);
            const int32_t x = PENNON_TRY(args[0].coerce_to_i32(a));
            const int32_t y = PENNON_TRY(args[1].coerce_to_i32(a));
            const int32_t color = PENNON_TRY(args[2].coerce_to_i32(a));
            const bool filled =
                pb::flood_fill(r, b, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(color));
            return Value::number(filled ? 1 : 0);
        }
        case 16: {  // getColorBoundsRect
            if (args.size() < 2) return Value::number(-1);
            const int32_t mask = PENNON_TRY(args[0].coerce_to_i32(a));
            const int32_t color = PENNON_TRY(args[1].coerce_to_i32(a));
            const bool find = args.size() < 3 || args[2].as_bool(a.swf_version());
            return bitmap_rectangle(
                a, pb::color_bounds_rect(r, b, find, static_cast<uint32_t>(mask), static_cast<uint32_t>(color)));
        }
        case 24: {  // clone
            auto copy = b.clone_data(r);
            if (!copy) return Value();
            return Value::object(new_object(a, own_proto(a, this_obj), std::move(*copy)));
        }
        case 25: b->dispose(); return Value();
        case 26: stub_method(a, "BitmapData", "generateFilterRect"); return Value();
        case 27: {  // compare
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
        default: return Value();
    }
}

std::optional<FunctionData> class_body(std::string_view n) {
    if (n == "BitmapData") return FunctionData::of_native(empty_native, bitmap_data_constructor);
    return std::nullopt;
}

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Value fn_proto = Value::object(t.function_proto);
    auto name = [&](const char* n) { return AvmString::new_ascii_static(mc, n); };
    auto table = [&](TableNativeFunction f, uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(f, i), fn_proto, std::nullopt);
    };
    const Object proto = t.proto("BitmapData");
    const char* getters[] = {"width", "height", "rectangle", "transparent"};
    for (uint16_t i = 0; i < 4; ++i) proto.add_property(mc, name(getters[i]), table(pixel_method, i), std::nullopt, 0);
    struct Entry {
        const char* name;
        TableNativeFunction f;
    };
    const Entry methods[] = {
        {"getPixel", pixel_method},
        {"setPixel", pixel_method},
        {"fillRect", pixel_method},
        {"copyPixels", source_method},
        {"applyFilter", source_method},
        {"scroll", pixel_method},
        {"threshold", source_method},
        {"draw", generate_method},
        {"pixelDissolve", source_method},
        {"getPixel32", pixel_method},
        {"setPixel32", pixel_method},
        {"floodFill", pixel_method},
        {"getColorBoundsRect", pixel_method},
        {"perlinNoise", generate_method},
        {"colorTransform", generate_method},
        {"hitTest", generate_method},
        {"paletteMap", source_method},
        {"merge", source_method},
        {"noise", generate_method},
        {"copyChannel", source_method},
        {"clone", pixel_method},
        {"dispose", pixel_method},
        {"generateFilterRect", pixel_method},
        {"compare", pixel_method},
    };
    uint16_t index = 4;
    for (const auto& m : methods) proto.define_value(mc, name(m.name), Value::object(table(m.f, index++)), 0);

    const Object cls = t.cls("BitmapData");
    const std::pair<const char*, double> channels[] = {
        {"RED_CHANNEL", 1}, {"GREEN_CHANNEL", 2}, {"BLUE_CHANNEL", 4}, {"ALPHA_CHANNEL", 8}};
    for (const auto& [n, v] : channels) cls.define_value(mc, name(n), Value::number(v), 0);
    cls.define_value(
        mc, name("loadBitmap"),
        Value::object(FunctionObject::build(mc, FunctionData::of_native(load_bitmap), fn_proto, std::nullopt)), 0);
}

}  // namespace pennon_core::avm1::globals::bitmap_data

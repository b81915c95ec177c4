// flash.display.BitmapData: construction, size, single pixels, blocks of
// pixels through a ByteArray or a Vector.<uint>, clone and dispose. The
// other members are in bitmap_data_draw, bitmap_data_fills and
// bitmap_data_encode; the pixel work is core/bitmap's.
#include "core/avm2/flash/display/bitmap_data.hpp"

#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/bitmap/color.hpp"
#include "core/display/movie_bitmap_source.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {

namespace pb = pennon_bitmap;
using avm2::ErrorClass;

// Builds the message arguments in two passes. The views point into the owned strings, so they are
// taken only once `owned` has stopped growing; a reallocation in between could leave earlier views
// dangling.
avm2::Error bitmap_error(ErrorClass cls, std::uint32_t code, std::initializer_list<std::string_view> args) {
    std::vector<pennon_wstr::WString> owned;
    for (auto a : args) owned.push_back(pennon_wstr::WString::from_utf8(a));
    std::vector<pennon_wstr::WStr> views;
    for (const auto& w : owned) views.push_back(w.as_wstr());
    return avm2::Error::make(cls, code, std::span<const pennon_wstr::WStr>(views));
}

avm2::Error invalid_bitmap_data() { return bitmap_error(ErrorClass::ArgumentError, 2015); }
avm2::Error bitmap_null_argument(std::string_view name) { return bitmap_error(ErrorClass::TypeError, 2007, {name}); }

// A script uint that fits a signed 32-bit integer stays an Integer, and a larger one becomes a
// Number. 0x7FFFFFFF is stored as an Integer, while opaque black, 0xFF000000, becomes the Number
// 4278190080 instead of a negative integer.
Value uint_value(std::uint32_t v) {
    return v < 0x8000'0000u ? Value::integer(static_cast<std::int32_t>(v)) : Value::number(v);
}

pennon_render::RenderBackend& bitmap_renderer(Context& cx) { return update_context(cx).renderer; }

// False also when the system class has not been set up yet, since the lookup then gives a null
// class.
bool is_instance_of(Context& cx, avm2::Object o, avm2::SystemClass cls) {
    const auto c = cx.system_classes.get(cls);
    return c && avm2::is_of_type(o, c->i_class);
}

namespace {

// The store of a BitmapData whose constructor has not run. Being disposed already, it makes
// members that go through bd_live fail with #2015 instead of working on a bitmap of no size.
pb::BitmapData disposed_placeholder() {
    auto bd = pb::BitmapData::new_with_pixels(0, 0, true, pb::Pixels{});
    bd->dispose();
    return bd;
}

// The cast is unchecked: callers must have established that the object is of kind
// BitmapDataObject, as bd_init does through bd_receiver.
BitmapDataRecord& record_mut(Context& cx, avm2::Object o) {
    return static_cast<BitmapDataObjectData&>(o.ptr.write(cx.mc())).payload;
}

// rint, then the signed 32-bit value; out of range, NaN and the infinities
// give the minimum.
std::int32_t bd_rounded_i32(double v) {
    // With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    // The test is written as a negated range because every comparison with NaN is false; NaN
    // therefore takes this branch and never reaches the cast, which would be undefined for it.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// Subtracts as unsigned numbers because signed overflow is undefined in C++. The minimum minus 1
// wraps to 2147483647.
std::int32_t bd_wrapping_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

// Only reserves the object with a disposed store; bd_init puts the real one in. Subclasses come
// through here too, with `cls` as their own class object.
avm2::Result<avm2::Object> bitmap_data_allocator(Context& cx, avm2::ClassObject cls) {
    const auto o = pennon_gc::Gc<BitmapDataObjectData>::make(cx.mc(), avm2::base_parts(cls),
                                                             BitmapDataRecord{disposed_placeholder()});
    return avm2::Object{avm2::ObjectKind::BitmapDataObject, o};
}

// Gives the store whether or not it is disposed, so callers that need live pixels must check that
// themselves.
std::optional<pb::BitmapData> bitmap_data_of(Value v) {
    if (!v.is_object() || v.as_object().kind != avm2::ObjectKind::BitmapDataObject) return std::nullopt;
    return avm2::payload_of<BitmapDataRecord>(v.as_object()).data;
}

// Wraps an existing store in a new script object of the plain BitmapData class, without running
// any constructor. Two calls with the same store give two distinct objects, so a caller that needs
// a stable identity has to keep the first one.
Value bitmap_data_object(Context& cx, pb::BitmapData data) {
    const avm2::ClassObject cls{cx.system_classes.get(avm2::SystemClass::flash_display_BitmapData)};
    const auto o =
        pennon_gc::Gc<BitmapDataObjectData>::make(cx.mc(), avm2::base_parts(cls), BitmapDataRecord{std::move(data)});
    return Value::object(avm2::Object{avm2::ObjectKind::BitmapDataObject, o});
}

// Reads a declared variable by its slot position, not by its name, so it depends on the order in
// which the class lays out its variables. Integers and Numbers are read directly; another value
// goes through the full conversion, which can run script and can fail. An index past the end reads
// as undefined.
Result<double> slot_number(Context& cx, avm2::Object o, std::size_t index) {
    const auto& slots = o.ptr->slots;
    const Value v = index < slots.size() ? slots[index] : Value::undefined();
    if (v.kind() == Value::Kind::Integer) return static_cast<double>(v.as_integer());
    if (v.kind() == Value::Kind::Number) return v.as_number();
    return avm2::to_number_full(*cx.machine, v);
}

// Expects x, y, width and height in slots 0 to 3. The edges are rounded, not the size: x 0.4 with
// width 1.2 has its right edge at 1.6, so the result is x 0 and width 2, where rounding the width
// alone would give 1.
Result<pb::IntRect> get_rectangle_x_y_width_height(Context& cx, avm2::Object rect) {
    double f[4];
    for (std::size_t i = 0; i < 4; ++i) {
        auto n = PENNON_TRY(slot_number(cx, rect, i));
        f[i] = n;
    }
    pb::IntRect r;
    r.x = bd_rounded_i32(f[0]);
    r.y = bd_rounded_i32(f[1]);
    r.width = bd_wrapping_sub(bd_rounded_i32(f[0] + f[2]), r.x);
    r.height = bd_wrapping_sub(bd_rounded_i32(f[1] + f[3]), r.y);
    return r;
}

// Expects x and y in slots 0 and 1. They are converted with number_to_i32, not with the rounding
// used for rectangles.
Result<std::pair<std::int32_t, std::int32_t>> get_point_x_y(Context& cx, avm2::Object point) {
    auto x = PENNON_TRY(slot_number(cx, point, 0));
    auto y = PENNON_TRY(slot_number(cx, point, 1));
    return std::pair{avm2::number_to_i32(x), avm2::number_to_i32(y)};
}

namespace {

// The BitmapData class, or a subclass not bound to a bitmap symbol; the
// library bitmap of one that is.
std::optional<pb::BitmapData> bd_symbol_store(Context& cx, avm2::Object self, bool& refused) {
    auto& ctx = update_context(cx);
    pennon_library::Library library(ctx);
    // Only the object's own class is looked up, not its superclasses, unlike the search that the
    // Bitmap and Sprite allocators make.
    const avm2::Class cls = self.ptr->instance_class;
    if (!cls) return std::nullopt;
    const auto symbol = library.class_symbol(cls.erase());
    if (!symbol) return std::nullopt;
    const auto movie_library = library.library_for_movie(symbol->movie);
    if (!movie_library) return std::nullopt;
    const auto* character = (*movie_library)->character_by_id(symbol->id);
    if (!character) return std::nullopt;
    const auto* bitmap = std::get_if<pennon_gc::Gc<pennon_display::BitmapCharacter>>(character);
    // A symbol of another kind is no error: after the warning the constructor goes on with its
    // arguments, as for an unbound class.
    if (!bitmap) {
        PENNON_WARN("pennon_core::avm2", "BitmapData subclass {} is associated with a non-bitmap symbol",
                    utf8(cls->name.to_qualified_name(cx.mc())));
        return std::nullopt;
    }
    auto bd = pennon_display::bitmap_data_from_library((*bitmap)->compressed, true);
    // Set only when a library bitmap was found, so the caller has to start `refused` as false. A
    // disposed result means the library gave no usable pixels.
    refused = bd->disposed();
    return bd;
}

std::optional<avm2::Object> bd_receiver(Value self) {
    if (!self.is_object() || self.as_object().kind != avm2::ObjectKind::BitmapDataObject) return std::nullopt;
    return self.as_object();
}

const pb::BitmapData& bd_store(avm2::Object o) { return avm2::payload_of<BitmapDataRecord>(o).data; }

// Fills in the store that the allocator left disposed. A bound library bitmap takes precedence,
// and the size, transparency and fill arguments are then not read at all. The failure paths return
// before the store is replaced, so a refused construction leaves the object as it was.
Result<Value> bd_init(Context& cx, Value self, Args args) {
    const auto o = bd_receiver(self);
    if (!o) return Value::undefined();
    bool refused = false;
    auto store = bd_symbol_store(cx, *o, refused);
    if (refused) return avm2::fail(invalid_bitmap_data());
    if (!store) {
        const ParametersExt p(args);
        const std::uint32_t width = p.get_u32(0), height = p.get_u32(1), fill = p.get_u32(3);
        const bool transparent = p.get_bool(2);
        // The permitted size depends on the version of the root movie, not of the movie whose
        // script makes the call.
        if (!pb::allows_size(update_context(cx).root.root_movie->version(), width, height))
            return avm2::fail(invalid_bitmap_data());
        // Creating the store can still fail for a size that is allowed; script sees the same #2015
        // in both cases.
        store = pb::BitmapData::try_new(width, height, transparent, fill);
        if (!store) return avm2::fail(invalid_bitmap_data());
    }
    record_mut(cx, *o).data = std::move(*store);
    return Value::undefined();
}

// The receiver's live store: none when the receiver is no BitmapData, an
// error when it is disposed.
Result<std::optional<pb::BitmapData>> bd_live(Value self) {
    const auto o = bd_receiver(self);
    if (!o) return std::optional<pb::BitmapData>{};
    const auto& bd = bd_store(*o);
    if (bd->disposed()) return avm2::fail(invalid_bitmap_data());
    return std::optional<pb::BitmapData>{bd};
}

// Declares `name` as the receiver's live store, or leaves the calling function: with the error
// when the store is disposed, with undefined when the receiver is no BitmapData. It expands to
// several statements, so it can't be the body of an unbraced `if`. The reference points into the
// local `name_checked`, which lives until the end of the enclosing block.
#define BD_CHECKED(name, self)                       \
    auto name##_checked = bd_live(self);             \
    PENNON_TRY_VOID(name##_checked);                 \
    if (!*name##_checked) return Value::undefined(); \
    const pb::BitmapData& name = **name##_checked

Result<Value> bd_get_width(Context&, Value self, Args) {
    BD_CHECKED(bd, self);
    return Value::integer(static_cast<std::int32_t>(bd->width()));
}

Result<Value> bd_get_height(Context&, Value self, Args) {
    BD_CHECKED(bd, self);
    return Value::integer(static_cast<std::int32_t>(bd->height()));
}

Result<Value> bd_get_transparent(Context&, Value self, Args) {
    BD_CHECKED(bd, self);
    return Value::boolean(bd->transparency());
}

// Takes the store directly instead of through bd_live, so no #2015 is raised here for a disposed
// bitmap.
Result<Value> bd_get_rect(Context& cx, Value self, Args) {
    const auto o = bd_receiver(self);
    if (!o) return Value::undefined();
    const auto& bd = bd_store(*o);
    const Value args[] = {Value::integer(0), Value::integer(0), Value::number(bd->width()),
                          Value::number(bd->height())};
    return construct_system(cx, avm2::SystemClass::flash_geom_Rectangle, args);
}

// Negative coordinates are passed on as large unsigned ones: -1 becomes 4294967295, far beyond the
// right or bottom edge.
Result<Value> bd_get_pixel(Context& cx, Value self, Args args) {
    BD_CHECKED(bd, self);
    const ParametersExt p(args);
    return uint_value(pb::get_pixel(bitmap_renderer(cx), bd, static_cast<std::uint32_t>(p.get_i32(0)),
                                    static_cast<std::uint32_t>(p.get_i32(1))));
}

Result<Value> bd_get_pixel32(Context& cx, Value self, Args args) {
    BD_CHECKED(bd, self);
    const ParametersExt p(args);
    return uint_value(pb::get_pixel32(bitmap_renderer(cx), bd, static_cast<std::uint32_t>(p.get_i32(0)),
                                      static_cast<std::uint32_t>(p.get_i32(1))));
}

Result<Value> bd_set_pixel(Context& cx, Value self, Args args) {
    const auto o = bd_receiver(self);
    if (!o) return Value::undefined();
    const auto& bd = bd_store(*o);
    const ParametersExt p(args);
    // set_pixel takes the colour in pixel byte order.
    const std::uint32_t argb = p.get_u32(2);
    // Swaps red and blue and drops the alpha byte: 0x00112233 becomes 0x00332211. setPixel32
    // passes its colour on unswapped.
    const std::uint32_t rgba = (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
    pb::set_pixel(bitmap_renderer(cx), bd, static_cast<std::uint32_t>(p.get_i32(0)),
                  static_cast<std::uint32_t>(p.get_i32(1)), rgba);
    return Value::undefined();
}

// Unlike setPixel it keeps the alpha of the colour, and it fails with #2015 on a disposed bitmap.
Result<Value> bd_set_pixel32(Context& cx, Value self, Args args) {
    BD_CHECKED(bd, self);
    const ParametersExt p(args);
    pb::set_pixel32(bitmap_renderer(cx), bd, static_cast<std::uint32_t>(p.get_i32(0)),
                    static_cast<std::uint32_t>(p.get_i32(1)), p.get_u32(2));
    return Value::undefined();
}

// The region's pixels as straight ARGB words into the ByteArray at its
// position, in its byte order; RangeError #2006 before a write that would
// pass 4 GiB (what was written stays).
Result<void> bd_write_pixels(pennon_render::RenderBackend& renderer, const pb::BitmapData& bd, const pb::IntRect& rect,
                             avm2::ByteArrayStorage& out) {
    // The loops below do no bounds checks of their own and rely on this region lying within the
    // bitmap.
    const pb::PixelRegion region = pb::rect_to_region(rect, bd->width(), bd->height());
    if (region.width() == 0 || region.height() == 0) return {};
    // Must come before the pixels are read through at(): the current contents may be held by the
    // renderer and not yet in memory.
    bd->read_area(region, renderer);
    const bool little = out.endian() == avm2::Endian::Little;
    // One row buffer is reused, so the ByteArray gets one write for each row instead of one for
    // each pixel.
    std::vector<std::uint8_t> row(std::size_t{region.width()} * 4);
    for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
        const pb::Color* src = bd->at(region.x_min, y);
        for (std::uint32_t i = 0; i < region.width(); ++i) {
            // The bitmap stores colours multiplied by their alpha, while scripts expect straight
            // ones.
            const pb::Color c = pb::unpremultiply(src[i]);
            std::uint8_t* d = &row[std::size_t{i} * 4];
            if (little) {
                // For ARGB 0xFF112233 little endian gives the bytes 33 22 11 FF, and the other
                // branch gives FF 11 22 33.
                d[0] = c.b, d[1] = c.g, d[2] = c.r, d[3] = c.a;
            } else {
                d[0] = c.a, d[1] = c.r, d[2] = c.g, d[3] = c.b;
            }
        }
        const std::uint64_t pos = out.position();
        // How many whole 4-byte pixels can start at `pos` with their end at 0xFFFFFFFF at most.
        // From 0xFFFFFFFB one fits, from 0xFFFFFFF7 two, from 0xFFFFFFFC none; the first test also
        // keeps the unsigned subtraction from wrapping.
        const std::uint64_t fits = pos > 0xFFFF'FFFBu ? 0 : (0xFFFF'FFFBu - pos) / 4 + 1;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(fits, region.width()));
        // The part of the row that fits is written before the error is raised, so script finds
        // those pixels in the array.
        if (auto r = out.write_bytes(std::span(row.data(), n * 4)); !r) return r;
        if (n < region.width()) return avm2::fail(bitmap_error(ErrorClass::RangeError, 2006));
    }
    return {};
}

// Writes into a fresh storage and makes the script object only when that has succeeded. The bytes
// are thus in the default byte order of a new storage, whereas copyPixelsToByteArray follows the
// order set on the array it is given.
Result<Value> bd_get_pixels(Context& cx, Value self, Args args) {
    BD_CHECKED(bd, self);
    auto rect_obj = PENNON_TRY(ParametersExt(args).get_object(0, "rect"));
    auto rect = PENNON_TRY(get_rectangle_x_y_width_height(cx, rect_obj));
    const auto encoding = cx.default_object_encoding == 0 ? avm2::ObjectEncoding::Amf0 : avm2::ObjectEncoding::Amf3;
    avm2::ByteArrayStorage storage(encoding);
    PENNON_TRY_VOID(bd_write_pixels(bitmap_renderer(cx), bd, rect, storage));
    const avm2::ClassObject cls{cx.system_classes.get(avm2::SystemClass::flash_utils_ByteArray)};
    return Value::object(avm2::byte_array_from_storage(cx, cls, std::move(storage)));
}

Result<Value> bd_copy_pixels_to_byte_array(Context& cx, Value self, Args args) {
    BD_CHECKED(bd, self);
    const ParametersExt p(args);
    auto rect_obj = PENNON_TRY(p.get_object(0, "rect"));
    auto data = PENNON_TRY(p.get_object(1, "data"));
    // The rectangle is read before the storage is borrowed, because converting its values can run
    // script, and that script might use the same ByteArray.
    auto rect = PENNON_TRY(get_rectangle_x_y_width_height(cx, rect_obj));
    auto storage = avm2::byte_array_data_mut(cx.mc(), data).storage.borrow_mut();
    PENNON_TRY_VOID(bd_write_pixels(bitmap_renderer(cx), bd, rect, *storage));
    return Value::undefined();
}

// Reads one 32-bit colour for each pixel of the region, row by row, from the ByteArray's current
// position. Both object arguments are checked before the receiver, so a bad argument fails even
// when the receiver is no BitmapData.
Result<Value> bd_set_pixels(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto rect_obj = PENNON_TRY(p.get_object(0, "rect"));
    auto input = PENNON_TRY(p.get_object(1, "inputByteArray"));
    const auto o = bd_receiver(self);
    if (!o) return Value::undefined();
    const pb::BitmapData bd = bd_store(*o);
    auto rect = PENNON_TRY(get_rectangle_x_y_width_height(cx, rect_obj));
    const pb::PixelRegion region = pb::rect_to_region(rect, bd->width(), bd->height());
    if (region.width() == 0 || region.height() == 0) return Value::undefined();
    auto& raw = bd.raw();
    // When the region covers the whole bitmap, every old pixel is about to be replaced, so a
    // pending copy back from the renderer is cancelled instead of awaited.
    if (region.width() == raw.width() && region.height() == raw.height()) {
        raw.cancel_gpu_sync();
        if (!raw.restore_pixels()) return Value::undefined();
    } else {
        // Pixels outside the region survive, so the memory copy has to be brought up to date
        // before part of it is overwritten.
        raw.sync(bitmap_renderer(cx));
    }
    auto storage = avm2::byte_array_data_mut(cx.mc(), input).storage.borrow_mut();
    const bool transparent = raw.transparency();
    std::span<pb::Color> pixels = raw.raw_pixels_mut();
    for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
        pb::Color* row = &pixels[std::size_t{y} * raw.width()];
        for (std::uint32_t x = region.x_min; x < region.x_max; ++x) {
            const auto argb = storage->read_u32();
            if (!argb) {
                // The input ran out. The pixels set so far stay, so the region must be marked as
                // changed before the error leaves, or the renderer would not learn of them.
                raw.set_cpu_dirty(region);
                return avm2::fail(avm2::byte_array_error_to_avm(argb.error()));
            }
            // Converts back to the stored form; the bitmap's transparency flag decides how the
            // alpha is treated.
            row[x] = pb::premultiply(*argb, transparent);
        }
    }
    raw.set_cpu_dirty(region);
    return Value::undefined();
}

// Returns the region as straight ARGB values, row by row. In a region 3 pixels wide, the third
// pixel of the second row is element 1 * 3 + 2 = 5. An empty region gives an empty Vector, not an
// error.
Result<Value> bd_get_vector(Context& cx, Value self, Args args) {
    BD_CHECKED(bd, self);
    auto rect_obj = PENNON_TRY(ParametersExt(args).get_object(0, "rect"));
    auto rect = PENNON_TRY(get_rectangle_x_y_width_height(cx, rect_obj));
    const pb::PixelRegion region = pb::rect_to_region(rect, bd->width(), bd->height());
    avm2::VectorStorage storage{{}, cx.class_defs.uint_, false};
    if (region.width() != 0 && region.height() != 0) {
        bd->read_area(region, bitmap_renderer(cx));
        // The product is computed in size_t, as two 32-bit factors could overflow before being
        // widened.
        storage.storage.reserve(std::size_t{region.width()} * region.height());
        for (std::uint32_t y = region.y_min; y < region.y_max; ++y)
            for (std::uint32_t x = region.x_min; x < region.x_max; ++x)
                storage.storage.push_back(uint_value(pb::to_argb(pb::unpremultiply(bd->pixel(x, y)))));
    }
    auto cls = PENNON_TRY(avm2::class_object_of(*cx.machine, cx.class_defs.vector_uint));
    return Value::object(avm2::vector_from_storage(cx, cls, std::move(storage)));
}

// Works in three stages: clamp the region, copy all the colours out of the Vector, then write the
// pixels. Everything that can fail comes before the first pixel is touched, so a failed call
// leaves the bitmap unchanged, unlike setPixels.
Result<Value> bd_set_vector(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto rect_obj = PENNON_TRY(p.get_object(0, "rect"));
    auto input = PENNON_TRY(p.get_object(1, "imputVector"));
    const auto o = bd_receiver(self);
    if (!o) return Value::undefined();
    const pb::BitmapData bd = bd_store(*o);
    double f[4];
    for (std::size_t i = 0; i < 4; ++i) {
        auto n = PENNON_TRY(slot_number(cx, rect_obj, i));
        f[i] = n;
    }
    // NaN edges count as 0.
    auto clamp = [](double v, double lo, double hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); };
    const double w = bd->width(), h = bd->height();
    // The lower bound for the far edge is the near edge, so a negative size gives an empty region:
    // x 5 with width -3 has its far edge at 2, which is raised to 5. This also keeps the region's
    // unsigned width from wrapping.
    const double x_min = clamp(f[0], 0, w), x_max = clamp(f[0] + f[2], x_min, w);
    const double y_min = clamp(f[1], 0, h), y_max = clamp(f[1] + f[3], y_min, h);
    // The casts cut off fractions instead of rounding: x 1.9 with width 2 covers columns 1 and 2,
    // where the rectangle helper used by setPixels would start at column 2.
    const pb::PixelRegion region{static_cast<std::uint32_t>(x_min), static_cast<std::uint32_t>(y_min),
                                 static_cast<std::uint32_t>(x_max), static_cast<std::uint32_t>(y_max)};
    // Multiplied in 64 bits so that a large region can't overflow and pass the length check below
    // with too small a count.
    const std::uint64_t count = std::uint64_t{region.width()} * region.height();
    // Elements converted before the pixels are borrowed (valueOf may run).
    std::vector<std::uint32_t> colours;
    {
        const auto vec = avm2::vector_data(input).vector.borrow();
        // A longer Vector is accepted and its extra elements are ignored.
        if (vec->length() < count) return avm2::fail(bitmap_error(ErrorClass::RangeError, 2006));
        colours.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            const Value v = vec->storage[static_cast<std::size_t>(i)];
            // An Integer keeps its bit pattern, so -1 becomes 0xFFFFFFFF, opaque white. Elements
            // that are not numeric count as 0.
            colours.push_back(v.kind() == Value::Kind::Integer ? static_cast<std::uint32_t>(v.as_integer())
                                                               : avm2::number_to_u32(v.is_numeric() ? v.numeric() : 0));
        }
    }
    // Placed after the length check, which an empty region passes with any Vector.
    if (count == 0) return Value::undefined();
    auto& raw = bd.raw();
    // The rest of the bitmap is kept, so memory must hold the current pixels before some of them
    // change. Marking the region early is fine here because nothing after it can return with an
    // error.
    raw.sync(bitmap_renderer(cx));
    raw.set_cpu_dirty(region);
    const bool transparent = raw.transparency();
    std::span<pb::Color> pixels = raw.raw_pixels_mut();
    std::size_t i = 0;
    for (std::uint32_t y = region.y_min; y < region.y_max; ++y)
        for (std::uint32_t x = region.x_min; x < region.x_max; ++x)
            pixels[std::size_t{y} * raw.width() + x] = pb::premultiply(colours[i++], transparent);
    return Value::undefined();
}

// Shared by lock and unlock: neither keeps any state, so pixel changes made between the two are
// not held back here.
Result<Value> bd_nothing(Context&, Value, Args) { return Value::undefined(); }

// Releases the pixels but leaves the script object in place; later calls that go through bd_live
// then fail with #2015.
Result<Value> bd_dispose(Context&, Value self, Args) {
    if (const auto o = bd_receiver(self)) bd_store(*o)->dispose();
    return Value::undefined();
}

Result<Value> bd_clone(Context& cx, Value self, Args) {
    const auto o = bd_receiver(self);
    // A disposed bitmap gives undefined here, not the #2015 that most other members raise.
    if (!o || bd_store(*o)->disposed()) return Value::undefined();
    auto copy = bd_store(*o).clone_data(bitmap_renderer(cx));
    if (!copy) return avm2::fail(invalid_bitmap_data());
    // The copy is a plain BitmapData object even when the receiver is of a subclass, and no
    // subclass constructor runs.
    return bitmap_data_object(cx, std::move(*copy));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display_BitmapData::allocator = &pennon_avm2_flash::bitmap_data_allocator;
// The handlers from here on have internal linkage, so code outside reaches them only through these
// constants.
const NativeMethod flash_display_BitmapData::init = &bd_init;
const NativeMethod flash_display_BitmapData::get_width = &bd_get_width;
const NativeMethod flash_display_BitmapData::get_height = &bd_get_height;
const NativeMethod flash_display_BitmapData::get_transparent = &bd_get_transparent;
const NativeMethod flash_display_BitmapData::get_rect = &bd_get_rect;
const NativeMethod flash_display_BitmapData::getPixel = &bd_get_pixel;
const NativeMethod flash_display_BitmapData::getPixel32 = &bd_get_pixel32;
const NativeMethod flash_display_BitmapData::setPixel = &bd_set_pixel;
const NativeMethod flash_display_BitmapData::setPixel32 = &bd_set_pixel32;
const NativeMethod flash_display_BitmapData::getPixels = &bd_get_pixels;
const NativeMethod flash_display_BitmapData::copyPixelsToByteArray = &bd_copy_pixels_to_byte_array;
const NativeMethod flash_display_BitmapData::setPixels = &bd_set_pixels;
const NativeMethod flash_display_BitmapData::readVector = &bd_get_vector;
const NativeMethod flash_display_BitmapData::setVector = &bd_set_vector;
const NativeMethod flash_display_BitmapData::lock = &bd_nothing;
const NativeMethod flash_display_BitmapData::unlock = &bd_nothing;
const NativeMethod flash_display_BitmapData::dispose = &bd_dispose;
const NativeMethod flash_display_BitmapData::clone = &bd_clone;
}  // namespace pennon_core::avm2::natives

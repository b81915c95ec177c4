// BitmapFilter: clone, the coercions the filter classes share, and the
// bridge between filter objects and render filters (by value both ways).
#include <cmath>
#include <limits>

#include "base/panic.hpp"
#include "core/avm1/array_builder.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/bitmap_data.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals {

using K = NativeObject::Kind;
namespace sw = swf::types;

namespace filter_values {

// Degrees in, radians out. fmod keeps the sign of the input, so 450 gives 90 degrees (about
// 1.5708) and -450 gives -90 degrees. NaN and infinity both come out as NaN, which fixed16 later
// turns into 0.
Result<double> angle(Activation& a, Value v) {
    auto deg = PENNON_TRY(v.coerce_to_f64(a));
    return std::fmod(deg, 360.0) * 0.017453292519943295;
}
// Undoes the degree conversion only. The turns that angle dropped are lost, so 450 set by a script
// reads back as about 90.
Value angle_out(double radians) { return num(radians * 57.29577951308232); }

// Writes red, green and blue and leaves the alpha of the target as it was, because alpha is
// coerced on its own. Bits above the low 24 are dropped by the casts. If the coercion fails, the
// target is untouched.
Result<void> color(Activation& a, Value v, swf::Color& into) {
    auto rgb = PENNON_TRY(v.coerce_to_u32(a));
    into.r = static_cast<uint8_t>(rgb >> 16);
    into.g = static_cast<uint8_t>(rgb >> 8);
    into.b = static_cast<uint8_t>(rgb);
    return {};
}
// Packs the channels back without alpha: r 17, g 34, b 51 gives 17 * 65536 + 34 * 256 + 51 =
// 1122867, which is 0x112233.
Value color_out(swf::Color c) { return Value::number(c.r * 65536.0 + c.g * 256.0 + c.b); }

Result<uint8_t> alpha(Activation& a, Value v) {
    auto x = PENNON_TRY(v.coerce_to_f64(a));
    // NaN would pass through clamp unchanged, and casting it to an integer is undefined.
    if (std::isnan(x)) return uint8_t{0};
    // The cast truncates: 0.5 becomes 127.5 and then 127, so alpha_out returns about 0.498 and not
    // 0.5.
    return static_cast<uint8_t>(std::clamp(x * 255.0, 0.0, 255.0));
}
Value alpha_out(uint8_t alpha) { return Value::number(alpha / 255.0); }

// Unlike gradient_blur, this lets NaN through to the caller. Infinities clamp to the ends of the
// range.
Result<double> blur(Activation& a, Value v) {
    auto x = PENNON_TRY(v.coerce_to_f64(a));
    if (std::isnan(x)) return x;
    return std::clamp(x, 0.0, 255.0);
}
Result<double> gradient_blur(Activation& a, Value v) {
    auto x = PENNON_TRY(v.coerce_to_f64(a));
    return std::fmin(std::fmax(x, 0.0), 255.0);  // fmax first: NaN gives 0
}

// Strength is kept as unsigned 8.8 fixed point: 1.5 is stored as 384, and strength_out divides by
// 256 to get 1.5 back.
Result<uint16_t> strength(Activation& a, Value v) {
    auto x = PENNON_TRY(v.coerce_to_f64(a));
    if (std::isnan(x)) return uint16_t{0};
    // The first clamp keeps the cast inside 16 bits. The second bound, 65280, is 255 * 256, so a
    // strength of 300 is stored as 65280 and reads back as 255.
    const auto raw = static_cast<uint16_t>(std::clamp(x * 256.0, 0.0, 65535.0));
    return std::min<uint16_t>(raw, 65280);
}
Value strength_out(uint16_t raw) { return Value::number(raw / 256.0); }

// Values set by scripts are held to 0 to 15, so -3 gives 0 and 20 gives 15. Filters that arrive
// through filter_to_avm1 do not pass here and can hold up to 31 for the kinds with five quality
// bits.
Result<int32_t> quality(Activation& a, Value v) {
    auto q = PENNON_TRY(v.coerce_to_i32(a));
    return std::clamp<int32_t>(q, 0, 15);
}

// An unknown string is no error: whatever is neither "inner" nor "outer" selects Full. Only a
// failing string conversion is passed on.
Result<BevelType> type(Activation& a, Value v) {
    auto s = PENNON_TRY(v.coerce_to_string(a));
    pennon_wstr::WStr w(s);
    if (w == pennon_wstr::WStr::from_latin1("inner")) return BevelType::Inner;
    if (w == pennon_wstr::WStr::from_latin1("outer")) return BevelType::Outer;
    return BevelType::Full;
}
// The names are string literals, so they outlive the string object built on them.
Value type_out(Activation& a, BevelType t) {
    const char* n = t == BevelType::Inner ? "inner" : t == BevelType::Outer ? "outer" : "full";
    return Value::string(AvmString::new_ascii_static(a.gc(), n));
}

// Converts to signed 16.16, cutting toward zero: 1.5 becomes 98304. Values out of range saturate,
// so 40000, which scales to 2621440000, becomes the int32 maximum. The bounds are tested before
// the cast because casting an out-of-range double is undefined.
swf::Fixed16 fixed16(double v) {
    if (std::isnan(v)) return swf::Fixed16{0};
    const double x = std::trunc(v * 65536.0);
    if (x >= 2147483647.0) return swf::Fixed16{std::numeric_limits<int32_t>::max()};
    if (x <= -2147483648.0) return swf::Fixed16{std::numeric_limits<int32_t>::min()};
    return swf::Fixed16{static_cast<int32_t>(x)};
}

}  // namespace filter_values

namespace {

using filter_values::fixed16;

// The drawn strength is signed 8.8: past 127.99609375 it saturates.
swf::Fixed8 filter_strength(uint16_t raw) { return swf::Fixed8{static_cast<int16_t>(std::min<uint16_t>(raw, 32767))}; }
// A negative strength becomes 0; a plain cast would wrap it, turning raw -1 into 65535.
uint16_t strength_from(swf::Fixed8 f) { return f.raw < 0 ? 0 : static_cast<uint16_t>(f.raw); }

// Packs quality into the low four bits and the type into two flags: Inner sets INNER_SHADOW, Full
// sets ON_TOP and Outer sets neither. COMPOSITE_SOURCE is set for every bevel. The mask stops a
// large quality from spilling into the flag bits.
uint8_t bevel_flags(BevelType type, bool knockout, int32_t quality) {
    uint8_t bits = sw::BevelFilterFlags::COMPOSITE_SOURCE | static_cast<uint8_t>(quality & 15);
    if (type == BevelType::Inner) bits |= sw::BevelFilterFlags::INNER_SHADOW;
    if (type == BevelType::Full) bits |= sw::BevelFilterFlags::ON_TOP;
    if (knockout) bits |= sw::BevelFilterFlags::KNOCKOUT;
    return bits;
}
// Inverse of the type part of bevel_flags. ON_TOP is tested first, so a record with both flags set
// reads as Full.
BevelType type_from(uint8_t bits) {
    if (bits & sw::BevelFilterFlags::ON_TOP) return BevelType::Full;
    if (bits & sw::BevelFilterFlags::INNER_SHADOW) return BevelType::Inner;
    return BevelType::Outer;
}

// Builds the record shared by gradient glow and gradient bevel; the caller wraps it to say which
// of the two it is. Only the first count entries are read.
sw::GradientFilter gradient_record(const GradientFilterData& d) {
    sw::GradientFilter f;
    for (uint8_t i = 0; i < d.count; ++i)
        f.colors.push_back(sw::GradientRecord{d.entries[i].ratio, d.entries[i].color});
    f.blur_x = fixed16(d.blur_x);
    f.blur_y = fixed16(d.blur_y);
    f.angle = fixed16(d.angle);
    f.distance = fixed16(d.distance);
    f.strength = filter_strength(d.strength);
    f.flags.bits = bevel_flags(d.type, d.knockout, d.quality);
    return f;
}

// Inverse of gradient_record. The render entry holds ratio then colour and the script entry colour
// then ratio, so the two fields swap places in the initialisers.
GradientFilterData gradient_data(const sw::GradientFilter& f) {
    GradientFilterData d;
    // The script side has a fixed array of kMaxEntries, so colours beyond that number are left out
    // and the loop stays inside the array.
    d.count = static_cast<uint8_t>(std::min(f.colors.size(), GradientFilterData::kMaxEntries));
    for (uint8_t i = 0; i < d.count; ++i) d.entries[i] = GradientFilterEntry{f.colors[i].color, f.colors[i].ratio};
    d.blur_x = f.blur_x.to_f64();
    d.blur_y = f.blur_y.to_f64();
    d.angle = f.angle.to_f64();
    d.distance = f.distance.to_f64();
    d.strength = strength_from(f.strength);
    d.quality = f.flags.bits & 15;
    d.type = type_from(f.flags.bits);
    d.knockout = f.flags.bits & sw::BevelFilterFlags::KNOCKOUT;
    return d;
}

// Moves the data into a collected allocation and erases its type. The kind is then the only record
// of what T was, and readers downcast unchecked by it, so kind and T must match the pairs listed
// in copy_payload.
template <class T>
NativeObject record_payload(pennon_gc::Mutation& mc, K kind, T data) {
    return NativeObject::with_handle(kind, mc.alloc<T>(std::move(data)).erase());
}

// A copy of a filter payload in a fresh record; none for other payloads.
std::optional<NativeObject> copy_payload(pennon_gc::Mutation& mc, const NativeObject& n) {
    // The tag argument carries only the type, so each case can name its T. The source kind is
    // reused, which keeps gradient bevel and gradient glow apart although they share one data
    // type.
    auto copy = [&]<class T>(std::type_identity<T>) {
        return record_payload(mc, n.kind, T(*n.handle.downcast_unchecked<T>()));
    };
    switch (n.kind) {
        case K::DropShadowFilter: return copy(std::type_identity<DropShadowFilterData>{});
        case K::BlurFilter: return copy(std::type_identity<BlurFilterData>{});
        case K::GlowFilter: return copy(std::type_identity<GlowFilterData>{});
        case K::BevelFilter: return copy(std::type_identity<BevelFilterData>{});
        case K::GradientBevelFilter:
        case K::GradientGlowFilter: return copy(std::type_identity<GradientFilterData>{});
        case K::ConvolutionFilter: return copy(std::type_identity<ConvolutionFilterData>{});
        case K::ColorMatrixFilter: return copy(std::type_identity<ColorMatrixFilterData>{});
        case K::DisplacementMapFilter: return copy(std::type_identity<DisplacementMapFilterData>{});
        // clone relies on this empty result to tell filters from other objects.
        default: return std::nullopt;
    }
}

}  // namespace

// Walks from the global object of the given SWF version through flash, the package, the class and
// its prototype, for example flash.filters.BlurFilter.prototype. Scripts can change any of these,
// so a step that is absent or not an object ends the walk with no result.
std::optional<Object> package_prototype(Activation& a, uint8_t swf_version, const char* package, const char* name) {
    auto global = a.host().global_object(swf_version);
    if (!global) return std::nullopt;
    Object at = *global;
    for (const char* step : {"flash", package, name, "prototype"}) {
        auto v = at.get_data(pennon_wstr::WStr::from_latin1(step), swf_version);
        if (!v || !v->is_object()) return std::nullopt;
        at = v->get_object();
    }
    return at;
}

namespace bitmap_filter {

// Copies the payload, so later changes to either object's own fields leave the other alone. The
// class constructor is not run. An object without a filter payload gives Value().
Result<Value> clone(Activation& a, Object this_obj, std::span<const Value>) {
    auto payload = copy_payload(a.gc(), this_obj.storage().native());
    if (!payload) return Value();
    // The prototype comes from the object itself, not from a lookup by class name, so an object
    // with a replaced prototype keeps it in its clone.
    std::optional<Value> proto = this_obj.get_data(pennon_wstr::WStr::from_latin1("__proto__"), a.swf_version());
    return Value::object(Object::new_impl(a.gc(), proto, *payload));
}

// Builds a render filter from the script object's current values; nothing links the two
// afterwards. The kind picks the data type for each unchecked downcast, and an object that is no
// filter gives nothing. The renderer may be null and matters only to the displacement map case.
std::optional<pennon_render::Filter> avm1_to_filter(Object object, pennon_render::RenderBackend* renderer) {
    const NativeObject& n = object.storage().native();
    switch (n.kind) {
        case K::DropShadowFilter: {
            const auto& d = *n.handle.downcast_unchecked<DropShadowFilterData>();
            sw::DropShadowFilter f;
            f.color = d.color;
            f.blur_x = fixed16(d.blur_x);
            f.blur_y = fixed16(d.blur_y);
            f.angle = fixed16(d.angle);
            f.distance = fixed16(d.distance);
            f.strength = filter_strength(d.strength);
            // Quality takes the low five bits and the flags are added to it afterwards, so this
            // assignment has to come first.
            f.flags.bits = static_cast<uint8_t>(d.quality & 31);
            if (d.inner) f.flags.bits |= sw::DropShadowFilterFlags::INNER_SHADOW;
            if (d.knockout) f.flags.bits |= sw::DropShadowFilterFlags::KNOCKOUT;
            // The sense is inverted: the script property hides the source object, while the flag
            // asks for it to be drawn.
            if (!d.hide_object) f.flags.bits |= sw::DropShadowFilterFlags::COMPOSITE_SOURCE;
            return pennon_render::Filter{f};
        }
        case K::BlurFilter: {
            const auto& d = *n.handle.downcast_unchecked<BlurFilterData>();
            sw::BlurFilter f;
            f.blur_x = fixed16(d.blur_x);
            f.blur_y = fixed16(d.blur_y);
            // The blur record keeps quality in its upper five bits: quality 3 is stored as 24, and
            // filter_to_avm1 shifts it back to 3.
            f.flags.bits = static_cast<uint8_t>((d.quality & 31) << 3);
            return pennon_render::Filter{f};
        }
        case K::GlowFilter: {
            const auto& d = *n.handle.downcast_unchecked<GlowFilterData>();
            sw::GlowFilter f;
            f.color = d.color;
            f.blur_x = fixed16(d.blur_x);
            f.blur_y = fixed16(d.blur_y);
            f.strength = filter_strength(d.strength);
            // The glow data has no property for hiding the object, so the source is always drawn.
            f.flags.bits = static_cast<uint8_t>(sw::GlowFilterFlags::COMPOSITE_SOURCE | (d.quality & 31));
            if (d.inner) f.flags.bits |= sw::GlowFilterFlags::INNER_GLOW;
            if (d.knockout) f.flags.bits |= sw::GlowFilterFlags::KNOCKOUT;
            return pennon_render::Filter{f};
        }
        case K::BevelFilter: {
            const auto& d = *n.handle.downcast_unchecked<BevelFilterData>();
            sw::BevelFilter f;
            f.shadow_color = d.shadow;
            f.highlight_color = d.highlight;
            f.blur_x = fixed16(d.blur_x);
            f.blur_y = fixed16(d.blur_y);
            f.angle = fixed16(d.angle);
            f.distance = fixed16(d.distance);
            f.strength = filter_strength(d.strength);
            f.flags.bits = bevel_flags(d.type, d.knockout, d.quality);
            return pennon_render::Filter{f};
        }
        case K::GradientBevelFilter:
            // Both gradient kinds produce the same record type, and the wrapper is what tells the
            // variant's two alternatives apart.
            return pennon_render::Filter{
                pennon_render::GradientBevel{gradient_record(*n.handle.downcast_unchecked<GradientFilterData>())}};
        case K::GradientGlowFilter:
            return pennon_render::Filter{
                pennon_render::GradientGlow{gradient_record(*n.handle.downcast_unchecked<GradientFilterData>())}};
        case K::ConvolutionFilter: {
            const auto& d = *n.handle.downcast_unchecked<ConvolutionFilterData>();
            sw::ConvolutionFilter f;
            // Columns correspond to matrix_x and rows to matrix_y; filter_to_avm1 relies on the
            // same pairing.
            f.num_matrix_cols = d.matrix_x;
            f.num_matrix_rows = d.matrix_y;
            f.matrix = d.matrix;
            f.divisor = d.divisor;
            f.bias = d.bias;
            f.default_color = d.color;
            f.flags.bits = (d.clamp ? sw::ConvolutionFilterFlags::CLAMP : 0) |
                           (d.preserve_alpha ? sw::ConvolutionFilterFlags::PRESERVE_ALPHA : 0);
            return pennon_render::Filter{f};
        }
        case K::ColorMatrixFilter: {
            const auto& d = *n.handle.downcast_unchecked<ColorMatrixFilterData>();
            sw::ColorMatrixFilter f;
            for (size_t i = 0; i < 20; ++i) f.matrix[i] = d.matrix[i];
            return pennon_render::Filter{f};
        }
        case K::DisplacementMapFilter: {
            const auto& d = *n.handle.downcast_unchecked<DisplacementMapFilterData>();
            pennon_render::DisplacementMapFilter f;
            f.color = d.color;
            // The cast keeps the bits, so a negative component survives the trip and comes back
            // the same from the reverse cast.
            f.component_x = static_cast<uint32_t>(d.component_x);
            f.component_y = static_cast<uint32_t>(d.component_y);
            // A handle is asked for only when the map is a bitmap, a renderer is at hand and the
            // bitmap is not disposed. Otherwise the filter is still produced, with its map left
            // unset.
            if (const auto map = bitmap_data::bitmap_of_handle(d.map_bitmap); map && renderer && !(*map)->disposed())
                f.map_bitmap = (*map)->bitmap_handle(*renderer);
            f.map_point_x = d.point_x;
            f.map_point_y = d.point_y;
            f.mode = d.mode;
            f.scale_x = d.scale_x;
            f.scale_y = d.scale_y;
            return pennon_render::Filter{f};
        }
        default: return std::nullopt;
    }
}

// Inverse of avm1_to_filter: builds a fresh script object with a payload of its own for each call.
// The constructor is not run and the filter_values coercions are not applied, so the fields hold
// what the render record says.
Value filter_to_avm1(Activation& a, uint8_t swf_version, const pennon_render::Filter& filter) {
    // Shader filters come from AS3 objects only: AVM1 has no class for them.
    if (std::holds_alternative<pennon_render::ShaderFilter>(filter.value)) return Value::undefined();
    auto& mc = a.gc();
    // The visitor returns the payload together with the class name, so the prototype lookup after
    // it is written once for all kinds.
    const auto [payload, class_name] = std::visit(
        [&](const auto& f) -> std::pair<NativeObject, const char*> {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, sw::DropShadowFilter>) {
                DropShadowFilterData d;
                d.color = f.color;
                d.blur_x = f.blur_x.to_f64();
                d.blur_y = f.blur_y.to_f64();
                d.angle = f.angle.to_f64();
                d.distance = f.distance.to_f64();
                d.strength = strength_from(f.strength);
                d.quality = f.flags.bits & 31;
                d.inner = f.flags.bits & sw::DropShadowFilterFlags::INNER_SHADOW;
                d.knockout = f.flags.bits & sw::DropShadowFilterFlags::KNOCKOUT;
                d.hide_object = !(f.flags.bits & sw::DropShadowFilterFlags::COMPOSITE_SOURCE);
                return {record_payload(mc, K::DropShadowFilter, d), "DropShadowFilter"};
            } else if constexpr (std::is_same_v<T, sw::BlurFilter>) {
                BlurFilterData d;
                d.blur_x = f.blur_x.to_f64();
                d.blur_y = f.blur_y.to_f64();
                d.quality = f.flags.bits >> 3;
                return {record_payload(mc, K::BlurFilter, d), "BlurFilter"};
            } else if constexpr (std::is_same_v<T, sw::GlowFilter>) {
                GlowFilterData d;
                d.color = f.color;
                d.blur_x = f.blur_x.to_f64();
                d.blur_y = f.blur_y.to_f64();
                d.strength = strength_from(f.strength);
                d.quality = f.flags.bits & 31;
                d.inner = f.flags.bits & sw::GlowFilterFlags::INNER_GLOW;
                d.knockout = f.flags.bits & sw::GlowFilterFlags::KNOCKOUT;
                return {record_payload(mc, K::GlowFilter, d), "GlowFilter"};
            } else if constexpr (std::is_same_v<T, sw::BevelFilter>) {
                BevelFilterData d;
                d.shadow = f.shadow_color;
                d.highlight = f.highlight_color;
                d.blur_x = f.blur_x.to_f64();
                d.blur_y = f.blur_y.to_f64();
                d.angle = f.angle.to_f64();
                d.distance = f.distance.to_f64();
                d.strength = strength_from(f.strength);
                // Four bits here, against five for drop shadow and glow, because the bevel record
                // uses the next bit for its type.
                d.quality = f.flags.bits & 15;
                d.type = type_from(f.flags.bits);
                d.knockout = f.flags.bits & sw::BevelFilterFlags::KNOCKOUT;
                return {record_payload(mc, K::BevelFilter, d), "BevelFilter"};
            } else if constexpr (std::is_same_v<T, pennon_render::GradientBevel>) {
                return {record_payload(mc, K::GradientBevelFilter, gradient_data(f.f)), "GradientBevelFilter"};
            } else if constexpr (std::is_same_v<T, pennon_render::GradientGlow>) {
                return {record_payload(mc, K::GradientGlowFilter, gradient_data(f.f)), "GradientGlowFilter"};
            } else if constexpr (std::is_same_v<T, sw::ConvolutionFilter>) {
                ConvolutionFilterData d;
                d.matrix_x = f.num_matrix_cols;
                d.matrix_y = f.num_matrix_rows;
                d.matrix = f.matrix;
                d.divisor = f.divisor;
                d.bias = f.bias;
                d.color = f.default_color;
                d.clamp = f.flags.bits & sw::ConvolutionFilterFlags::CLAMP;
                d.preserve_alpha = f.flags.bits & sw::ConvolutionFilterFlags::PRESERVE_ALPHA;
                return {record_payload(mc, K::ConvolutionFilter, d), "ConvolutionFilter"};
            } else if constexpr (std::is_same_v<T, sw::ColorMatrixFilter>) {
                ColorMatrixFilterData d;
                for (size_t i = 0; i < 20; ++i) d.matrix[i] = f.matrix[i];
                return {record_payload(mc, K::ColorMatrixFilter, d), "ColorMatrixFilter"};
            } else if constexpr (std::is_same_v<T, pennon_render::ShaderFilter>) {
                // The early return above handles this alternative. The branch exists because visit
                // instantiates the lambda for every type, and without it a shader filter would
                // fall into the displacement map code.
                pennon::panic("a shader filter reached AVM1");
            } else {
                DisplacementMapFilterData d;  // the map bitmap is let go
                d.color = f.color;
                d.component_x = static_cast<int32_t>(f.component_x);
                d.component_y = static_cast<int32_t>(f.component_y);
                d.point_x = f.map_point_x;
                d.point_y = f.map_point_y;
                d.mode = f.mode;
                d.scale_x = f.scale_x;
                d.scale_y = f.scale_y;
                return {record_payload(mc, K::DisplacementMapFilter, d), "DisplacementMapFilter"};
            }
        },
        filter.value);
    // The class is looked up at the time of the call, so a prototype replaced by a script is used.
    // If the lookup fails, the object is still made, with its payload but no prototype.
    std::optional<Value> proto;
    if (auto p = package_prototype(a, swf_version, "filters", class_name)) proto = Value::object(*p);
    return Value::object(Object::new_impl(mc, proto, payload));
}

// Returns a new array of new objects on each read, so a script must assign the array back for a
// change to show. Values have been through the render form: a strength of 200 is stored as 51200,
// drawn as 32767 and read back as 127.99609375.
Result<Value> display_filters(Activation& a, Object display) {
    const auto o = display_of(display);
    if (!o) return Value();
    // A copy: scripts that change the list or its objects change nothing here.
    const std::vector<pennon_render::Filter> list = pennon_display::filters(*o);
    std::vector<Value> values;
    values.reserve(list.size());
    // A shader filter adds undefined here and is not skipped, so the other filters keep their
    // positions.
    for (const auto& f : list) values.push_back(filter_to_avm1(a, a.swf_version(), f));
    return Value::object(ArrayBuilder::make(a).with(a, values));
}

// Replaces the whole list. A value that is not an object leaves the new list empty and so removes
// all filters. An error while elements are read returns before set_filters, and the old filters
// stay in place.
Result<void> set_display_filters(Activation& a, Object display, Value value) {
    const auto o = display_of(display);
    if (!o) return {};
    std::vector<pennon_render::Filter> list;
    auto* ctx = update_of(a);
    // Without an update context there is no renderer, and displacement maps are then converted
    // without their bitmap.
    pennon_render::RenderBackend* renderer = ctx ? &ctx->renderer : nullptr;
    if (value.is_object()) {
        // The keys from the last listed to the first (an array's, by index).
        const Object array = value.get_object();
        const std::vector<AvmString> keys = array.get_keys(a, false);
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
            // Each key is charged as a step, so a very long list counts against the script's limit
            // and can end the loop with an error.
            PENNON_TRY_VOID(a.context().count_steps(1));
            // Reading an element can fail, and that error is passed on. A missing element is
            // treated as Value(), and a result that is no filter is dropped, so the list can be
            // shorter than the array.
            auto element = PENNON_TRY(array.get_opt(*k, a, true));
            auto object = PENNON_TRY(element.value_or(Value()).coerce_to_object_or_bare(a));
            if (auto f = avm1_to_filter(object, renderer)) list.push_back(std::move(*f));
        }
    }
    // The cached bitmap is invalidated only when set_filters returns true.
    if (pennon_display::set_filters(*o, std::move(list))) pennon_display::invalidate_cached_bitmap(*o);
    return {};
}

Result<Value> filters_getter(Activation& a, Object this_obj, std::span<const Value>) {
    return display_filters(a, this_obj);
}

Result<Value> filters_setter(Activation& a, Object this_obj, std::span<const Value> args) {
    // A call without arguments changes nothing, whereas an explicit undefined goes on to clear the
    // list.
    if (args.empty()) return Value();
    PENNON_TRY_VOID(set_display_filters(a, this_obj, args[0]));
    return Value();
}

}  // namespace bitmap_filter
}  // namespace pennon_core::avm1::globals

// Script filter objects to render filters: each class's slots read in
// declaration order, converted and limited into the render fields.
#include <cmath>
#include <limits>

#include "core/avm2/array_object.hpp"
#include "core/avm2/flash/display/shader_args.hpp"
#include "core/avm2/flash/filters/filter_conversion.hpp"
#include "core/avm2/flash/filters/map_bitmap.hpp"
#include "core/avm2/flash/filters/shader_object.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/avm2/script_object.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::Object;
using avm2::Result;
using avm2::SystemClass;
using avm2::Value;
namespace st = swf::types;

// An index past the object's slots reads as undefined, so a short object goes through the ordinary
// conversions instead of reading out of bounds.
Value fx_slot(Object o, std::size_t i) {
    const auto& s = o.ptr->slots;
    return i < s.size() ? s[i] : Value::undefined();
}

// A value that is already numeric skips the machine. Any other goes through the full conversion,
// which can run script and so can fail.
Result<double> fx_number(Context& cx, Value v) {
    if (v.is_numeric()) return v.numeric();
    return avm2::to_number_full(*cx.machine, v);
}
Result<uint32_t> fx_u32(Context& cx, Value v) {
    auto n = PENNON_TRY(fx_number(cx, v));
    return avm2::number_to_u32(n);
}
Result<int32_t> fx_i32(Context& cx, Value v) {
    auto n = PENNON_TRY(fx_number(cx, v));
    return avm2::number_to_i32(n);
}

// Truncation toward zero saturated to [lo, hi]; NaN gives 0.
template <class T>
T fx_saturate(double d, double lo, double hi) {
    // NaN compares false with both bounds and would reach the last cast, where converting it to an
    // integer is undefined behaviour. The bounds are tested before casting for the same reason.
    if (std::isnan(d)) return 0;
    d = std::trunc(d);
    if (d < lo) return static_cast<T>(lo);
    if (d > hi) return static_cast<T>(hi);
    return static_cast<T>(d);
}

// The fraction is dropped, not rounded: 0.5 gives 127.5 and is stored as 127. Anything from 1.0 up
// gives 255 and a negative alpha gives 0.
uint8_t fx_alpha(double a) { return fx_saturate<uint8_t>(a * 255.0, 0, 255); }

// Scales to 16.16 bits and saturates at the int32 limits instead of wrapping: 40000 * 65536 is
// over 2147483647, so it is stored as that maximum, just under 32768.
swf::Fixed16 fx_fixed16(double d) {
    return swf::Fixed16::from_bits(
        fx_saturate<int32_t>(d * 65536.0, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
// A blur radius can't be negative: -4 and NaN both become 0, while large values keep the
// saturation of fx_fixed16.
swf::Fixed16 fx_radius(double d) { return fx_fixed16(std::isnan(d) || d < 0 ? 0.0 : d); }
// Script angles are degrees and render angles are radians. 45 gives 0.785398, stored as 51471
// bits. Whole turns are not taken off, so 720 stays about 12.566.
swf::Fixed16 fx_angle(double degrees) { return fx_fixed16(degrees * 0.017453292519943295); }
swf::Fixed8 fx_strength(double d) {
    if (std::isnan(d)) return swf::Fixed8::zero();
    d = std::clamp(d, 0.0, 255.0);
    // The value is held in 8.8 bits: 2.5 becomes 640. The int16 limit is reached before the clamp
    // above matters, so 200, which would need 51200, is stored as 32767, just under 128.
    return swf::Fixed8::from_bits(fx_saturate<int16_t>(d * 256.0, -32768, 32767));
}
// The limit of 15 keeps the pass count within four bits, because the callers pack it into a flags
// byte beside other bits.
uint8_t fx_quality(int32_t q) { return static_cast<uint8_t>(std::clamp(q, 0, 15)); }
// Bits 24 to 31 of the script colour are dropped, since alpha comes from a slot of its own:
// 0xFF8800 gives red 255, green 136, blue 0.
swf::Color fx_color(uint32_t rgb, uint8_t alpha) {
    return swf::Color{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb),
                      alpha};
}

// The reader of one object's slots: the first failing conversion is kept
// and every later read gives a default.
struct SlotReader {
    Context& cx;
    Object o;
    // Once set, this stops number and type_bits from converting anything, so no more script runs
    // through them. The fields filled in after that are placeholders, which done discards.
    std::optional<avm2::Error> failed;

    double number(std::size_t i) {
        if (failed) return 0;
        auto r = fx_number(cx, fx_slot(o, i));
        if (!r) {
            failed = std::move(r.error());
            return 0;
        }
        return *r;
    }
    uint32_t u32(std::size_t i) { return avm2::number_to_u32(number(i)); }
    int32_t i32(std::size_t i) { return avm2::number_to_i32(number(i)); }
    // Needs no look at failed, as a boolean coercion calls no script and can't raise an error.
    bool boolean(std::size_t i) { return avm2::coerce_to_boolean(fx_slot(o, i)); }
    // The bevel placement: "inner", "outer", anything else full.
    uint8_t type_bits(std::size_t i) {
        if (failed) return 0;
        // The slot may hold something other than a string, and its conversion can then run script
        // and fail like a number's.
        auto s = avm2::to_string_full(*cx.machine, fx_slot(o, i));
        if (!s) {
            failed = std::move(s.error());
            return 0;
        }
        const auto w = s->as_wstr();
        if (w == pennon_wstr::WStr::from_latin1("inner"))
            return st::BevelFilterFlags::INNER_SHADOW | st::BevelFilterFlags::COMPOSITE_SOURCE;
        if (w == pennon_wstr::WStr::from_latin1("outer")) return st::BevelFilterFlags::COMPOSITE_SOURCE;
        return st::BevelFilterFlags::COMPOSITE_SOURCE | st::BevelFilterFlags::ON_TOP;
    }
    template <class T>
    Result<T> done(T value) {
        // Moves the kept error out, so a reader is finished once done has been called. Each
        // converter must end here or test failed itself, or the error is lost.
        if (failed) return avm2::fail(std::move(*failed));
        return value;
    }
};

// Accepts real Array objects only. Null, undefined and other objects give none, which the callers
// treat as a list that isn't there rather than as an error.
std::optional<Object> fx_array(Value v) {
    if (v.is_object() && v.as_object().kind == avm2::ObjectKind::ArrayObject) return v.as_object();
    return std::nullopt;
}
uint32_t fx_array_length(Object a) { return static_cast<uint32_t>(avm2::array_data(a).array.borrow()->length()); }

bool fx_is(Context& cx, Object o, SystemClass c) {
    const auto cls = cx.system_classes.get(c);
    // A class that isn't in the system table matches nothing.
    return cls && avm2::is_of_type(o, cls->i_class);
}

Result<st::BevelFilter> fx_bevel(Context& cx, Object o) {
    SlotReader r{cx, o, {}};
    st::BevelFilter f;
    f.angle = fx_angle(r.number(0));
    f.blur_x = fx_radius(r.number(1));
    f.blur_y = fx_radius(r.number(2));
    f.distance = fx_fixed16(r.number(3));
    // Alpha and colour are read in separate statements to keep slot 4 ahead of slot 5. C++ leaves
    // the order of a call's arguments open, and each read may run script.
    const uint8_t highlight_alpha = fx_alpha(r.number(4));
    f.highlight_color = fx_color(r.u32(5), highlight_alpha);
    const bool knockout = r.boolean(6);
    const uint8_t quality = fx_quality(r.i32(7));
    const uint8_t shadow_alpha = fx_alpha(r.number(8));
    f.shadow_color = fx_color(r.u32(9), shadow_alpha);
    f.strength = fx_strength(r.number(10));
    const uint8_t type = r.type_bits(11);
    // The low bits hold the pass count and the others the switches, so "outer" with knockout and
    // quality 3 gives COMPOSITE_SOURCE | KNOCKOUT | 3.
    f.flags.bits = type | (knockout ? st::BevelFilterFlags::KNOCKOUT : 0) | (quality & st::BevelFilterFlags::PASSES);
    return r.done(f);
}

Result<st::BlurFilter> fx_blur(Context& cx, Object o) {
    SlotReader r{cx, o, {}};
    st::BlurFilter f;
    f.blur_x = fx_radius(r.number(0));
    f.blur_y = fx_radius(r.number(1));
    // The blur filter keeps its passes above the three lowest bits: quality 3 is stored as 24, and
    // the largest, 15, as 120, which still fits the byte.
    f.flags.bits = static_cast<uint8_t>(fx_quality(r.i32(2)) << 3);
    return r.done(f);
}

Result<st::ColorMatrixFilter> fx_color_matrix(Context& cx, Object o) {
    st::ColorMatrixFilter f;
    if (auto a = fx_array(fx_slot(o, 0))) {
        // Elements after the twentieth are never converted, so they can't raise an error either.
        const uint32_t n = std::min<uint32_t>(fx_array_length(*a), 20);
        for (uint32_t i = 0; i < n; ++i) {
            auto e = avm2::array_get_index_property(*a, i);
            // A hole leaves the matrix entry at the value a new ColorMatrixFilter has. The same
            // happens if an earlier element's conversion ran script that shortened the array.
            if (!e) continue;
            auto d = PENNON_TRY(fx_number(cx, *e));
            f.matrix[i] = static_cast<float>(d);
        }
    }
    return f;
}

// The stored matrix is at most 255 x 255; the list is sized to what is
// stored, so a product of the script's sizes that wraps or asks for
// gigabytes never reaches the allocator.
Result<st::ConvolutionFilter> fx_convolution(Context& cx, Object o) {
    std::vector<float> matrix;
    if (auto a = fx_array(fx_slot(o, 5))) {
        constexpr std::size_t kStored = 255 * 255;
        // The length is taken once, before any element is converted, so script that grows the
        // array during a conversion can't prolong the loop.
        const uint64_t n = fx_array_length(*a);
        for (uint64_t i = 0; i < n; ++i) {
            if (matrix.size() == kStored) {
                // Past what is stored only the conversions of present
                // elements matter (for the errors they may raise); holes are
                // skipped rather than walked.
                const auto at = avm2::array_data(*a).array.borrow()->next_present(i);
                if (!at || *at >= n) break;
                i = *at;
            }
            auto e = avm2::array_get_index_property(*a, static_cast<uint32_t>(i));
            // Unlike in the colour matrix, a hole among the stored elements is not skipped: it
            // converts as undefined, which gives NaN, and keeps its place so later entries don't
            // shift.
            auto d = PENNON_TRY(fx_number(cx, e.value_or(Value::undefined())));
            if (matrix.size() < kStored) matrix.push_back(static_cast<float>(d));
        }
    }
    // The slots around the matrix are read only after it, so an error from a matrix element
    // returns before any of these conversions run.
    SlotReader r{cx, o, {}};
    const double alpha = r.number(0);
    const double bias = r.number(1);
    const bool clamp = r.boolean(2);
    const uint32_t color = r.u32(3);
    const double divisor = r.number(4);
    const uint32_t mx = r.u32(6);
    const uint32_t my = r.u32(7);
    const bool preserve_alpha = r.boolean(8);
    st::ConvolutionFilter f;
    f.num_matrix_cols = static_cast<uint8_t>(std::min<uint32_t>(mx, 255));
    f.num_matrix_rows = static_cast<uint8_t>(std::min<uint32_t>(my, 255));
    // Makes the list match the limited sizes exactly: for 3 by 3, four elements are padded with
    // zeros to nine, and twelve are cut to nine. A size of 0 empties it.
    matrix.resize(std::size_t{f.num_matrix_cols} * f.num_matrix_rows, 0.0f);
    f.matrix = std::move(matrix);
    f.divisor = static_cast<float>(divisor);
    f.bias = static_cast<float>(bias);
    f.default_color = fx_color(color, fx_alpha(alpha));
    f.flags.bits = (clamp ? st::ConvolutionFilterFlags::CLAMP : 0) |
                   (preserve_alpha ? st::ConvolutionFilterFlags::PRESERVE_ALPHA : 0);
    return r.done(std::move(f));
}

Result<pennon_render::DisplacementMapFilter> fx_displacement(Context& cx, Object o) {
    SlotReader r{cx, o, {}};
    pennon_render::DisplacementMapFilter f;
    const double alpha = r.number(0);
    const uint32_t color = r.u32(1);
    f.component_x = r.u32(2);
    f.component_y = r.u32(3);
    const Value point = fx_slot(o, 5);
    if (point.is_object()) {
        // The point's x and y are the first two slots of whatever object is here. Its reader keeps
        // its own error, which r.done would not see, hence the test below. Without an object the
        // point keeps its defaults.
        SlotReader p{cx, point.as_object(), {}};
        f.map_point_x = p.i32(0);
        f.map_point_y = p.i32(1);
        if (p.failed) return avm2::fail(std::move(*p.failed));
    }
    const Value mode = fx_slot(o, 6);
    // Only a string is matched against the names, and an unknown one is ArgumentError #2008. A
    // mode that isn't a string, such as null, means wrap.
    if (mode.is_string()) {
        const auto w = mode.as_string().as_wstr();
        using M = pennon_render::DisplacementMapFilterMode;
        if (w == pennon_wstr::WStr::from_latin1("clamp")) f.mode = M::Clamp;
        else if (w == pennon_wstr::WStr::from_latin1("color")) f.mode = M::Color;
        else if (w == pennon_wstr::WStr::from_latin1("ignore")) f.mode = M::Ignore;
        else if (w == pennon_wstr::WStr::from_latin1("wrap")) f.mode = M::Wrap;
        else
            return avm2::fail(
                avm2::Error::make(avm2::ErrorClass::ArgumentError, 2008, {pennon_wstr::WStr::from_latin1("mode")}));
    } else {
        f.mode = pennon_render::DisplacementMapFilterMode::Wrap;
    }
    f.scale_x = static_cast<float>(r.number(7));
    f.scale_y = static_cast<float>(r.number(8));
    const Value bitmap = fx_slot(o, 4);
    // A bitmap that yields no handle is not an error: the filter is still returned, with
    // map_bitmap left as it was made.
    if (bitmap.is_object())
        if (auto h = map_bitmap_handle(cx, bitmap.as_object())) f.map_bitmap = *h;
    f.viewscale_x = 1.0f;
    f.viewscale_y = 1.0f;
    f.color = fx_color(color, fx_alpha(alpha));
    return r.done(std::move(f));
}

}  // namespace

Result<st::DropShadowFilter> avm2_to_drop_shadow_filter(Context& cx, Object o) {
    SlotReader r{cx, o, {}};
    st::DropShadowFilter f;
    const uint8_t alpha = fx_alpha(r.number(0));
    f.angle = fx_angle(r.number(1));
    f.blur_x = fx_radius(r.number(2));
    f.blur_y = fx_radius(r.number(3));
    f.color = fx_color(r.u32(4), alpha);
    f.distance = fx_fixed16(r.number(5));
    const bool hide_object = r.boolean(6);
    const bool inner = r.boolean(7);
    const bool knockout = r.boolean(8);
    const uint8_t quality = fx_quality(r.i32(9));
    f.strength = fx_strength(r.number(10));
    using F = st::DropShadowFilterFlags;
    // The hideObject switch is stored inverted: the source is composited unless the script hides
    // it. fb_drop_shadow inverts it again on the way back.
    f.flags.bits = (inner ? F::INNER_SHADOW : 0) | (knockout ? F::KNOCKOUT : 0) |
                   (hide_object ? 0 : F::COMPOSITE_SOURCE) | (quality & F::PASSES);
    return r.done(f);
}

Result<st::GlowFilter> avm2_to_glow_filter(Context& cx, Object o) {
    SlotReader r{cx, o, {}};
    st::GlowFilter f;
    const uint8_t alpha = fx_alpha(r.number(0));
    f.blur_x = fx_radius(r.number(1));
    f.blur_y = fx_radius(r.number(2));
    f.color = fx_color(r.u32(3), alpha);
    const bool inner = r.boolean(4);
    const bool knockout = r.boolean(5);
    const uint8_t quality = fx_quality(r.i32(6));
    f.strength = fx_strength(r.number(7));
    using F = st::GlowFilterFlags;
    // COMPOSITE_SOURCE is set in every case, since a glow has no slot for hiding the object.
    f.flags.bits =
        (inner ? F::INNER_GLOW : 0) | (knockout ? F::KNOCKOUT : 0) | F::COMPOSITE_SOURCE | (quality & F::PASSES);
    return r.done(f);
}

Result<st::GradientFilter> avm2_to_gradient_filter(Context& cx, Object o) {
    st::GradientFilter f;
    auto alphas = fx_array(fx_slot(o, 0));
    auto colors = fx_array(fx_slot(o, 4));
    auto ratios = fx_array(fx_slot(o, 8));
    // All three lists are needed; if one is missing, the filter has no colour stops but its other
    // fields are still read.
    if (alphas && colors && ratios) {
        // Colours and ratios decide the number of stops, and alphas do not: three colours, two
        // ratios and one alpha give two stops, the second fully opaque.
        const uint32_t n = std::min(fx_array_length(*colors), fx_array_length(*ratios));
        const uint32_t alphas_length = fx_array_length(*alphas);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t rgb = 0;
            if (auto e = avm2::array_get_index_property(*colors, i)) {
                auto c = PENNON_TRY(fx_u32(cx, *e));
                rgb = c;
            }
            // A hole inside the alpha list means transparent, while a stop beyond the list's end
            // means opaque.
            uint8_t alpha = i < alphas_length ? 0 : 255;
            if (auto e = avm2::array_get_index_property(*alphas, i)) {
                auto a = PENNON_TRY(fx_number(cx, *e));
                const float scaled = static_cast<float>(a) * 255.0f;
                alpha = fx_saturate<uint8_t>(scaled, 0, 255);
            }
            uint8_t ratio = 0;
            if (auto e = avm2::array_get_index_property(*ratios, i)) {
                auto q = PENNON_TRY(fx_i32(cx, *e));
                // Clamped after the integer conversion, so 300 becomes 255 and -5 becomes 0 rather
                // than wrapping in the byte.
                ratio = static_cast<uint8_t>(std::clamp(q, 0, 255));
            }
            f.colors.push_back(st::GradientRecord{ratio, fx_color(rgb, alpha)});
        }
    }
    SlotReader r{cx, o, {}};
    f.angle = fx_angle(r.number(1));
    f.blur_x = fx_radius(r.number(2));
    f.blur_y = fx_radius(r.number(3));
    f.distance = fx_fixed16(r.number(5));
    const bool knockout = r.boolean(6);
    const uint8_t quality = fx_quality(r.i32(7));
    f.strength = fx_strength(r.number(9));
    const uint8_t type = r.type_bits(10);
    f.flags.bits = type | (knockout ? st::BevelFilterFlags::KNOCKOUT : 0) | (quality & st::BevelFilterFlags::PASSES);
    return r.done(std::move(f));
}

Result<pennon_render::ShaderFilter> avm2_to_shader_filter(Context& cx, Object o) {
    pennon_render::ShaderFilter f;
    SlotReader r{cx, o, {}};
    f.bottom_extension = r.i32(0);
    f.left_extension = r.i32(1);
    f.right_extension = r.i32(2);
    f.top_extension = r.i32(3);
    // Tested here and not at the end, so that a failed extension is reported ahead of a missing
    // shader and before the shader's arguments are gathered.
    if (r.failed) return avm2::fail(std::move(*r.failed));
    // The shader is the last slot, after the four extensions.
    const Value shader = fx_slot(o, 4);
    if (!shader.is_object())
        return avm2::fail(
            avm2::Error::make(avm2::ErrorClass::TypeError, 2007, {pennon_wstr::WStr::from_latin1("shader")}));
    // The root lets the render filter refer to the script's Shader. It stays local until the
    // arguments are known, so a failure there drops it with the unfinished filter.
    auto wrapper = ObjectWrapper::stash(update_context(cx), shader.as_object());
    auto args = PENNON_TRY(get_shader_args(cx, shader.as_object()));
    f.shader_object = std::move(wrapper);
    f.shader = std::move(args.shader);
    f.shader_args = std::move(args.arguments);
    return f;
}

Result<pennon_render::Filter> FilterAvm2Ext::from_avm2_object(Context& cx, Object o) {
    using pennon_render::Filter;
    // Lifts a converter's own result type into the Filter variant, passing an error through
    // unchanged.
    auto wrap = [](auto r) -> Result<Filter> {
        PENNON_TRY_VOID(r);
        return Filter{std::move(*r)};
    };
    if (fx_is(cx, o, SystemClass::flash_filters_BevelFilter)) return wrap(fx_bevel(cx, o));
    if (fx_is(cx, o, SystemClass::flash_filters_BlurFilter)) return wrap(fx_blur(cx, o));
    if (fx_is(cx, o, SystemClass::flash_filters_ColorMatrixFilter)) return wrap(fx_color_matrix(cx, o));
    if (fx_is(cx, o, SystemClass::flash_filters_ConvolutionFilter)) return wrap(fx_convolution(cx, o));
    if (fx_is(cx, o, SystemClass::flash_filters_DisplacementMapFilter)) return wrap(fx_displacement(cx, o));
    if (fx_is(cx, o, SystemClass::flash_filters_DropShadowFilter)) return wrap(avm2_to_drop_shadow_filter(cx, o));
    if (fx_is(cx, o, SystemClass::flash_filters_GlowFilter)) return wrap(avm2_to_glow_filter(cx, o));
    if (fx_is(cx, o, SystemClass::flash_filters_GradientBevelFilter)) {
        auto g = PENNON_TRY(avm2_to_gradient_filter(cx, o));
        // Both gradient classes convert to the same struct, so the wrapper type is what records
        // which class it was. as_avm2_object picks the constructor from it.
        return Filter{pennon_render::GradientBevel{std::move(g)}};
    }
    if (fx_is(cx, o, SystemClass::flash_filters_GradientGlowFilter)) {
        auto g = PENNON_TRY(avm2_to_gradient_filter(cx, o));
        return Filter{pennon_render::GradientGlow{std::move(g)}};
    }
    if (fx_is(cx, o, SystemClass::flash_filters_ShaderFilter)) return wrap(avm2_to_shader_filter(cx, o));
    return avm2::fail(
        avm2::Error::make(avm2::ErrorClass::ArgumentError, 2005,
                          {pennon_wstr::WStr::from_latin1("0"), pennon_wstr::WStr::from_latin1("Filter")}));
}

}  // namespace pennon_avm2_flash

// Render filters to new script filter objects, made by their classes'
// constructors so they are what a script's `new` makes.
#include <vector>

#include "base/panic.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/filters/filter_conversion.hpp"
#include "core/avm2/flash/filters/shader_object.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::Result;
using avm2::SystemClass;
using avm2::Value;
namespace st = swf::types;

// Undoes fx_fixed16 by dividing the raw bits: 262144 gives 4.
Value fb_fixed16(swf::Fixed16 f) { return Value::number(f.get() / 65536.0); }
// Radians back to degrees. What fx_angle cut off doesn't return: 45 was stored as 51471 bits and
// comes back as about 44.99925.
Value fb_angle(swf::Fixed16 f) { return Value::number(f.get() / 65536.0 * 57.29577951308232); }
Value fb_fixed8(swf::Fixed8 f) { return Value::number(f.get() / 256.0); }
// The colour's alpha is left out and travels as a separate argument through fb_alpha. The result
// is at most 0xFFFFFF, so it always fits a positive int.
Value fb_rgb(swf::Color c) { return Value::integer((int32_t{c.r} << 16) | (int32_t{c.g} << 8) | c.b); }
// Gives one of 256 steps, so an alpha set to 0.5 and stored as 127 reads back as about 0.498.
Value fb_alpha(swf::Color c) { return Value::number(c.a / 255.0); }
Value fb_u32(uint32_t u) {
    // From 0x80000000 up, a cast to int32 would turn negative, so the value is made a Number:
    // 0xFFFFFFFF reads as 4294967295, not -1.
    return u < 0x80000000u ? Value::integer(static_cast<int32_t>(u)) : Value::number(static_cast<double>(u));
}
Value fb_type(Context& cx, uint8_t flags) {
    // The reverse of type_bits. ON_TOP is tested first, so it wins when INNER_SHADOW is set as
    // well, and flags with neither mean "outer".
    if (flags & st::BevelFilterFlags::ON_TOP) return string_value(cx, "full");
    if (flags & st::BevelFilterFlags::INNER_SHADOW) return string_value(cx, "inner");
    return string_value(cx, "outer");
}

Result<Value> fb_bevel(Context& cx, const st::BevelFilter& f) {
    // These follow the parameter order of the script constructor, distance first, and not the slot
    // order that fx_bevel reads by. The two orders must not be mixed up when a field is added.
    const Value args[] = {fb_fixed16(f.distance),    fb_angle(f.angle),
                          fb_rgb(f.highlight_color), fb_alpha(f.highlight_color),
                          fb_rgb(f.shadow_color),    fb_alpha(f.shadow_color),
                          fb_fixed16(f.blur_x),      fb_fixed16(f.blur_y),
                          fb_fixed8(f.strength),     Value::integer(f.flags.bits & 0x0F),
                          fb_type(cx, f.flags.bits), Value::boolean(f.flags.bits & st::BevelFilterFlags::KNOCKOUT)};
    return construct_system(cx, SystemClass::flash_filters_BevelFilter, args);
}

Result<Value> fb_blur(Context& cx, const st::BlurFilter& f) {
    // Shifting by three undoes the packing of fx_blur: 24 gives quality 3.
    const Value args[] = {fb_fixed16(f.blur_x), fb_fixed16(f.blur_y), Value::integer(f.flags.bits >> 3)};
    return construct_system(cx, SystemClass::flash_filters_BlurFilter, args);
}

Result<Value> fb_color_matrix(Context& cx, const st::ColorMatrixFilter& f) {
    std::vector<Value> entries;
    // Entries were stored as floats, so widening shows their rounding: 0.1 comes back as about
    // 0.100000001.
    for (float e : f.matrix) entries.push_back(Value::number(e));
    auto array = new_array(cx, entries);
    // A failed array creation is already a Result of the right type, so it is returned as it is
    // and no filter is constructed.
    if (!array) return array;
    const Value args[] = {*array};
    return construct_system(cx, SystemClass::flash_filters_ColorMatrixFilter, args);
}

Result<Value> fb_convolution(Context& cx, const st::ConvolutionFilter& f) {
    std::vector<Value> entries;
    entries.reserve(f.matrix.size());
    for (float e : f.matrix) entries.push_back(Value::number(e));
    auto array = new_array(cx, entries);
    if (!array) return array;
    // Columns go before rows, as the constructor takes matrixX and then matrixY. Preserve-alpha
    // likewise goes before clamp, the reverse of the order in which fx_convolution reads them.
    const Value args[] = {Value::integer(f.num_matrix_cols),
                          Value::integer(f.num_matrix_rows),
                          *array,
                          Value::number(f.divisor),
                          Value::number(f.bias),
                          Value::boolean(f.flags.bits & st::ConvolutionFilterFlags::PRESERVE_ALPHA),
                          Value::boolean(f.flags.bits & st::ConvolutionFilterFlags::CLAMP),
                          fb_rgb(f.default_color),
                          fb_alpha(f.default_color)};
    return construct_system(cx, SystemClass::flash_filters_ConvolutionFilter, args);
}

Result<Value> fb_displacement(Context& cx, const pennon_render::DisplacementMapFilter& f) {
    const Value point_args[] = {Value::integer(f.map_point_x), Value::integer(f.map_point_y)};
    // The point is itself a script object and must exist before the filter's arguments can be
    // listed; if its constructor fails, that error is the result.
    auto point = construct_system(cx, SystemClass::flash_geom_Point, point_args);
    if (!point) return point;
    using M = pennon_render::DisplacementMapFilterMode;
    // The names are those fx_displacement accepts, so a mode survives the trip both ways. Wrap is
    // what remains when no other matches.
    const char* mode = f.mode == M::Clamp    ? "clamp"
                       : f.mode == M::Color  ? "color"
                       : f.mode == M::Ignore ? "ignore"
                                             : "wrap";
    // The first argument is the map bitmap. The render filter's handle is not turned back into a
    // BitmapData, so null is passed.
    const Value args[] = {Value::null(),
                          *point,
                          fb_u32(f.component_x),
                          fb_u32(f.component_y),
                          Value::number(f.scale_x),
                          Value::number(f.scale_y),
                          string_value(cx, mode),
                          fb_rgb(f.color),
                          fb_alpha(f.color)};
    return construct_system(cx, SystemClass::flash_filters_DisplacementMapFilter, args);
}

Result<Value> fb_drop_shadow(Context& cx, const st::DropShadowFilter& f) {
    using F = st::DropShadowFilterFlags;
    // The masked flag bits are turned into true or false by Value::boolean's parameter. The last
    // argument, hideObject, is true when COMPOSITE_SOURCE is absent.
    const Value args[] = {fb_fixed16(f.distance),
                          fb_angle(f.angle),
                          fb_rgb(f.color),
                          fb_alpha(f.color),
                          fb_fixed16(f.blur_x),
                          fb_fixed16(f.blur_y),
                          fb_fixed8(f.strength),
                          Value::integer(f.flags.bits & F::PASSES),
                          Value::boolean(f.flags.bits & F::INNER_SHADOW),
                          Value::boolean(f.flags.bits & F::KNOCKOUT),
                          Value::boolean(!(f.flags.bits & F::COMPOSITE_SOURCE))};
    return construct_system(cx, SystemClass::flash_filters_DropShadowFilter, args);
}

Result<Value> fb_glow(Context& cx, const st::GlowFilter& f) {
    using F = st::GlowFilterFlags;
    // A glow's constructor starts with the colour, having no distance or angle. COMPOSITE_SOURCE
    // has no argument here and is not read.
    const Value args[] = {fb_rgb(f.color),
                          fb_alpha(f.color),
                          fb_fixed16(f.blur_x),
                          fb_fixed16(f.blur_y),
                          fb_fixed8(f.strength),
                          Value::integer(f.flags.bits & F::PASSES),
                          Value::boolean(f.flags.bits & F::INNER_GLOW),
                          Value::boolean(f.flags.bits & F::KNOCKOUT)};
    return construct_system(cx, SystemClass::flash_filters_GlowFilter, args);
}

}  // namespace

// Splits the stops into three parallel arrays of equal length, where index i of each belongs to
// stop i. A filter without stops gives three empty arrays, not null. The caller's cls chooses
// between bevel and glow, whose arguments are the same.
Result<Value> gradient_filter_to_avm2(Context& cx, const st::GradientFilter& f, SystemClass cls) {
    std::vector<Value> colors, alphas, ratios;
    for (const auto& stop : f.colors) {
        colors.push_back(fb_rgb(stop.color));
        alphas.push_back(fb_alpha(stop.color));
        ratios.push_back(Value::integer(stop.ratio));
    }
    auto colors_array = new_array(cx, colors);
    // Each array is checked before it is dereferenced below, and the first failure ends the
    // conversion.
    if (!colors_array) return colors_array;
    auto alphas_array = new_array(cx, alphas);
    if (!alphas_array) return alphas_array;
    auto ratios_array = new_array(cx, ratios);
    if (!ratios_array) return ratios_array;
    const Value args[] = {fb_fixed16(f.distance),
                          fb_angle(f.angle),
                          *colors_array,
                          *alphas_array,
                          *ratios_array,
                          fb_fixed16(f.blur_x),
                          fb_fixed16(f.blur_y),
                          fb_fixed8(f.strength),
                          Value::integer(f.flags.bits & 0x0F),
                          fb_type(cx, f.flags.bits),
                          Value::boolean(f.flags.bits & st::BevelFilterFlags::KNOCKOUT)};
    return construct_system(cx, cls, args);
}

Result<Value> FilterAvm2Ext::as_avm2_object(const pennon_render::Filter& f, Context& cx) {
    // One overload for each kind of filter the variant can hold. std::visit needs a match for
    // every alternative, so a new filter type without an overload here stops the build.
    struct Visit {
        Context& cx;
        Result<Value> operator()(const st::BevelFilter& v) { return fb_bevel(cx, v); }
        Result<Value> operator()(const st::BlurFilter& v) { return fb_blur(cx, v); }
        Result<Value> operator()(const st::ColorMatrixFilter& v) { return fb_color_matrix(cx, v); }
        Result<Value> operator()(const st::ConvolutionFilter& v) { return fb_convolution(cx, v); }
        Result<Value> operator()(const pennon_render::DisplacementMapFilter& v) { return fb_displacement(cx, v); }
        Result<Value> operator()(const st::DropShadowFilter& v) { return fb_drop_shadow(cx, v); }
        Result<Value> operator()(const st::GlowFilter& v) { return fb_glow(cx, v); }
        Result<Value> operator()(const pennon_render::GradientBevel& v) {
            return gradient_filter_to_avm2(cx, v.f, SystemClass::flash_filters_GradientBevelFilter);
        }
        Result<Value> operator()(const pennon_render::GradientGlow& v) {
            return gradient_filter_to_avm2(cx, v.f, SystemClass::flash_filters_GradientGlowFilter);
        }
        // The filter's own Shader; the extensions are the constructor's.
        Result<Value> operator()(const pennon_render::ShaderFilter& v) {
            // The cast gives null both for an empty shader_object and for a ShaderObject of
            // another class. Neither has a script Shader to pass on, so both end in the panic.
            const auto* wrapper = dynamic_cast<const ObjectWrapper*>(v.shader_object.get());
            if (!wrapper) pennon::panic("a shader filter of this player holds no script shader");
            // Fetches the object through the root that avm2_to_shader_filter stored, so the new
            // filter refers to that same Shader and not to a copy.
            const Value args[] = {Value::object(wrapper->fetch(update_context(cx)))};
            return construct_system(cx, SystemClass::flash_filters_ShaderFilter, args);
        }
    };
    return std::visit(Visit{cx}, f.value);
}

}  // namespace pennon_avm2_flash

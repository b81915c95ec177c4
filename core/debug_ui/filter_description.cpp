/*
 * Turns a render filter into one line of text by visiting the variant it holds. A visitor has one
 * overload per filter kind, and each writes the kind's name followed by its fields in braces.
 * Small helpers format colours and fixed-point numbers alike everywhere, and the two gradient
 * kinds share one formatter. Nothing is kept between calls.
 */
#include "core/debug_ui/filter_description.hpp"

#include <fmt/format.h>

namespace pennon_debug_ui {

namespace {

// Two hex digits per channel with alpha last: red 255, green 128, blue 0, alpha 255 gives
// Color(0xff8000ff).
std::string color_text(const swf::Color& c) {
    return fmt::format("Color(0x{:02x}{:02x}{:02x}{:02x})", c.r, c.g, c.b, c.a);
}

// Prints the real value, not the raw integer: a 16.16 raw value of 0x18000 reads 1.5.
std::string fixed16_text(swf::Fixed16 v) { return fmt::format("{}", v.to_f64()); }
std::string fixed8_value(swf::Fixed8 v) { return fmt::format("{}", v.to_f64()); }

// Both gradient filters carry the same data, so only the kind's name differs between them.
std::string gradient_text(const char* kind, const swf::types::GradientFilter& f) {
    std::string colors;
    for (const auto& r : f.colors) {
        // The separator goes in front of every stop but the first, giving "Color(0xff0000ff) at 0,
        // Color(0x0000ffff) at 255". With no stops the list prints as [].
        if (!colors.empty()) colors += ", ";
        colors += fmt::format("{} at {}", color_text(r.color), r.ratio);
    }
    // Doubled braces are fmt's escape for a literal brace; a single one would be read as a
    // placeholder.
    return fmt::format(
        "{} {{ colors: [{}], blur_x: {}, blur_y: {}, angle: {}, distance: {}, strength: {}, flags: 0x{:02x} }}", kind,
        colors, fixed16_text(f.blur_x), fixed16_text(f.blur_y), fixed16_text(f.angle), fixed16_text(f.distance),
        fixed8_value(f.strength), f.flags.bits);
}

// std::visit must be able to call this for every alternative of the variant, so a new filter kind
// needs an overload here before the code compiles.
struct FilterDescriber {
    std::string operator()(const swf::types::BevelFilter& f) const {
        return fmt::format(
            "BevelFilter {{ shadow_color: {}, highlight_color: {}, blur_x: {}, blur_y: {}, angle: {}, distance: {}, "
            "strength: {}, flags: 0x{:02x} }}",
            color_text(f.shadow_color), color_text(f.highlight_color), fixed16_text(f.blur_x), fixed16_text(f.blur_y),
            fixed16_text(f.angle), fixed16_text(f.distance), fixed8_value(f.strength), f.flags.bits);
    }
    std::string operator()(const swf::types::BlurFilter& f) const {
        return fmt::format("BlurFilter {{ blur_x: {}, blur_y: {}, flags: 0x{:02x} }}", fixed16_text(f.blur_x),
                           fixed16_text(f.blur_y), f.flags.bits);
    }
    std::string operator()(const swf::types::ColorMatrixFilter& f) const {
        return fmt::format("ColorMatrixFilter {{ matrix: [{}] }}", fmt::join(f.matrix, ", "));
    }
    // The matrix is printed as one flat list in stored order; the row and column counts before it
    // tell how to split it.
    std::string operator()(const swf::types::ConvolutionFilter& f) const {
        return fmt::format(
            "ConvolutionFilter {{ num_matrix_rows: {}, num_matrix_cols: {}, matrix: [{}], divisor: {}, bias: {}, "
            "default_color: {}, flags: 0x{:02x} }}",
            f.num_matrix_rows, f.num_matrix_cols, fmt::join(f.matrix, ", "), f.divisor, f.bias,
            color_text(f.default_color), f.flags.bits);
    }
    // The mode is cast to int because fmt does not format a scoped enum by itself, so it appears
    // as its number.
    std::string operator()(const pennon_render::DisplacementMapFilter& f) const {
        return fmt::format(
            "DisplacementMapFilter {{ color: {}, component_x: {}, component_y: {}, map_point_x: {}, map_point_y: {}, "
            "mode: {}, scale_x: {}, scale_y: {} }}",
            color_text(f.color), f.component_x, f.component_y, f.map_point_x, f.map_point_y, static_cast<int>(f.mode),
            f.scale_x, f.scale_y);
    }
    std::string operator()(const swf::types::DropShadowFilter& f) const {
        return fmt::format(
            "DropShadowFilter {{ color: {}, blur_x: {}, blur_y: {}, angle: {}, distance: {}, strength: {}, flags: "
            "0x{:02x} }}",
            color_text(f.color), fixed16_text(f.blur_x), fixed16_text(f.blur_y), fixed16_text(f.angle),
            fixed16_text(f.distance), fixed8_value(f.strength), f.flags.bits);
    }
    std::string operator()(const swf::types::GlowFilter& f) const {
        return fmt::format("GlowFilter {{ color: {}, blur_x: {}, blur_y: {}, strength: {}, flags: 0x{:02x} }}",
                           color_text(f.color), fixed16_text(f.blur_x), fixed16_text(f.blur_y),
                           fixed8_value(f.strength), f.flags.bits);
    }
    std::string operator()(const pennon_render::GradientBevel& f) const {
        return gradient_text("GradientBevelFilter", f.f);
    }
    std::string operator()(const pennon_render::GradientGlow& f) const {
        return gradient_text("GradientGlowFilter", f.f);
    }
    // Shader arguments are given only as a count; their names and values are not listed.
    std::string operator()(const pennon_render::ShaderFilter& f) const {
        return fmt::format(
            "ShaderFilter {{ bottom_extension: {}, left_extension: {}, right_extension: {}, top_extension: {}, "
            "arguments: {} }}",
            f.bottom_extension, f.left_extension, f.right_extension, f.top_extension, f.shader_args.size());
    }
};

}  // namespace

std::string filter_description(const pennon_render::Filter& filter) {
    return std::visit(FilterDescriber{}, filter.value);
}

}  // namespace pennon_debug_ui

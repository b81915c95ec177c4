#pragma once
// Gradient and image painters of both kernels. A painter is made for one run
// of columns at its start point (the centre of the run's top-left pixel plus
// the fill's origin) and paints whole columns left to right.
#include <cstdint>
#include <optional>
#include <span>

#include "strata/common/paint.hpp"
#include "strata/cpu/fine/kernel.hpp"

namespace strata_cpu::fine {

using strata_common::EncodedGradient;
using strata_common::EncodedImage;
using strata_common::Pixmap;

// One gradient position per pixel, in buffer order, for whole pairs of columns
// (the first t.size() / 8 * 8 entries).
void calculate_t_vals(Level level, const EncodedGradient& g, double sx, double sy, std::span<float> t);

// Strip radials and focal radials that are not well behaved can leave
// positions undefined; they take the float table's painter in both kernels.
bool gradient_may_be_undefined(const EncodedGradient& g);

// Float painter: groups of 8 pixels; needs one position per painted pixel.
void paint_gradient_f32(Level level, const EncodedGradient& g, std::span<const float> t, std::span<float> out);
// Byte kernel: the byte table painter (groups of 16 pixels) or, for gradients
// that may be undefined, the float table converted to bytes (groups of 8).
void paint_gradient_u8(Level level, const EncodedGradient& g, std::span<const float> t, std::span<std::uint8_t> out);

// Blurred rounded rectangle: float output in steps of 8 pixels (32 floats),
// bytes in steps of 16 pixels (64 bytes); tails are left alone.
void paint_blurred_rounded_rect_f32(Level level, const strata_common::EncodedBlurredRoundedRectangle& r, double sx,
                                    double sy, std::span<float> out);
void paint_blurred_rounded_rect_u8(Level level, const strata_common::EncodedBlurredRoundedRectangle& r, double sx,
                                   double sy, std::span<std::uint8_t> out);

enum class ImagePainterKind : std::uint8_t {
    TexelCopy,
    PlainNN,
    NN,
    Bilinear,       // float bilinear in F32Kernel, byte bilinear in U8Kernel
    PlainBilinear,  // U8Kernel only: axis-aligned byte bilinear
    Bicubic,
};

// |x_advance.y| and |y_advance.x| within 2^-12 (as 32-bit floats).
bool image_axis_aligned(const EncodedImage& image);

struct TexelCopyPainter {
    const Pixmap* pixmap = nullptr;
    std::int64_t x0 = 0, last = 0;
    std::uint32_t row_offset[4]{};
    // Nothing unless the image is an identity-scaled, padded copy with pixel
    // centres clear of texel edges.
    static std::optional<TexelCopyPainter> make(const EncodedImage& image, const Pixmap& pixmap, double sx, double sy);
    void paint_f32(std::span<float> out) const;
    void paint_u8(Level level, std::span<std::uint8_t> out) const;
};

// The painter each kernel uses for the image.
ImagePainterKind choose_image_painter_f32(const EncodedImage& image, const Pixmap& pixmap, double sx, double sy);
ImagePainterKind choose_image_painter_u8(const EncodedImage& image, const Pixmap& pixmap, double sx, double sy);

// Paints out.size() / 16 columns with the given painter.
void paint_image_f32(Level level, ImagePainterKind kind, const EncodedImage& image, const Pixmap& pixmap, double sx,
                     double sy, std::span<float> out);
void paint_image_u8(Level level, ImagePainterKind kind, const EncodedImage& image, const Pixmap& pixmap, double sx,
                    double sy, std::span<std::uint8_t> out);

}  // namespace strata_cpu::fine

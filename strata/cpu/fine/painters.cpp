/*
 * Checks and unpacks encoded gradients, blurred rectangles and images, then hands them to the
 * bodies of the chosen level. For gradients, calculate_t_vals first fills one position per pixel,
 * and paint_gradient_f32 or paint_gradient_u8 then turns those positions into colours through the
 * ramp's table. For images, a choose function picks the painter kind and the matching paint
 * function runs it; both must see the same image, pixmap and start point, because the texel copy
 * painter is built afresh in each. Sizes are rounded down to whole groups here, before a body sees
 * a pointer.
 */
#include "strata/cpu/fine/painters.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <variant>

#include "base/panic.hpp"
#include "strata/cpu/fine/dispatch.hpp"
#include "strata/cpu/fine/level.hpp"

namespace strata_cpu::fine {

namespace {

// Equal to EPS in paint_encode.cpp. gradient_may_be_undefined repeats the encoder's test on fr1,
// so with different values its answer could disagree with the has_undefined flag stored in the
// gradient.
constexpr float kTol = 0.000244140625f;

// Flattens the nested variants into a number plus a few floats. Value-initialisation matters:
// fields that a kind doesn't use reach the body as zero.
GradParams grad_params(const EncodedGradient& g) {
    GradParams p{};
    p.a = g.transform.a, p.b = g.transform.b, p.c = g.transform.c;
    p.d = g.transform.d, p.e = g.transform.e, p.f = g.transform.f;
    p.xa[0] = static_cast<float>(g.x_advance[0]), p.xa[1] = static_cast<float>(g.x_advance[1]);
    p.ya[0] = static_cast<float>(g.y_advance[0]), p.ya[1] = static_cast<float>(g.y_advance[1]);
    if (std::holds_alternative<strata_common::LinearKind>(g.kind)) {
        p.kind = 0;
    } else if (const auto* s = std::get_if<strata_common::SweepKind>(&g.kind)) {
        p.kind = 4, p.p0 = s->start_angle, p.p1 = s->inv_angle_delta;
    } else {
        // Whatever is neither linear nor sweep must be radial; std::get throws if a further
        // alternative is ever added without a branch here.
        const auto& r = std::get<strata_common::RadialKind>(g.kind);
        if (const auto* k = std::get_if<strata_common::RadialRadial>(&r)) {
            p.kind = 1, p.p0 = k->bias, p.p1 = k->scale;
        } else if (const auto* k2 = std::get_if<strata_common::RadialStrip>(&r)) {
            p.kind = 2, p.p0 = k2->scaled_r0_squared;
        } else {
            const auto& f = std::get<strata_common::RadialFocal>(r);
            p.kind = 3, p.p0 = f.fp0, p.p1 = f.fp1;
            p.fr1 = f.focal_data.fr1, p.f_focal_x = f.focal_data.f_focal_x, p.swapped = f.focal_data.f_is_swapped;
        }
    }
    return p;
}

ImgParams img_params(const EncodedImage& im, const Pixmap& pm, double sx, double sy) {
    // The bodies index texels without checks, so the pixmap is vetted here. The width is widened
    // before the multiplication so that the product isn't formed in a narrower type and can't wrap
    // to a small number that passes.
    if (pm.width == 0 || pm.height == 0 || pm.buf.size() < std::size_t{pm.width} * pm.height)
        pennon::panic("image painter needs a pixmap of at least one texel");
    ImgParams p{};
    p.texels = pm.buf.data();
    p.width = pm.width, p.height = pm.height;
    p.a = im.transform.a, p.b = im.transform.b, p.c = im.transform.c;
    p.d = im.transform.d, p.e = im.transform.e, p.f = im.transform.f;
    p.xa[0] = static_cast<float>(im.x_advance[0]), p.xa[1] = static_cast<float>(im.x_advance[1]);
    p.ya[0] = static_cast<float>(im.y_advance[0]), p.ya[1] = static_cast<float>(im.y_advance[1]);
    p.sx = sx, p.sy = sy;
    p.x_extend = static_cast<std::uint8_t>(im.sampler.x_extend);
    p.y_extend = static_cast<std::uint8_t>(im.sampler.y_extend);
    return p;
}

// Floor that saturates instead of overflowing, because casting an out-of-range double to an
// integer is undefined behaviour. NaN gives 0.
std::int64_t floor_i64(double v) {
    if (std::isnan(v)) return 0;
    const double f = std::floor(v);
    if (f <= -9223372036854775808.0) return INT64_MIN;
    // The bound is 2^63 with >=, as INT64_MAX has no exact double; the largest double below 2^63
    // still casts correctly.
    if (f >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<std::int64_t>(f);
}

std::int64_t clamp_i64(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    // An inverted range panics rather than returning one of its ends; a pixmap with no rows would
    // cause it, which is why make turns empty pixmaps away first.
    if (hi < lo) pennon::panic("min > max. min = " + std::to_string(lo) + ", max = " + std::to_string(hi));
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

void calculate_t_vals(Level level, const EncodedGradient& g, double sx, double sy, std::span<float> t) {
    const GradParams p = grad_params(g);
    STRATA_AT_LEVEL(level, t_vals(p, sx, sy, t.data(), t.size()));
}

// Linear, sweep and concentric radial gradients give false; strips give true without looking
// further.
bool gradient_may_be_undefined(const EncodedGradient& g) {
    const auto* r = std::get_if<strata_common::RadialKind>(&g.kind);
    if (!r) return false;
    if (std::holds_alternative<strata_common::RadialStrip>(*r)) return true;
    if (const auto* f = std::get_if<strata_common::RadialFocal>(r)) {
        const float fr1 = f->focal_data.fr1;
        // Written as a negation so that a NaN fr1 also counts as possibly undefined. For example,
        // 1.5 gives false, while 1.0001 gives true: it is above 1 but within kTol of it.
        return !(fr1 > 1.0f && std::fabs(1.0f - fr1) > kTol);
    }
    return false;
}

void paint_gradient_f32(Level level, const EncodedGradient& g, std::span<const float> t, std::span<float> out) {
    // A group is 8 pixels of 4 floats. With 100 floats this is 3 * 8 = 24 pixels, and the last 4
    // floats are not asked for.
    const std::size_t px = out.size() / 32 * 8;
    if (t.size() < px) pennon::panic("gradient painter ran out of positions");
    const auto& lut = g.get_ramp().f32_lut(level);
    STRATA_AT_LEVEL(level, grad_f32(t.data(), px, lut.lut.data(), static_cast<std::uint32_t>(lut.entries()), lut.scale,
                                    static_cast<std::uint8_t>(g.extend), g.has_undefined, out.data()));
}

void paint_gradient_u8(Level level, const EncodedGradient& g, std::span<const float> t, std::span<std::uint8_t> out) {
    // The geometry decides the route, while the stored has_undefined flag only travels along as an
    // argument. The two routes also round differently: 160 bytes give 5 * 8 = 40 pixels here but 2
    // * 16 = 32 on the byte table route below.
    if (gradient_may_be_undefined(g)) {
        const std::size_t px = out.size() / 32 * 8;
        if (t.size() < px) pennon::panic("gradient painter ran out of positions");
        const auto& lut = g.get_ramp().f32_lut(level);
        STRATA_AT_LEVEL(
            level, grad_common_u8(t.data(), px, lut.lut.data(), static_cast<std::uint32_t>(lut.entries()), lut.scale,
                                  static_cast<std::uint8_t>(g.extend), g.has_undefined, out.data()));
        return;
    }
    const std::size_t px = out.size() / 64 * 16;
    if (t.size() < px) pennon::panic("gradient painter ran out of positions");
    const auto& lut = g.get_ramp().u8_lut(level);
    STRATA_AT_LEVEL(level, grad_u8(t.data(), px, lut.lut.data(), static_cast<std::uint32_t>(lut.entries()), lut.scale,
                                   static_cast<std::uint8_t>(g.extend), out.data()));
}

namespace {
// Copies the constants and moves the start point into the rectangle's local space, so the body
// gets a position and two steps but no matrix.
BlurRectParams blur_params(const strata_common::EncodedBlurredRoundedRectangle& r, double sx, double sy) {
    BlurRectParams p{};
    p.exponent = r.exponent, p.recip_exponent = r.recip_exponent, p.scale = r.scale;
    p.std_dev_inv = r.std_dev_inv, p.min_edge = r.min_edge, p.w = r.w, p.h = r.h;
    p.width = r.width, p.height = r.height, p.r1 = r.r1, p.invert = r.invert;
    for (int k = 0; k < 4; ++k) p.color[k] = r.color.premul_f32[k];
    p.pos_x = r.transform.a * sx + r.transform.c * sy + r.transform.e;
    p.pos_y = r.transform.b * sx + r.transform.d * sy + r.transform.f;
    p.xa[0] = r.x_advance[0], p.xa[1] = r.x_advance[1];
    p.ya[0] = r.y_advance[0], p.ya[1] = r.y_advance[1];
    return p;
}
}  // namespace

void paint_blurred_rounded_rect_f32(Level level, const strata_common::EncodedBlurredRoundedRectangle& r, double sx,
                                    double sy, std::span<float> out) {
    const BlurRectParams p = blur_params(r, sx, sy);
    // The step count rounds down, so fewer than 32 trailing floats are never passed on.
    STRATA_AT_LEVEL(level, blur_rect_f32(p, out.data(), out.size() / 32));
}

void paint_blurred_rounded_rect_u8(Level level, const strata_common::EncodedBlurredRoundedRectangle& r, double sx,
                                   double sy, std::span<std::uint8_t> out) {
    const BlurRectParams p = blur_params(r, sx, sy);
    // The body counts in steps of 8 pixels, but the byte output works in blocks of 16, so the
    // count is kept even. 160 bytes give 2 * 2 = 4 steps, or 128 bytes, where a plain division by
    // 32 would give 5.
    STRATA_AT_LEVEL(level, blur_rect_u8(p, out.data(), out.size() / 64 * 2));
}

// Only the cross terms are tested, so scaled and mirrored images count as aligned too. NaN fails
// the comparison and counts as not aligned.
bool image_axis_aligned(const EncodedImage& im) {
    return std::fabs(static_cast<float>(im.x_advance[1])) <= kTol &&
           std::fabs(static_cast<float>(im.y_advance[0])) <= kTol;
}

std::optional<TexelCopyPainter> TexelCopyPainter::make(const EncodedImage& im, const Pixmap& pm, double sx, double sy) {
    const auto& t = im.transform;
    // Exact comparison on purpose: the copy takes one texel per pixel, so even a tiny scale would
    // drift over a long run.
    if (!(t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1)) return std::nullopt;
    if (im.sampler.x_extend != strata_common::Extend::Pad || im.sampler.y_extend != strata_common::Extend::Pad)
        return std::nullopt;
    if (pm.width == 0 || pm.height == 0) return std::nullopt;
    const double tx = t.c * sy + sx + t.e, ty = t.b * sx + sy + t.f;
    // Also rejects NaN, since the test is negated. The bound keeps x0 small enough that adding a
    // column index can't overflow.
    if (!(std::fabs(tx) < 16384 && std::fabs(ty) < 16384)) return std::nullopt;
    const double fx = tx - std::floor(tx), fy = ty - std::floor(ty);
    // Near a texel edge a rounding error could change which texel floor picks. With sx 10.5 and e
    // 3, tx is 13.5 and x0 becomes 13; with e 2.5, tx is 13.0, its fraction is 0 and the painter
    // is refused.
    if (!(fx >= 0.03125 && fx <= 0.96875 && fy >= 0.03125 && fy <= 0.96875)) return std::nullopt;
    TexelCopyPainter p;
    // Only the address is kept, so the pixmap must outlive the painter.
    p.pixmap = &pm;
    p.x0 = floor_i64(tx);
    p.last = std::int64_t{pm.width} - 1;
    const std::int64_t y0 = floor_i64(ty);
    // Vertical padding is settled here once: each of the four rows is clamped and stored as an
    // offset in texels. For a pixmap 10 wide and 3 high with y0 = 1, the rows are 1, 2, 2, 2 and
    // the offsets 10, 20, 20, 20.
    for (int j = 0; j < 4; ++j)
        p.row_offset[j] = static_cast<std::uint32_t>(clamp_i64(y0 + j, 0, std::int64_t{pm.height} - 1)) * pm.width;
    return p;
}

void TexelCopyPainter::paint_u8(Level level, std::span<std::uint8_t> out) const {
    // Cached bitmaps drawn at a translation spend much of a frame here: clamp
    // once per run of columns, and copy the columns inside the pixmap in bulk.
    const std::size_t cols = out.size() / 16;
    const std::size_t width = static_cast<std::size_t>(last) + 1;
    // The end of the furthest row is checked against the buffer once, which covers the unchecked
    // pointer reads in the rest of the method.
    std::size_t rows_end = 0;
    for (int j = 0; j < 4; ++j) rows_end = std::max<std::size_t>(rows_end, std::size_t{row_offset[j]} + width);
    if (rows_end > pixmap->buf.size()) pennon::panic("texel copy rows outside the pixmap");
    const std::uint32_t* rows[4];
    for (int j = 0; j < 4; ++j) rows[j] = pixmap->buf.data() + row_offset[j];
    std::uint8_t* dst = out.data();
    // Output is column by column: four texels from top to bottom, 16 bytes, then the next column.
    const auto column = [&](std::size_t i, std::size_t x) {
        const std::uint32_t px[4] = {rows[0][x], rows[1][x], rows[2][x], rows[3][x]};
        std::memcpy(dst + 16 * i, px, 16);
    };
    // Columns left of the pixmap take its first texel, right of it its last.
    const std::int64_t n = static_cast<std::int64_t>(cols);
    // The run splits into left padding, interior and right padding. With x0 = -3, a width of 10
    // and 16 columns, the interior is columns 3 to 12, with 3 padded columns on each side.
    const std::int64_t inner_begin = std::clamp<std::int64_t>(-x0, 0, n);
    // The lower bound is inner_begin so that the interior can be empty but never negative when the
    // whole run lies to one side of the pixmap.
    const std::int64_t inner_end = std::clamp<std::int64_t>(last + 1 - x0, inner_begin, n);
    for (std::int64_t i = 0; i < inner_begin; ++i) column(static_cast<std::size_t>(i), 0);
    if (inner_end > inner_begin) {
        // Not negative here, because a non-empty interior starts at column -x0 or, when x0 is
        // positive, at column 0.
        const auto x = static_cast<std::size_t>(x0 + inner_begin);
        const std::uint32_t* inner[4] = {rows[0] + x, rows[1] + x, rows[2] + x, rows[3] + x};
        // The band below comes back to these columns of the next four rows
        // after a full frame width of other work: fetch them now, as the rows
        // of many cached bitmaps don't stay in cache that long.
        const std::size_t height = pixmap->height;
        // Dividing the offset by the width recovers the row index. After rows 4 to 7 the next rows
        // are 8 to 11, and at the bottom of the pixmap they all stop at the last row.
        const std::size_t next_row = std::min<std::size_t>(row_offset[3] / width + 1, height - 1);
        const std::size_t span = static_cast<std::size_t>(inner_end - inner_begin);
        for (std::size_t j = 0; j < 4; ++j) {
            const std::uint32_t* ahead = pixmap->buf.data() + std::min(next_row + j, height - 1) * width + x;
            // Sixteen texels are 64 bytes, the usual cache line. As the span needn't start on a
            // line boundary, the last texel is fetched separately.
            for (std::size_t k = 0; k < span; k += 16) __builtin_prefetch(ahead + k);
            __builtin_prefetch(ahead + span - 1);
        }
        STRATA_AT_LEVEL(level, img_copy_u8(inner, dst + 16 * static_cast<std::size_t>(inner_begin),
                                           static_cast<std::size_t>(inner_end - inner_begin)));
    }
    for (std::int64_t i = inner_end; i < n; ++i) column(static_cast<std::size_t>(i), width - 1);
}

// Reaches the same texels as paint_u8, but clamps each column on its own and runs no
// level-specific body.
void TexelCopyPainter::paint_f32(std::span<float> out) const {
    const std::size_t cols = out.size() / 16;
    for (std::size_t i = 0; i < cols; ++i) {
        const auto x = static_cast<std::uint32_t>(clamp_i64(x0 + static_cast<std::int64_t>(i), 0, last));
        for (int j = 0; j < 4; ++j) {
            // at() throws if the offset lies outside the buffer, whereas paint_u8 checks once up
            // front and panics.
            const std::uint32_t texel = pixmap->buf.at(row_offset[j] + x);
            // Channels are taken from the low byte up, which matches the memory order that
            // paint_u8 copies on little-endian machines. The factor is 1/255 as a float, so 255
            // becomes 1 and 32 about 0.125.
            for (int c = 0; c < 4; ++c)
                out[16 * i + 4 * j + c] = static_cast<float>((texel >> (8 * c)) & 0xffu) * 0.003921568859368563f;
        }
    }
}

ImagePainterKind choose_image_painter_f32(const EncodedImage& im, const Pixmap& pm, double sx, double sy) {
    switch (im.sampler.quality) {
        case strata_common::ImageQuality::Low:
            if (!image_axis_aligned(im)) return ImagePainterKind::NN;
            // The painter is built only to learn whether it applies, then dropped. Empty pixmaps
            // end up as PlainNN, and img_params panics on them when painting starts.
            return TexelCopyPainter::make(im, pm, sx, sy) ? ImagePainterKind::TexelCopy : ImagePainterKind::PlainNN;
        case strata_common::ImageQuality::Medium: return ImagePainterKind::Bilinear;
        default: return ImagePainterKind::Bicubic;
    }
}

// Differs from the float choice only at medium quality, where aligned images get the cheaper byte
// path.
ImagePainterKind choose_image_painter_u8(const EncodedImage& im, const Pixmap& pm, double sx, double sy) {
    if (im.sampler.quality == strata_common::ImageQuality::Medium)
        return image_axis_aligned(im) ? ImagePainterKind::PlainBilinear : ImagePainterKind::Bilinear;
    return choose_image_painter_f32(im, pm, sx, sy);
}

void paint_image_f32(Level level, ImagePainterKind kind, const EncodedImage& im, const Pixmap& pm, double sx, double sy,
                     std::span<float> out) {
    if (kind == ImagePainterKind::TexelCopy) {
        const auto p = TexelCopyPainter::make(im, pm, sx, sy);
        // Reached when the kind was chosen for another image, pixmap or start point than the one
        // given here.
        if (!p) pennon::panic("texel copy painter refused the image");
        p->paint_f32(out);
        return;
    }
    const ImgParams p = img_params(im, pm, sx, sy);
    // Anything not named falls through to bilinear, so PlainBilinear is painted as ordinary
    // bilinear by the float kernel.
    int k = kind == ImagePainterKind::PlainNN   ? kPlainNN
            : kind == ImagePainterKind::NN      ? kNN
            : kind == ImagePainterKind::Bicubic ? kBicubic
                                                : kBilinear;
    STRATA_AT_LEVEL(level, img_f32(p, k, out.data(), out.size() / 16));
}

void paint_image_u8(Level level, ImagePainterKind kind, const EncodedImage& im, const Pixmap& pm, double sx, double sy,
                    std::span<std::uint8_t> out) {
    if (kind == ImagePainterKind::TexelCopy) {
        const auto p = TexelCopyPainter::make(im, pm, sx, sy);
        if (!p) pennon::panic("texel copy painter refused the image");
        p->paint_u8(level, out);
        return;
    }
    const ImgParams p = img_params(im, pm, sx, sy);
    int k = kind == ImagePainterKind::PlainNN         ? kPlainNN
            : kind == ImagePainterKind::NN            ? kNN
            : kind == ImagePainterKind::Bicubic       ? kBicubic
            : kind == ImagePainterKind::PlainBilinear ? kPlainBilinearU8
                                                      : kBilinear;
    STRATA_AT_LEVEL(level, img_u8(p, k, out.data(), out.size() / 16));
}

}  // namespace strata_cpu::fine

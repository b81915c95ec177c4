/*
 * Draws glows and shadows from a bitmap's alpha. glow_at finds the padded region, copies its alpha
 * to a float plane, blurs it, scales the mask to 0..1 and composes it with the glow colour over
 * the source pixels. Without an offset the composing happens inside the blur's done callback; with
 * one, finished blocks are gathered in a second plane and a banded pass reads them shifted. The
 * result is the box that holds drawn pixels, which a caller can pass in for the next step.
 */
#include "render/software/filters/glow.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/software/backend/scratch.hpp"
#include "render/software/filters/blur.hpp"
#include "render/software/filters/blur_simd.hpp"
#include "render/software/filters/blur_simd_levels.hpp"
#include "render/software/filters/scan.hpp"

namespace pennon_render_software::filters {

namespace {

inline float max0(float x) { return x > 0.0f ? x : 0.0f; }
inline float min1(float x) { return x < 1.0f ? x : 1.0f; }
inline float clamp01(float x) { return min1(max0(x)); }

// Maps 0..1 to the nearest byte: 0.5 gives 127.5 + 0.5 and is stored as 128.
inline std::uint8_t unit_byte(float x) {
    const float y = clamp01(x) * 255.0f + 0.5f;
    return static_cast<std::uint8_t>(trunc_u32(y < 255.0f ? y : 255.0f));
}

// One pixel of the compose step; the same arithmetic as blur_simd::compose.
void compose_px(const float* c, float k, int mode, std::uint8_t* p, float m) {
    // The source is read in full before p is written at the end, because the result goes over the
    // same four bytes.
    const float sr = p[0] / 255.0f, sg = p[1] / 255.0f, sb = p[2] / 255.0f, sa = p[3] / 255.0f;
    float o[4];
    using namespace blur_simd;
    if (mode <= OuterComposite) {
        // Strength may push the mask past 1, so the product is clamped before the glow's own alpha
        // is applied.
        const float cov = clamp01(m * k) * c[3];
        if (mode == OuterPlain) {
            o[0] = c[0] * cov;
            o[1] = c[1] * cov;
            o[2] = c[2] * cov;
            o[3] = cov;
        } else if (mode == OuterKnockout) {
            const float f = cov * (1.0f - sa);
            o[0] = c[0] * f;
            o[1] = c[1] * f;
            o[2] = c[2] * f;
            o[3] = f;
        } else {
            // Lays the glow beneath the source: at full source alpha inv is 0 and the pixel is
            // unchanged.
            const float inv = 1.0f - sa;
            o[0] = (c[0] * cov) * inv + sr;
            o[1] = (c[1] * cov) * inv + sg;
            o[2] = (c[2] * cov) * inv + sb;
            o[3] = cov * inv + sa;
        }
    } else {
        // An inner glow uses the inverted mask, strongest where the blurred alpha is low, which is
        // near the inside of the edges.
        const float ic = clamp01((1.0f - m) * k) * c[3];
        if (mode == InnerPlain) {
            const float f = ic * sa;
            o[0] = c[0] * f;
            o[1] = c[1] * f;
            o[2] = c[2] * f;
            o[3] = f;
        } else {
            const float inv = 1.0f - ic;
            o[0] = (c[0] * ic) * sa + sr * inv;
            o[1] = (c[1] * ic) * sa + sg * inv;
            o[2] = (c[2] * ic) * sa + sb * inv;
            // Source alpha is kept, so an inner glow does not change the outline of the shape.
            o[3] = sa;
        }
    }
    for (int i = 0; i < 4; ++i) p[i] = unit_byte(o[i]);
}

// Stops at 0, since an unsigned difference would wrap to a huge column or row.
std::uint32_t sub0(std::uint64_t a, std::uint64_t b) { return static_cast<std::uint32_t>(a > b ? a - b : 0); }

// The box that holds drawn pixels after the step: an outer glow draws over
// its whole region.
DrawnBox finish_box(DrawnBox box, bool inner, std::size_t x0, std::size_t y0, std::size_t w, std::size_t h) {
    // An inner glow is composed only within the drawn box, so that box still holds.
    if (inner) return box;
    if (w == 0) return box;
    const auto rx1 = static_cast<std::uint32_t>(x0 + w), ry1 = static_cast<std::uint32_t>(y0 + h);
    // An empty box must not enter the union below: its zero corner would stretch the result to the
    // bitmap's origin.
    if (!(box.left < box.right)) {
        return DrawnBox{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), rx1, ry1};
    }
    return DrawnBox{std::min(box.left, static_cast<std::uint32_t>(x0)),
                    std::min(box.top, static_cast<std::uint32_t>(y0)), std::max(box.right, rx1),
                    std::max(box.bottom, ry1)};
}

}  // namespace

// Angle (in radians) and distance are 16.16 fixed point. Angle 0 and distance 262144 mean 4 pixels
// to the right and none down, before round_offset.
std::pair<float, float> shadow_offset(std::int32_t angle, std::int32_t distance) {
    const double a = static_cast<double>(angle) * (1.0 / 65536.0);
    const double d = static_cast<double>(distance) * (1.0 / 65536.0);
    return {round_offset(std::cos(a) * d), round_offset(std::sin(a) * d)};
}

DrawnBox glow(const BitmapView& bitmap, const GlowParams& params, std::optional<DrawnBox> drawn, float dx, float dy) {
    return glow_at(bitmap, params, drawn, dx, dy, blur_simd::level());
}

DrawnBox glow_at(const BitmapView& bitmap, const GlowParams& params, std::optional<DrawnBox> drawn, float dx, float dy,
                 Level level) {
    // Blur widths are 16.16 fixed point too and are capped at 255 pixels.
    const float bx = std::min(static_cast<float>(params.blur_x) * (1.0f / 65536.0f), 255.0f);
    const float by = std::min(static_cast<float>(params.blur_y) * (1.0f / 65536.0f), 255.0f);
    // The low five bits of the flags hold the number of blur passes.
    const std::uint8_t p = params.flags & 0x1f;
    const bool inner = params.flags & GLOW_INNER;
    const bool knockout = params.flags & GLOW_KNOCKOUT;
    const bool composite = params.flags & GLOW_COMPOSITE;

    // Passes counted when padding the region. An inner glow takes one fewer if neither axis is
    // reduced, and the test for 0 keeps the unsigned subtraction from wrapping. The blur itself
    // still runs p passes.
    std::uint32_t q = p;
    if (inner) {
        const bool reduced = axis_reduction(bx, p).factor > 1 || axis_reduction(by, p).factor > 1;
        if (!reduced) q = p == 0 ? 0 : p - 1u;
    }
    auto radius = [](float b) { return b > 1.0f ? sat_u32(std::ceil((b - 1.0f) * 0.5f)) : 0u; };
    // Reach of the glow on one axis: a blur of 5 has radius 2, so three passes and an offset of
    // -1.5 give 2 * 3 + 2 = 8. The sum is made in 64 bits and then capped.
    auto pad = [&](float b, float d) {
        const std::uint64_t v = static_cast<std::uint64_t>(radius(b)) * q + sat_u32(std::ceil(std::fabs(d)));
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, UINT32_MAX));
    };
    const FilterBounds fb = bounds_and_drawn(bitmap, pad(bx, dx), pad(by, dy), true, drawn);
    DrawnBox box{};
    if (fb.has_drawn) {
        box = DrawnBox{static_cast<std::uint32_t>(fb.drawn.x0), static_cast<std::uint32_t>(fb.drawn.y0),
                       static_cast<std::uint32_t>(fb.drawn.x1), static_cast<std::uint32_t>(fb.drawn.y1)};
    }
    // With no region there is nothing to blur, and the bitmap is left unchanged.
    if (!fb.region) return box;
    const std::size_t x0 = fb.region->x, y0 = fb.region->y, w = fb.region->width, h = fb.region->height;
    const std::size_t stride = bitmap.width;

    ExtraThreads extra(wanted_extra(static_cast<std::uint64_t>(w) * h));
    const std::size_t e = extra.count();
    const std::size_t rows_per_band = band_rows(h, e);

    struct Entry {
        std::int32_t index;
        float frac;
    };
    // For each output position, the mask position to read: shifting by d means reading at i - d.
    // Position 10 with offset 2.25 reads 7.75, stored as index 7 and fraction 0.75.
    auto table = [](std::size_t n, float d) {
        std::vector<Entry> t(n);
        for (std::size_t i = 0; i < n; ++i) {
            const float pos = ((static_cast<float>(i) + 0.5f) - d) + -0.5f;
            const float fl = std::floor(pos);
            t[i] = {sat_i32(fl), pos - fl};
        }
        return t;
    };
    const bool no_offset = dx == 0.0f && dy == 0.0f;
    std::vector<Entry> cols, rows;
    std::vector<float> col_fracs;
    // Stays true while no column needs blending, which allows the one-fetch path below.
    bool whole_cols = true;
    if (!no_offset) {
        cols = table(w, dx);
        rows = table(h, dy);
        col_fracs.resize(w);
        for (std::size_t i = 0; i < w; ++i) {
            col_fracs[i] = cols[i].frac;
            if (cols[i].frac != 0.0f) whole_cols = false;
        }
    }

    std::size_t c0 = 0, c1 = w, r0 = 0, r1 = h;
    // Limits an inner glow to the drawn box, in region coordinates: a left edge of 12 in a region
    // starting at 10 gives column 2. An outer glow keeps the full region.
    if (inner) {
        c0 = std::min<std::size_t>(w, sub0(box.left, x0));
        c1 = std::min<std::size_t>(w, sub0(box.right, x0));
        r0 = std::min<std::size_t>(h, sub0(box.top, y0));
        r1 = std::min<std::size_t>(h, sub0(box.bottom, y0));
    }
    const float color[4] = {params.color[0] / 255.0f, params.color[1] / 255.0f, params.color[2] / 255.0f,
                            params.color[3] / 255.0f};
    // Strength is 8.8 fixed point: 256 leaves the mask as it is, 512 doubles it.
    const float k = static_cast<float>(params.strength) * 0.00390625f;
    int mode;
    if (!inner) {
        // Knockout wins over composite when both flags are set.
        mode = knockout ? blur_simd::OuterKnockout : composite ? blur_simd::OuterComposite : blur_simd::OuterPlain;
    } else {
        mode = (knockout || !composite) ? blur_simd::InnerPlain : blur_simd::InnerComposite;
    }
    // Columns [a, b) of region row j composed with their mask values.
    auto compose_run = [&](std::size_t j, std::size_t a, std::size_t b, const float* mask) {
        // Here mask[0] belongs to column a, not to column 0 of the region, so callers have to
        // advance the mask themselves.
        std::uint8_t* px = bitmap.pixels + ((y0 + j) * stride + x0 + a) * 4;
        const std::size_t n = b - a;
        const std::size_t done = blur_simd::compose(level, color, k, mode, px, mask, n);
        for (std::size_t i = done; i < n; ++i) compose_px(color, k, mode, px + i * 4, mask[i]);
    };

    // Every float is written from the bitmap's alpha first: a kept plane needs no clearing.
    scratch::Held<float> held(scratch::planes(w * h));
    std::vector<float>& plane = *held;
    // Reads the alpha that compose_run later overwrites, so a pixel must be in the plane before
    // its row is composed.
    auto fill = [&](std::size_t first, std::span<float> band) {
        for (std::size_t j = 0; j * w < band.size(); ++j) {
            blur_simd::alpha_in(level, bitmap.pixels + ((y0 + first + j) * stride + x0) * 4, w, band.data() + j * w);
        }
    };
    // The mask's finished rows are scaled to 0..1 where they are made. Without an
    // offset each pixel reads its own place, so they are composed there too;
    // otherwise they go to a plane of their own for the shifted reads below.
    scratch::Held<float> shifted;
    if (!no_offset) shifted = scratch::Held<float>(scratch::planes(w * h));  // written whole by `done`
    auto done = [&](const PlaneBlock& b) {
        for (std::size_t r = 0; r < b.rows; ++r) {
            float* m = b.data + r * b.stride;
            const std::size_t j = b.y + r;
            if (!no_offset) {
                // The block is scaled whole before the copy, because the shifted reads can fetch a
                // mask value from outside the columns being composed.
                blur_simd::over_255(level, m, b.width);
                std::copy_n(m, b.width, shifted->data() + j * w + b.x);
                continue;
            }
            // Cuts the block to the columns being composed; m starts at column b.x, hence the a -
            // b.x below.
            const std::size_t a = std::max(b.x, c0), e2 = std::min(b.x + b.width, c1);
            if (j < r0 || j >= r1 || a >= e2) continue;
            blur_simd::over_255(level, m + (a - b.x), e2 - a);
            compose_run(j, a, e2, m + (a - b.x));
        }
    };
    blur_plane_to(level, plane, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), p, bx, by, e, fill, done);
    // Without an offset the done callback has already composed the pixels.
    if (no_offset) return finish_box(box, inner, x0, y0, w, h);

    const std::size_t row_bytes = stride * 4;
    std::span<std::uint8_t> bytes(bitmap.pixels + y0 * row_bytes, h * row_bytes);
    // The bands only divide the work: the span is ignored and rows are addressed through
    // compose_run. Bands meet at row borders, so no two threads write the same row, and shifted is
    // only read by now.
    each_on_bands(bytes, rows_per_band * row_bytes, e, [&](std::size_t bi, std::span<std::uint8_t>) {
        std::vector<float> fa, fb2, fc, fd, mixed;
        // Fills out with one mask row moved by the column table. Places outside the region stay 0,
        // so the shifted glow fades out there instead of repeating its edge.
        auto fetch = [&](std::vector<float>& out, std::int64_t row, std::int64_t delta) {
            out.assign(w, 0.0f);
            if (row < 0 || row >= static_cast<std::int64_t>(h)) return;
            const float* src = shifted->data() + static_cast<std::size_t>(row) * w;
            for (std::size_t i = 0; i < w; ++i) {
                const std::int64_t c = static_cast<std::int64_t>(cols[i].index) + delta;
                if (c >= 0 && c < static_cast<std::int64_t>(w)) out[i] = src[c];
            }
        };
        const std::size_t end = std::min(h, (bi + 1) * rows_per_band);
        for (std::size_t j = bi * rows_per_band; j < end; ++j) {
            if (j < r0 || j >= r1 || c0 >= c1) continue;
            const float* mask;
            const Entry re = rows[j];
            fetch(fa, re.index, 0);
            // One fetch is enough only if both axes shift by whole pixels; a fraction on either
            // needs the four corners.
            if (re.frac == 0.0f && whole_cols) {
                mask = fa.data();
            } else {
                // Fetches the right neighbour, then the same two columns one row down, in the
                // corner order lerp_row expects.
                fetch(fb2, re.index, 1);
                fetch(fc, static_cast<std::int64_t>(re.index) + 1, 0);
                fetch(fd, static_cast<std::int64_t>(re.index) + 1, 1);
                mixed.resize(w);
                blur_simd::lerp_row(level, fa.data(), fb2.data(), fc.data(), fd.data(), col_fracs.data(), re.frac,
                                    mixed.data(), w);
                mask = mixed.data();
            }
            // The mask is indexed by region column, so it is advanced to c0 to line up with the
            // first composed pixel.
            compose_run(j, c0, c1, mask + c0);
        }
    });
    return finish_box(box, inner, x0, y0, w, h);
}

}  // namespace pennon_render_software::filters

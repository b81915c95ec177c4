/*
 * Turns a one-primitive filter graph into device-pixel values and then runs it in place on a
 * premultiplied pixmap. `PreparedFilter::make` scales deviations and maps offsets through the
 * layer transform; its result feeds both `padding`, which sizes the margin, and `apply`, which
 * changes the pixels. A blur first halves the image, convolves it with a short kernel, then
 * doubles it back, all within the pixmap's own buffer plus a scratch of the same size. The scratch
 * has to be sized before `apply_blur` runs, which `apply` sees to.
 */
#include "strata/cpu/filter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/panic.hpp"

namespace strata_cpu::filter {

namespace {

// Deviations large enough for more halvings than any 16-bit image has.
constexpr std::uint64_t MAX_DECIMATIONS = 16;

// The mean of the two singular values of the linear part, so an uneven scale still gives one round
// deviation. For a scale of 2 by 4, s = 20, u = -12 and r = 12, giving values 4 and 2 and a result
// of 3. NaN passes through, and `blur_params` then yields a blur that changes nothing.
float transform_scale(const strata_common::curve::Affine& t) {
    const auto a = static_cast<float>(t.c[0]), b = static_cast<float>(t.c[1]);
    const auto c = static_cast<float>(t.c[2]), d = static_cast<float>(t.c[3]);
    const float s = a * a + b * b + c * c + d * d;
    const float u = a * a - b * b + c * c - d * d;
    const float tt = a * b + c * d;
    const float r = std::sqrt(4 * tt * tt + u * u);
    // Rounding can leave s - r a hair below zero for a singular map.
    auto floor_sv = [](float v) { return std::isnan(v) ? v : std::max(v, 0.000001f); };
    const float s1 = floor_sv(std::sqrt((s + r) / 2));
    const float s2 = floor_sv(std::sqrt(std::max((s - r) / 2, 0.0f)));
    return (s1 + s2) / 2;
}

// Uses just the linear coefficients: an offset is a displacement, so it turns and scales with the
// layer but does not move with it.
std::array<float, 2> map_vector(const strata_common::curve::Affine& t, float dx, float dy) {
    return {static_cast<float>(t.c[0] * dx + t.c[2] * dy), static_cast<float>(t.c[1] * dx + t.c[3] * dy)};
}

// Rounds halves away from zero. NaN becomes 0 and large values saturate, because casting an
// out-of-range float to an integer is undefined; the double holds both limits exactly.
std::int32_t round_px(float v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(static_cast<double>(v));
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(r);
}

// Index i of a line of n pixels under the edge mode; -1 for a transparent pixel.
std::int64_t edge_index(std::int64_t i, std::int64_t n, EdgeMode m) {
    if (i >= 0 && i < n) return i;
    switch (m) {
        case EdgeMode::Duplicate: return i < 0 ? 0 : n - 1;
        // `%` keeps the sign of its left operand, so n is added to bring negative indices into
        // range. Here and in Mirror, n must be at least 1.
        case EdgeMode::Wrap: return ((i % n) + n) % n;
        case EdgeMode::Mirror: {
            // The pattern repeats every 2n pixels and the edge pixel appears twice. With n = 4,
            // index -1 gives p = 7 and pixel 0, while index 4 gives p = 4 and pixel 3.
            const std::int64_t p = ((i % (2 * n)) + 2 * n) % (2 * n);
            return p >= n ? 2 * n - 1 - p : p;
        }
        case EdgeMode::None: break;
    }
    return -1;
}

std::uint32_t channel(std::uint32_t px, int c) { return (px >> (8 * c)) & 0xffu; }

// A copy of one row or column. The resampling passes write into the image they read from, so they
// need the old values kept apart; one Line serves a whole blur to reuse its allocation.
struct Line {
    std::vector<std::uint32_t> v;
    std::uint32_t at(std::int64_t i, EdgeMode m) const {
        const std::int64_t k = edge_index(i, static_cast<std::int64_t>(v.size()), m);
        return k < 0 ? 0u : v[static_cast<std::size_t>(k)];
    }
};

// Gathers pixels [0, n) of row (horizontal) or column (vertical) `k`.
void gather(const std::uint32_t* img, std::size_t stride, bool horizontal, std::size_t k, std::size_t n, Line& l) {
    // The length must be exactly n, since `at` takes the vector's size as the line length when it
    // applies the edge mode.
    l.v.resize(n);
    for (std::size_t i = 0; i < n; ++i) l.v[i] = horizontal ? img[k * stride + i] : img[i * stride + k];
}
void put(std::uint32_t* img, std::size_t stride, bool horizontal, std::size_t k, std::size_t i, std::uint32_t px) {
    (horizontal ? img[k * stride + i] : img[i * stride + k]) = px;
}

// Halves each line with weights 1, 3, 3, 1 over 8, the 4 being for rounding. Under Duplicate,
// channel values 0, 0, 80, 80 become 40 and 70. Results go to the front of the same line, and what
// lies behind them is stale.
void downsample(std::uint32_t* img, std::size_t stride, bool horizontal, std::size_t lines, std::size_t n, EdgeMode m,
                Line& l) {
    // Rounds up so that an odd last pixel keeps an output: 5 pixels give 3, the last of which
    // reads past the end through the edge mode.
    const std::size_t out_n = (n + 1) / 2;
    for (std::size_t k = 0; k < lines; ++k) {
        gather(img, stride, horizontal, k, n, l);
        for (std::size_t i = 0; i < out_n; ++i) {
            const auto j = static_cast<std::int64_t>(2 * i);
            const std::uint32_t a = l.at(j - 1, m), b = l.at(j, m), c = l.at(j + 1, m), d = l.at(j + 2, m);
            std::uint32_t px = 0;
            for (int ch = 0; ch < 4; ++ch)
                px |= ((channel(a, ch) + 3 * channel(b, ch) + 3 * channel(c, ch) + channel(d, ch) + 4) >> 3)
                      << (8 * ch);
            put(img, stride, horizontal, k, i, px);
        }
    }
}

// Doubles each line: every pixel yields two, each mixing three parts of itself with one part of
// the neighbour on that side. Under Duplicate, 40 and 70 become 40, 48, 63, 70.
void upsample(std::uint32_t* img, std::size_t stride, bool horizontal, std::size_t lines, std::size_t n,
              std::size_t limit, EdgeMode m, Line& l) {
    for (std::size_t k = 0; k < lines; ++k) {
        gather(img, stride, horizontal, k, n, l);
        for (std::size_t j = 0; j < n; ++j) {
            const auto jj = static_cast<std::int64_t>(j);
            const std::uint32_t p = l.at(jj - 1, m), s = l.v[j], q = l.at(jj + 1, m);
            std::uint32_t lo = 0, hi = 0;
            for (int ch = 0; ch < 4; ++ch) {
                lo |= ((channel(p, ch) + 3 * channel(s, ch) + 2) >> 2) << (8 * ch);
                hi |= ((3 * channel(s, ch) + channel(q, ch) + 2) >> 2) << (8 * ch);
            }
            // 2 * n can exceed the buffer when a size was odd, as with 5 halved to 3 and doubled
            // to 6. The limit drops the surplus pixel, which would otherwise land in the next row
            // or past the end.
            if (2 * j < limit) put(img, stride, horizontal, k, 2 * j, lo);
            if (2 * j + 1 < limit) put(img, stride, horizontal, k, 2 * j + 1, hi);
        }
    }
}

void convolve_pass(const std::uint32_t* src, std::uint32_t* dst, std::size_t stride, bool horizontal, std::size_t lines,
                   std::size_t n, const BlurParams& b, Line& l) {
    // Kernel sizes are odd, so r is the centre tap and pixel i is weighted by `kernel[r]`. A size
    // of 1 with weight 1 copies the line unchanged.
    const int r = b.kernel_size >> 1;
    for (std::size_t k = 0; k < lines; ++k) {
        gather(src, stride, horizontal, k, n, l);
        for (std::size_t i = 0; i < n; ++i) {
            float acc[4] = {0, 0, 0, 0};
            for (int t = 0; t < b.kernel_size; ++t) {
                const std::uint32_t px = l.at(static_cast<std::int64_t>(i) - r + t, b.edge_mode);
                for (int ch = 0; ch < 4; ++ch) acc[ch] += b.kernel[t] * static_cast<float>(channel(px, ch));
            }
            std::uint32_t out = 0;
            for (int ch = 0; ch < 4; ++ch) {
                const float v = std::clamp(std::round(acc[ch]), 0.0f, 255.0f);
                out |= static_cast<std::uint32_t>(v) << (8 * ch);
            }
            put(dst, stride, horizontal, k, i, out);
        }
    }
}

// Grows the buffer but does not shrink it, and leaves old pixels in place. That is enough because
// `apply_blur` writes the scratch area in its first convolution pass before reading it in the
// second.
void ensure_scratch(std::optional<Pixmap>& scratch, const Pixmap& p) {
    const std::size_t n = std::size_t{p.width} * p.height;
    if (!scratch) scratch.emplace();
    if (scratch->buf.size() < n) scratch->buf.resize(n, 0u);
    scratch->width = p.width;
    scratch->height = p.height;
    scratch->may_have_transparency = true;
}

}  // namespace

// Works in variance. A halving and its later doubling add about 1.5 between them, and what remains
// is quartered because pixels are twice as wide. A deviation of 5 goes 25, 5.875, 1.09: two
// halvings, sigma about 1.05 and a kernel of 9. `std_dev` keeps the full value, which `padding`
// needs.
BlurParams blur_params(float std_dev, EdgeMode edge_mode) {
    BlurParams b;
    b.std_dev = std_dev;
    b.edge_mode = edge_mode;
    b.kernel[0] = 1.0f;
    if (!(std_dev > 0)) return b;  // zero, negative and NaN deviations leave the image as it is
    float v = std_dev * std_dev;
    while (v > 4 && b.n_decimations < MAX_DECIMATIONS) {
        v = (v - 1.5f) / 4;
        ++b.n_decimations;
    }
    // Reached with a larger v if the halving cap ended the loop, even for an infinite deviation.
    // Variance 4 means sigma 2 and size 13, exactly what the kernel array holds.
    if (v > 4) v = 4;
    const float sigma = std::sqrt(v);
    const int size = std::min(2 * static_cast<int>(std::ceil(3 * sigma)) + 1, 13);
    b.kernel_size = static_cast<std::uint8_t>(size);
    const int half = size / 2;
    float sum = 0;
    for (int i = 0; i < size; ++i) {
        const float x = static_cast<float>(i - half);
        // The Gaussian's constant factor is left out, since the weights are divided by their sum
        // below.
        b.kernel[i] = std::pow(2.7182817f, -(x * x) / (2 * sigma * sigma));
        sum += b.kernel[i];
    }
    const float inv = 1.0f / sum;
    for (int i = 0; i < size; ++i) b.kernel[i] *= inv;
    return b;
}

PreparedFilter PreparedFilter::make(const FilterGraph& graph, const strata_common::curve::Affine& t) {
    if (graph.primitives.size() != 1)
        pennon::panic("not implemented: Multi-primitive filter graphs are not yet supported");
    const auto& prim = graph.primitives[0];
    if (const auto* f = std::get_if<Flood>(&prim)) return {PreparedFlood{f->color}};
    if (const auto* o = std::get_if<Offset>(&prim)) return {PreparedOffset{map_vector(t, o->dx, o->dy)}};
    if (const auto* g = std::get_if<GaussianBlur>(&prim))
        return {PreparedBlur{blur_params(transform_scale(t) * g->std_deviation, g->edge_mode)}};
    // The variant holds DropShadowOnly as its own alternative, so this lookup misses it despite
    // the inheritance. It is looked up separately and read through the base pointer, with
    // compositing off.
    const DropShadow* s = std::get_if<DropShadow>(&prim);
    bool composite = true;
    if (const auto* so = std::get_if<DropShadowOnly>(&prim)) {
        s = so;
        composite = false;
    }
    if (!s) pennon::panic("not implemented: Other filter primitives not yet implemented");
    return {PreparedShadow{s->color, map_vector(t, s->dx, s->dy),
                           blur_params(transform_scale(t) * s->std_deviation, s->edge_mode), composite}};
}

// Sides come in the order negative x, negative y, positive x, positive y. A shadow with deviation
// 2 and offset (5, -3) has a blur reach of 6 + 4 = 10, giving 10, 13, 15, 10. A flood needs none.
strata_common::PaddingU16 padding(const PreparedFilter& f) {
    auto px = [](float v) {
        if (!(v > 0)) return 0u;
        return static_cast<std::uint32_t>(std::min(std::ceil(v), 65535.0f));
    };
    auto pad = [&](float blur_sd, std::array<float, 2> off) {
        const std::uint32_t r = blur_sd > 0 ? px(3 * blur_sd) + 4 : 0;
        // The sum is formed in 32 bits and capped before narrowing, so a huge blur or offset
        // saturates instead of wrapping.
        auto side = [&](float v) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(r + px(v), 65535)); };
        return strata_common::PaddingU16{side(-off[0]), side(-off[1]), side(off[0]), side(off[1])};
    };
    if (const auto* b = std::get_if<PreparedBlur>(&f.v)) return pad(b->blur.std_dev, {0, 0});
    if (const auto* s = std::get_if<PreparedShadow>(&f.v)) return pad(s->blur.std_dev, s->offset);
    if (const auto* o = std::get_if<PreparedOffset>(&f.v)) return pad(0, o->offset);
    return {};
}

// Shifts by whole pixels within the same buffer and clears what is uncovered. Pixels pushed past
// an edge are lost, so the pixmap needs its padding beforehand.
void offset_pixels(Pixmap& p, float fdx, float fdy) {
    const std::int64_t dx = round_px(fdx), dy = round_px(fdy);
    if (dx == 0 && dy == 0) return;
    const std::int64_t w = p.width, h = p.height;
    auto row = [&](std::int64_t y) { return p.buf.data() + y * w; };
    auto move_row = [&](std::int64_t y) {
        const std::int64_t sy = y - dy;
        std::uint32_t* d = row(y);
        if (sy < 0 || sy >= h || dx >= w || -dx >= w) {
            std::fill(d, d + w, 0u);
            return;
        }
        const std::uint32_t* s = row(sy);
        if (dx >= 0) {
            // With dy = 0 the source and destination are the same row and overlap, hence memmove.
            std::memmove(d + dx, s, static_cast<std::size_t>(w - dx) * 4);
            std::fill(d, d + dx, 0u);
        } else {
            std::memmove(d, s - dx, static_cast<std::size_t>(w + dx) * 4);
            std::fill(d + (w + dx), d + w, 0u);
        }
    };
    // Each row must be read before it is overwritten. Moving down goes from the bottom up; from
    // the top, with dy = 1, the cleared row 0 would be copied into every row below.
    if (dy > 0)
        for (std::int64_t y = h - 1; y >= 0; --y) move_row(y);
    else
        for (std::int64_t y = 0; y < h; ++y) move_row(y);
}

// Every reduced size sits in the top-left corner of the buffer with the full stride. `sizes`
// records each level before its halving, so the way back can restore odd sizes.
void apply_blur(Pixmap& p, Pixmap& scratch, const BlurParams& b) {
    const std::size_t stride = p.width;
    std::uint32_t* img = p.buf.data();
    Line l;
    std::size_t w = p.width, h = p.height;
    std::vector<std::pair<std::size_t, std::size_t>> sizes;
    // Stops early at 1 by 1. A side already at 1 stays 1 while the other goes on halving.
    for (std::uint64_t i = 0; i < b.n_decimations && (w > 1 || h > 1); ++i) {
        sizes.emplace_back(w, h);
        downsample(img, stride, true, h, w, b.edge_mode, l);
        w = (w + 1) / 2;
        downsample(img, stride, false, w, h, b.edge_mode, l);
        h = (h + 1) / 2;
    }
    convolve_pass(img, scratch.buf.data(), stride, true, h, w, b, l);
    convolve_pass(scratch.buf.data(), img, stride, false, w, h, b, l);
    while (!sizes.empty()) {
        const auto [bw, bh] = sizes.back();
        sizes.pop_back();
        upsample(img, stride, true, h, w, std::min<std::size_t>(stride, 2 * w), b.edge_mode, l);
        // The doubled width is cut to the recorded one. With 5, 3, 2, doubling 2 writes 4 columns
        // but the level is 3 wide, so the next step must see 3 for its edge mode to act at the
        // right pixel. The vertical pass below still uses the old w.
        const std::size_t w2 = std::min(bw, 2 * w);
        upsample(img, stride, false, std::min<std::size_t>(stride, 2 * w), h, std::min<std::size_t>(p.height, 2 * h),
                 b.edge_mode, l);
        w = w2;
        h = std::min(bh, 2 * h);
    }
}

void apply(const PreparedFilter& f, Pixmap& p, std::optional<Pixmap>& scratch) {
    if (const auto* fl = std::get_if<PreparedFlood>(&f.v)) {
        const auto& c = fl->color;
        // The colour is multiplied by its alpha before conversion: (1, 0.5, 0, 0.5) is stored as
        // 128, 64, 0, 128.
        auto byte = [](float v) {
            return static_cast<std::uint32_t>(std::clamp(std::floor(v * 255 + 0.5f), 0.0f, 255.0f));
        };
        const std::uint32_t px =
            byte(c[0] * c[3]) | byte(c[1] * c[3]) << 8 | byte(c[2] * c[3]) << 16 | byte(c[3]) << 24;
        std::fill(p.buf.begin(), p.buf.end(), px);
        return;
    }
    if (const auto* o = std::get_if<PreparedOffset>(&f.v)) {
        offset_pixels(p, o->offset[0], o->offset[1]);
        return;
    }
    if (const auto* b = std::get_if<PreparedBlur>(&f.v)) {
        if (!(b->blur.std_dev > 0)) return;
        ensure_scratch(scratch, p);
        apply_blur(p, *scratch, b->blur);
        return;
    }
    const auto& s = std::get<PreparedShadow>(f.v);
    // Works on a copy, because compositing below still needs the unshifted source in p.
    Pixmap shadow = p;
    offset_pixels(shadow, s.offset[0], s.offset[1]);
    if (s.blur.std_dev > 0) {
        ensure_scratch(scratch, p);
        apply_blur(shadow, *scratch, s.blur);
    }
    auto round_byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(std::round(v), 0.0f, 255.0f)); };
    const std::uint32_t r8 = round_byte(s.color[0] * 255), g8 = round_byte(s.color[1] * 255),
                        b8 = round_byte(s.color[2] * 255);
    for (std::size_t i = 0; i < p.buf.size(); ++i) {
        // Just the alpha of the moved and blurred copy counts; the colour comes from the filter.
        const float alpha = static_cast<float>(channel(shadow.buf[i], 3));
        const std::uint32_t a = round_byte(std::min(alpha / 255 * s.color[3], 1.0f) * 255);
        // Truncating division keeps each colour byte at or below a, as premultiplied pixels
        // require. Shadow alpha 128 with colour alpha 0.5 gives a = 64, and a full red gives 64.
        const std::uint32_t sh = (r8 * a / 255) | (g8 * a / 255) << 8 | (b8 * a / 255) << 16 | a << 24;
        if (!s.composite) {
            p.buf[i] = sh;
            continue;
        }
        const std::uint32_t src = p.buf[i];
        const float sa = static_cast<float>(channel(src, 3)) / 255;
        std::uint32_t out = 0;
        for (int ch = 0; ch < 4; ++ch) {
            // Source-over on premultiplied values: an opaque source pixel hides the shadow, and a
            // fully transparent one lets it through unchanged.
            const float v = 255 * (static_cast<float>(channel(src, ch)) / 255 +
                                   (1 - sa) * static_cast<float>(channel(sh, ch)) / 255);
            out |= round_byte(v) << (8 * ch);
        }
        p.buf[i] = out;
    }
}

}  // namespace strata_cpu::filter

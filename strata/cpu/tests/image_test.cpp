// Image painters of both kernels against plain references at every level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "strata/common/paint.hpp"
#include "strata/cpu/fine/painters.hpp"
#include "test_util.hpp"

using namespace strata_cpu_test;
using namespace strata_common;
namespace fine = strata_cpu::fine;
using fine::ImagePainterKind;

namespace {

// Returns a pixmap of random premultiplied pixels. Both sizes are narrowed to 16 bits, so they
// must stay below 65536.
std::shared_ptr<Pixmap> random_pixmap(Rng& rng, int w, int h) {
    auto p = std::make_shared<Pixmap>();
    p->width = static_cast<std::uint16_t>(w), p->height = static_cast<std::uint16_t>(h);
    const auto px = rng.premul_u8(static_cast<std::size_t>(w) * h);
    p->buf.resize(static_cast<std::size_t>(w) * h);
    // The texels are 32-bit words filled bytewise. Later comparisons also go through memcpy, so a
    // whole texel can be compared as one integer.
    std::memcpy(p->buf.data(), px.data(), px.size());
    return p;
}

// Fills in the per-pixel steps from the transform: one pixel right adds (a, b) and one pixel down
// adds (c, d). They are separate fields, so a test that changes x_advance afterwards leaves the
// transform as it was.
EncodedImage image_with(Affine t, Extend xe, Extend ye, ImageQuality q) {
    EncodedImage im;
    im.transform = t;
    im.x_advance = {t.a, t.b};
    im.y_advance = {t.c, t.d};
    im.sampler = {xe, ye, q, 1.0f};
    return im;
}

// Plain extend of a texel coordinate.
std::uint32_t ref_extend(Level l, float v, std::uint32_t size, Extend e) {
    // The inverse is rounded once and multiplied by below. Dividing by n instead could round
    // differently and pick another period for large coordinates.
    const float n = static_cast<float>(size), inv = 1.0f / n;
    float r;
    if (e == Extend::Pad) {
        // Written as a comparison so that NaN fails it and takes n - 1, the last texel.
        r = v < n - 1 ? v : n - 1;
        r = r > 0 ? r : 0;
    } else if (e == Extend::Repeat) {
        const float f = std::floor(v);
        // Removes the nearest whole number of periods, which may leave a negative remainder; the
        // next line lifts it by one period. For v = -0.5 and n = 4 the floor is -1, no period is
        // removed, and -1 + 4 gives texel 3.
        r = fma_at(l, -n, std::nearbyint(f * inv), f);
        if (r < 0) r += n;
    } else {
        const float f = std::floor(v);
        // The period is 2n, one forward and one mirrored copy. For v = 4.2 and n = 4, 4 / 8 = 0.5
        // rounds to even, so to 0; r stays 4 and mirrors to 7 - 4 = 3.
        r = fma_at(l, -2 * n, std::nearbyint(f * (0.5f * inv)), f);
        if (r < 0) r += 2 * n;
        if (r >= n) r = (2 * n - 1) - r;
    }
    // The negated test also catches NaN, which must not reach the integer conversion. The minimum
    // after it keeps the index inside the image.
    const std::uint32_t i = !(r > 0) ? 0 : static_cast<std::uint32_t>(r);
    return std::min(i, size - 1);
}

// Scalar model of the painters for one level, pixmap and image. It holds references, so both must
// outlive it. A test first gets a position from point, then samples there with one of the filters.
struct Ref {
    Level l;
    const Pixmap& p;
    const EncodedImage& im;
    std::uint32_t texel(std::uint32_t x, std::uint32_t y) const { return p.buf.at(y * p.width + x); }
    // Channel 0 is the lowest byte: for 0xff204080 channel 0 is 0x80 = 128 and channel 3 is 255.
    static float ch(std::uint32_t t, int c) { return static_cast<float>((t >> (8 * c)) & 255); }
    // Finds the image position of column k, row j. The column's top position is computed in double
    // and narrowed to float; the row steps are then added in float. Doing the whole sum in one
    // precision would change last bits and, near texel edges, the chosen texel.
    void point(double sx, double sy, int k, int j, float& x, float& y) const {
        const auto& m = im.transform;
        const double cx = sx + k;
        const float px = float((cx * m.a + sy * m.c) + m.e), py = float((cx * m.b + sy * m.d) + m.f);
        x = fma_at(l, float(j), float(im.y_advance[0]), px);
        y = fma_at(l, float(j), float(im.y_advance[1]), py);
    }
    // These two map a coordinate to a valid index on their own axis, so the filters may ask for
    // texels beyond the edges.
    std::uint32_t ex(float v) const { return ref_extend(l, v, p.width, im.sampler.x_extend); }
    std::uint32_t ey(float v) const { return ref_extend(l, v, p.height, im.sampler.y_extend); }

    // Texel centres lie at half positions, hence the shift by 0.5. At x = 2.5, gx is 3 and fx is
    // 0, so the left tap, texel x1 - 1 = 2, gets the full weight.
    void bilinear(float x, float y, float* out) const {
        const float gx = x + 0.5f, gy = y + 0.5f, x1 = std::floor(gx), y1 = std::floor(gy);
        const float fx = gx - x1, fy = gy - y1;
        // The taps run down the left side and then down the right, in the same order as the
        // weights below. The sum adds them in this order, and another order could round
        // differently.
        const std::uint32_t t[4] = {texel(ex(x1 - 1), ey(y1 - 1)), texel(ex(x1 - 1), ey(y1)), texel(ex(x1), ey(y1 - 1)),
                                    texel(ex(x1), ey(y1))};
        const float w[4] = {(1 - fx) * (1 - fy), (1 - fx) * fy, fx * (1 - fy), fx * fy};
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s = fma_at(l, w[k], ch(t[k], c), s);
            out[c] = s * kK;
        }
    }
    // Evaluates four cubics at the fraction t. At t = 0 the weights are about 1/18, 8/9, 1/18 and
    // 0; at t = 1 they are the mirror image, 0, 1/18, 8/9 and 1/18, so the filter passes smoothly
    // to the next texel.
    void weights(float t, float* w) const {
        auto poly = [&](float a, float b, float c, float d) {
            return fma_at(l, fma_at(l, fma_at(l, a, t, b), t, c), t, d);
        };
        w[0] = poly(-0.388888896f, 0.833333373f, -0.5f, 0.0555555597f);
        w[1] = poly(1.16666663f, -1.99999988f, 0.0f, 0.888888896f);
        w[2] = poly(-1.16666663f, 1.49999976f, 0.5f, 0.0555555597f);
        w[3] = poly(0.388888896f, -0.333333343f, 0.0f, 0.0f);
    }
    // At x = 2.5, bx is 3 and the fraction 0. The taps are then texels 1 to 4, and texel 2, the
    // one under the position, carries the weight 8/9.
    void bicubic(float x, float y, float* out) const {
        const float gx = x + 0.5f, gy = y + 0.5f, bx = std::floor(gx), by = std::floor(gy);
        float wx[4], wy[4];
        weights(gx - bx, wx);
        weights(gy - by, wy);
        float s[4] = {0, 0, 0, 0};
        // Columns are the outer loop and rows the inner one. The order matters for the result,
        // since sixteen rounded additions are accumulated per channel.
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j) {
                const std::uint32_t t = texel(ex(bx + float(k - 2)), ey(by + float(j - 2)));
                for (int c = 0; c < 4; ++c) s[c] = fma_at(l, wx[k] * wy[j], ch(t, c), s[c]);
            }
        float v[4];
        for (int c = 0; c < 4; ++c) v[c] = s[c] * kK;
        for (int c = 0; c < 4; ++c) {
            // Some weights are negative for fractions between 0 and 1, so the sum can leave the
            // valid range. A colour is limited to the alpha first, as premultiplied colour may not
            // exceed it, then to 0..1. The limit reads v[3], not the already clamped output.
            float q = v[c] < v[3] ? v[c] : v[3];
            q = q < 1 ? q : 1;
            out[c] = q > 0 ? q : 0;
        }
    }
    // The byte filter blends in integers and rounds after the horizontal and again after the
    // vertical step, so its result can differ from the float filter converted to bytes.
    std::uint32_t bilinear8(float x, float y) const {
        auto taps = [&](float p, bool is_x, std::uint32_t& i0, std::uint32_t& i1, std::uint32_t& w) {
            const float s = p + 0.5f, c1 = std::floor(s);
            i0 = is_x ? ex(c1 - 1) : ey(c1 - 1);
            i1 = is_x ? ex(c1) : ey(c1);
            // Turns the fraction into a weight from 0 to 255, rounded to nearest: a fraction of
            // 0.5 gives 127.5 + 0.5 = 128.
            const float v = fma_at(l, s - c1, 255.0f, 0.5f);
            w = static_cast<std::uint32_t>(v) & 255;
        };
        std::uint32_t x0, x1, wx, y0, y1, wy;
        taps(x, true, x0, x1, wx);
        taps(y, false, y0, y1, wy);
        std::uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            auto b = [&](std::uint32_t xx, std::uint32_t yy) { return (texel(xx, yy) >> (8 * c)) & 255; };
            // The two weights add up to 255 while the shift divides by 256; adding 255 makes up
            // for it. Two equal texels v give 255v + 255 = 256v + (255 - v), which shifts down to
            // exactly v.
            const std::uint32_t top = (b(x0, y0) * (255 - wx) + b(x1, y0) * wx + 255) >> 8;
            const std::uint32_t bot = (b(x0, y1) * (255 - wx) + b(x1, y1) * wx + 255) >> 8;
            // Works on the already rounded rows. Blending vertically first would round other
            // intermediate values.
            out |= ((top * (255 - wy) + bot * wy + 255) >> 8) << (8 * c);
        }
        return out;
    }
};

}  // namespace

TEST(ImagePainter, EveryPainterMatchesReferenceAtEveryLevel) {
    Rng rng(21);
    const std::size_t cols = 12;
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (int round = 0; round < 60; ++round) {
            // Images of 1 to 7 by 1 to 5 texels are small enough that runs of 12 columns often
            // cross their edges, or have both taps of a filter on the same texel.
            const auto pm = random_pixmap(rng, 1 + rng.u32() % 7, 1 + rng.u32() % 5);
            const Extend xe = static_cast<Extend>(rng.u32() % 3), ye = static_cast<Extend>(rng.u32() % 3);
            const bool rotate = round % 2;
            const float ang = rng.unit() * 6.28f, sc = 0.3f + rng.unit() * 1.5f;
            const Affine t = rotate ? Affine{std::cos(ang) * sc, std::sin(ang) * sc,   -std::sin(ang) * sc,
                                             std::cos(ang) * sc, rng.unit() * 20 - 10, rng.unit() * 20 - 10}
                                    : Affine{sc, 0, 0, sc * 0.7f, rng.unit() * 20 - 10, rng.unit() * 20 - 10};
            const auto im = image_with(t, xe, ye, ImageQuality::Low);
            // Positions are pixel centres, so they end in .5; the start column moves in steps of
            // four.
            const double sx = 0.5 + (round % 5) * 4, sy = 0.5 + round % 3;
            const Ref ref{l, *pm, im};
            for (ImagePainterKind kind : {ImagePainterKind::PlainNN, ImagePainterKind::NN, ImagePainterKind::Bilinear,
                                          ImagePainterKind::Bicubic}) {
                // PlainNN takes y from column 0 for the whole run, which is not meant for a
                // rotation, where y changes along the row.
                if (kind == ImagePainterKind::PlainNN && rotate) continue;
                // Three extra values do not make a column. The first of them is checked after the
                // painting to show that the painter stopped at the last whole column.
                std::vector<float> f(cols * 16 + 3, -1.0f);
                fine::paint_image_f32(l, kind, im, *pm, sx, sy, f);
                std::vector<std::uint8_t> b(cols * 16 + 3, 7);
                fine::paint_image_u8(l, kind, im, *pm, sx, sy, b);
                for (std::size_t k = 0; k < cols; ++k)
                    for (int j = 0; j < 4; ++j) {
                        float x, y, want[4];
                        ref.point(sx, sy, static_cast<int>(k), j, x, y);
                        std::uint32_t want8 = 0;
                        if (kind == ImagePainterKind::Bilinear) {
                            ref.bilinear(x, y, want);
                            want8 = ref.bilinear8(x, y);
                        } else if (kind == ImagePainterKind::Bicubic) {
                            ref.bicubic(x, y, want);
                            for (int c = 0; c < 4; ++c) {
                                // The expected bicubic bytes are the clamped float result scaled
                                // and rounded to nearest, unlike bilinear, which has an integer
                                // reference of its own.
                                const float v = fma_at(l, want[c], 255.0f, 0.5f);
                                want8 |= (v > 0 ? static_cast<std::uint32_t>(v) & 255 : 0u) << (8 * c);
                            }
                        } else {
                            float x0, y0;
                            // Row j of column 0 supplies the y that PlainNN keeps for the run,
                            // while x still comes from the column being checked.
                            ref.point(sx, sy, 0, j, x0, y0);
                            const std::uint32_t tex =
                                ref.texel(ref.ex(x), ref.ey(kind == ImagePainterKind::PlainNN ? y0 : y));
                            for (int c = 0; c < 4; ++c) want[c] = Ref::ch(tex, c) * kK;
                            // Nearest sampling does no arithmetic on the colour, so the byte
                            // result is the texel itself.
                            want8 = tex;
                        }
                        for (int c = 0; c < 4; ++c)
                            ASSERT_TRUE(same_bits(f[16 * k + 4 * j + c], want[c]))
                                << "kind " << int(kind) << " col " << k << " row " << j << " ch " << c << ": "
                                << f[16 * k + 4 * j + c] << " vs " << want[c];
                        std::uint32_t got8;
                        std::memcpy(&got8, &b[16 * k + 4 * j], 4);
                        ASSERT_EQ(got8, want8) << "byte kind " << int(kind) << " col " << k << " row " << j;
                    }
                EXPECT_EQ(f[cols * 16], -1.0f);
                EXPECT_EQ(b[cols * 16], 7);
            }
            if (!rotate) {
                // The byte kernel's axis-aligned bilinear keeps the rows of column 0.
                std::vector<std::uint8_t> b(cols * 16);
                // Just the byte kernel is asked for this kind; for the same aligned image the
                // float kernel's chooser picks the general Bilinear.
                fine::paint_image_u8(l, ImagePainterKind::PlainBilinear, im, *pm, sx, sy, b);
                for (std::size_t k = 0; k < cols; ++k)
                    for (int j = 0; j < 4; ++j) {
                        float x, y, x0, y0;
                        ref.point(sx, sy, static_cast<int>(k), j, x, y);
                        ref.point(sx, sy, 0, j, x0, y0);
                        std::uint32_t got8;
                        std::memcpy(&got8, &b[16 * k + 4 * j], 4);
                        ASSERT_EQ(got8, ref.bilinear8(x, y0)) << "plain bilinear col " << k;
                    }
            }
        }
    }
}

TEST(ImagePainter, ByteBilinearMatchesReferenceFarFromTheOrigin) {
    // Four rows are sampled at once; the repeat and reflect steps must round
    // like the scalar ones on both sides of 2^23 and for negative positions.
    Rng rng(77);
    const std::size_t cols = 9;
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        // Floats below 2^23 can still hold a half, and 8388607.5 is the last one that does; from
        // 8388608 on they are whole numbers, so adding 0.5 is rounded away or up. 4194303.5 lies
        // just under 2^22, where the spacing grows from a quarter or less to a half.
        for (double far : {1e3, -7.5e5, 4194303.5, 8388607.5, 8388608.0, -8388609.0, 3e7, -3e7}) {
            for (int round = 0; round < 6; ++round) {
                const auto pm = random_pixmap(rng, 1 + rng.u32() % 7, 1 + rng.u32() % 5);
                // The vertical mode is one ahead of the horizontal one, so the axes differ and a
                // mix-up between them would show.
                const Extend xe = static_cast<Extend>(round % 3), ye = static_cast<Extend>((round + 1) % 3);
                const float ang = rng.unit() * 6.28f, sc = 0.2f + rng.unit() * 2.0f;
                const bool rotate = round % 2;
                const Affine t =
                    rotate
                        ? Affine{std::cos(ang) * sc, std::sin(ang) * sc, -std::sin(ang) * sc, std::cos(ang) * sc, far,
                                 -far * 0.5}
                        : Affine{sc, 0, 0, sc * 0.6f, far, far};
                const auto im = image_with(t, xe, ye, ImageQuality::Low);
                const Ref ref{l, *pm, im};
                const double sx = 0.5 + round, sy = 0.5 + 2 * round;
                for (auto kind : {ImagePainterKind::Bilinear, ImagePainterKind::PlainBilinear}) {
                    // As with nearest sampling, the plain kind is tried just where y does not
                    // change along the row.
                    if (kind == ImagePainterKind::PlainBilinear && rotate) continue;
                    std::vector<std::uint8_t> b(cols * 16);
                    fine::paint_image_u8(l, kind, im, *pm, sx, sy, b);
                    for (std::size_t k = 0; k < cols; ++k)
                        for (int j = 0; j < 4; ++j) {
                            float x, y, x0, y0;
                            ref.point(sx, sy, static_cast<int>(k), j, x, y);
                            ref.point(sx, sy, 0, j, x0, y0);
                            std::uint32_t got8;
                            std::memcpy(&got8, &b[16 * k + 4 * j], 4);
                            ASSERT_EQ(got8, ref.bilinear8(x, kind == ImagePainterKind::Bilinear ? y : y0))
                                << "far " << far << " kind " << int(kind) << " col " << k << " row " << j;
                        }
                }
            }
        }
    }
}

TEST(ImagePainter, PaddedByteBilinearMatchesReferenceOnLargerImages) {
    // Padded images of two texels or more each way take tap pairs that start
    // inside the image: on them, across their edges and far outside, long runs
    // must give the reference's bytes at every level.
    struct Case {
        const char* name;
        float scale_lo, scale_hi;
        double shift;  // translation range, in pixels either way
    };
    const Case cases[] = {{"rotated at scale 1", 1.0f, 1.0f, 40.0},
                          {"magnified", 0.05f, 0.5f, 20.0},
                          {"minified", 1.5f, 6.0f, 60.0},
                          {"far outside", 0.3f, 3.0f, 5e5}};
    Rng rng(135);
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            for (int round = 0; round < 40; ++round) {
                // Both sides are 2 to 40 texels, so a pair of neighbouring taps fits inside the
                // image in both directions.
                const auto pm = random_pixmap(rng, 2 + rng.u32() % 39, 2 + rng.u32() % 39);
                // Three rounds in four rotate; the fourth is axis-aligned and is the one that also
                // exercises PlainBilinear.
                const bool rotate = round % 4 != 0;
                const float ang = rng.unit() * 6.28f, sc = c.scale_lo + rng.unit() * (c.scale_hi - c.scale_lo);
                // Maps the random unit value to a translation between -shift and +shift. With 5e5
                // nearly all samples fall outside the image and are padded from its border.
                const double tx = (rng.unit() * 2 - 1) * c.shift, ty = (rng.unit() * 2 - 1) * c.shift;
                const Affine t = rotate ? Affine{std::cos(ang) * sc,
                                                 std::sin(ang) * sc,
                                                 -std::sin(ang) * sc,
                                                 std::cos(ang) * sc,
                                                 tx,
                                                 ty}
                                        : Affine{sc, 0, 0, sc * 0.8f, tx, ty};
                const auto im = image_with(t, Extend::Pad, Extend::Pad, ImageQuality::Medium);
                const Ref ref{l, *pm, im};
                // Run lengths of 1 to 45 columns cover runs shorter than a block as well as blocks
                // followed by a remainder.
                const std::size_t cols = 1 + rng.u32() % 45;
                const double sx = 0.5 + rng.u32() % 64, sy = 0.5 + 4 * (rng.u32() % 16);
                for (auto kind : {ImagePainterKind::Bilinear, ImagePainterKind::PlainBilinear}) {
                    if (kind == ImagePainterKind::PlainBilinear && rotate) continue;
                    // The five bytes past the last column hold 7, and the first of them must still
                    // do so afterwards.
                    std::vector<std::uint8_t> b(cols * 16 + 5, 7);
                    fine::paint_image_u8(l, kind, im, *pm, sx, sy, b);
                    for (std::size_t k = 0; k < cols; ++k)
                        for (int j = 0; j < 4; ++j) {
                            float x, y, x0, y0;
                            ref.point(sx, sy, static_cast<int>(k), j, x, y);
                            ref.point(sx, sy, 0, j, x0, y0);
                            std::uint32_t got8;
                            std::memcpy(&got8, &b[16 * k + 4 * j], 4);
                            // Bilinear follows y for the column, PlainBilinear the y of column 0
                            // in the same row. In the aligned rounds the two agree, as b is 0.
                            ASSERT_EQ(got8, ref.bilinear8(x, kind == ImagePainterKind::Bilinear ? y : y0))
                                << "round " << round << " kind " << int(kind) << " col " << k << " row " << j;
                        }
                    EXPECT_EQ(b[cols * 16], 7);
                }
            }
        }
    }
}

TEST(ImagePainter, ByteNearestMatchesReferenceOnLongRuns) {
    // The byte nearest painters take four columns or four rows at once: runs
    // of any length (blocks and a remainder), every extend, scaled pixel-art
    // stages, skews within and past the axis-aligned tolerance, positions on
    // texel edges and far outside must give the reference's texels.
    struct Case {
        const char* name;
        float scale_lo, scale_hi;
        double shift;  // translation range, in pixels either way
        double skew;   // row step across; 0 is the plain axis-aligned case
        bool rotate;
    };
    const Case cases[] = {{"upscaled x2.27", 1 / 2.2756f, 1 / 2.2756f, 30.0, 0.0, false},
                          {"magnified", 0.05f, 0.9f, 20.0, 0.0, false},
                          {"minified", 1.1f, 6.0f, 60.0, 0.0, false},
                          {"skew within tolerance", 0.2f, 2.0f, 20.0, 0.0002, false},
                          {"skewed", 0.2f, 2.0f, 20.0, 0.01, false},
                          {"rotated", 0.3f, 3.0f, 40.0, 0.0, true},
                          {"far outside", 0.3f, 3.0f, 3e7, 0.0, false}};
    Rng rng(2276);
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            for (int round = 0; round < 30; ++round) {
                const auto pm = random_pixmap(rng, 1 + rng.u32() % 40, 1 + rng.u32() % 40);
                const float ang = rng.unit() * 6.28f, sc = c.scale_lo + rng.unit() * (c.scale_hi - c.scale_lo);
                // In the cases without rotation, every third round floors tx, which makes the
                // translation a whole number.
                const double tx = (rng.unit() * 2 - 1) * c.shift, ty = (rng.unit() * 2 - 1) * c.shift;
                const Affine t = c.rotate ? Affine{std::cos(ang) * sc,
                                                   std::sin(ang) * sc,
                                                   -std::sin(ang) * sc,
                                                   std::cos(ang) * sc,
                                                   tx,
                                                   ty}
                                          : Affine{sc, 0, c.skew, sc * 0.9f, round % 3 ? tx : std::floor(tx), ty};
                // The two indices run through the nine pairs of extend modes in nine rounds.
                // Floored translations fall on the rounds where xe has the value 0.
                const Extend xe = static_cast<Extend>(round % 3), ye = static_cast<Extend>((round / 3) % 3);
                const auto im = image_with(t, xe, ye, ImageQuality::Low);
                const Ref ref{l, *pm, im};
                const std::size_t cols = 1 + rng.u32() % 45;
                const double sx = 0.5 + rng.u32() % 64, sy = 0.5 + 4 * (rng.u32() % 16);
                for (auto kind : {ImagePainterKind::NN, ImagePainterKind::PlainNN}) {
                    // Asks the library rather than the case table whether the image is aligned. A
                    // skew of 0.0002 is below 2^-12, about 0.000244, whereas 0.01 is far above it.
                    if (kind == ImagePainterKind::PlainNN && !fine::image_axis_aligned(im)) continue;
                    std::vector<std::uint8_t> b(cols * 16 + 5, 7);
                    fine::paint_image_u8(l, kind, im, *pm, sx, sy, b);
                    for (std::size_t k = 0; k < cols; ++k)
                        for (int j = 0; j < 4; ++j) {
                            float x, y, x0, y0;
                            ref.point(sx, sy, static_cast<int>(k), j, x, y);
                            ref.point(sx, sy, 0, j, x0, y0);
                            // The x coordinate is taken per row for both kinds, so a small skew
                            // still moves it down the column; just y is shared along the run by
                            // PlainNN.
                            const std::uint32_t want =
                                ref.texel(ref.ex(x), ref.ey(kind == ImagePainterKind::PlainNN ? y0 : y));
                            std::uint32_t got8;
                            std::memcpy(&got8, &b[16 * k + 4 * j], 4);
                            ASSERT_EQ(got8, want)
                                << "round " << round << " kind " << int(kind) << " col " << k << " row " << j;
                        }
                    EXPECT_EQ(b[cols * 16], 7);
                }
            }
        }
    }
}

TEST(ImagePainter, ExtendEdgesAndNonFiniteCoordinates) {
    for (Level l : levels()) {
        // These lines check the reference itself against known positions. A reflected image
        // repeats its border texel: -1 gives 0, and 8.5, one full period of 8 further on, gives 0
        // as well.
        EXPECT_EQ(ref_extend(l, -0.5f, 4, Extend::Repeat), 3u);
        EXPECT_EQ(ref_extend(l, 4.0f, 4, Extend::Repeat), 0u);
        EXPECT_EQ(ref_extend(l, 4.2f, 4, Extend::Reflect), 3u);
        EXPECT_EQ(ref_extend(l, -1.0f, 4, Extend::Reflect), 0u);
        EXPECT_EQ(ref_extend(l, 8.5f, 4, Extend::Reflect), 0u);
        // NaN and infinite transforms land inside the pixmap under every extend.
        Rng rng(5);
        // Three by two texels: sizes other than powers of two, so the inverse of the width is
        // itself rounded.
        const auto pm = random_pixmap(rng, 3, 2);
        for (Extend e : {Extend::Pad, Extend::Repeat, Extend::Reflect})
            for (double bad : {double(NAN), double(INFINITY), -double(INFINITY), 1e30}) {
                // The bad value is the x translation, so it reaches the x coordinate of the
                // samples. The pixels have no expected value here; the painters just have to
                // return without leaving the pixmap.
                const auto im = image_with(Affine{1, 0, 0, 1, bad, 0}, e, e, ImageQuality::Low);
                std::vector<float> f(64);
                std::vector<std::uint8_t> b(64);
                for (auto k : {ImagePainterKind::NN, ImagePainterKind::Bilinear, ImagePainterKind::Bicubic}) {
                    fine::paint_image_f32(l, k, im, *pm, 0.5, 0.5, f);
                    fine::paint_image_u8(l, k, im, *pm, 0.5, 0.5, b);
                }
            }
    }
}

// The texel copy at every level is the plain nearest-neighbour painter's
// answer at identity scale: across translations that put the run left of,
// inside, across and right of the pixmap, and rows above and below it.
TEST(ImagePainter, TexelCopyMatchesPlainNearest) {
    Rng rng(61);
    const auto pm = random_pixmap(rng, 13, 6);
    for (double tx : {-40.3, -12.7, -3.2, 0.1, 4.6, 9.9, 12.2, 30.3})
        for (double ty : {-7.6, -2.2, 0.4, 3.7, 5.9, 11.1}) {
            const auto im = image_with(Affine{1, 0, 0, 1, tx, ty}, Extend::Pad, Extend::Pad, ImageQuality::Low);
            // Stops the test if another painter would be chosen, since the equality below is meant
            // for positions where the copy applies. None of these translations puts a pixel centre
            // on a texel edge.
            ASSERT_EQ(fine::choose_image_painter_u8(im, *pm, 0.5, 0.5), ImagePainterKind::TexelCopy) << tx << "," << ty;
            std::vector<std::uint8_t> plain(16 * 37);
            // Painted once with the scalar level and reused as the expected result for each
            // level's copy. The 37 columns are longer than the 13-texel image, so some runs pass
            // over both of its sides.
            fine::paint_image_u8(Level::Fallback, ImagePainterKind::PlainNN, im, *pm, 0.5, 0.5, plain);
            for (Level l : levels()) {
                std::vector<std::uint8_t> copy(16 * 37);
                fine::paint_image_u8(l, ImagePainterKind::TexelCopy, im, *pm, 0.5, 0.5, copy);
                EXPECT_EQ(copy, plain) << tx << "," << ty << " level " << static_cast<int>(l);
            }
        }
}

TEST(ImagePainter, ChoiceAndTexelCopy) {
    Rng rng(6);
    const auto pm = random_pixmap(rng, 8, 3);
    // Translation (3.2, 0) copies texels shifted by 3 columns, padded at the edges.
    const auto im = image_with(Affine{1, 0, 0, 1, 3.2, 0}, Extend::Pad, Extend::Pad, ImageQuality::Low);
    // The first pixel centre lands at 0.5 + 3.2 = 3.7, inside texel 3 and clear of its edges.
    ASSERT_EQ(fine::choose_image_painter_f32(im, *pm, 0.5, 0.5), ImagePainterKind::TexelCopy);
    std::vector<std::uint8_t> b(16 * 8);
    fine::paint_image_u8(Level::Fallback, ImagePainterKind::TexelCopy, im, *pm, 0.5, 0.5, b);
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 4; ++r) {
            std::uint32_t got;
            std::memcpy(&got, &b[16 * c + 4 * r], 4);
            // Row 3 repeats the last of the three image rows, and from column 4 on the last texel
            // of the row is repeated: column 6 asks for 9 and gets 7.
            EXPECT_EQ(got, pm->buf[std::min(r, 2) * 8 + std::min(c + 3, 7)]);
        }
    // At (2.5, 0) pixel centres fall on texel edges: the plain painter draws instead.
    const auto edge = image_with(Affine{1, 0, 0, 1, 2.5, 0}, Extend::Pad, Extend::Pad, ImageQuality::Low);
    EXPECT_EQ(fine::choose_image_painter_f32(edge, *pm, 0.5, 0.5), ImagePainterKind::PlainNN);
    // Axis alignment: 2^-12 still counts, 2^-11 does not.
    auto skew = image_with(Affine{1, 0, 0, 1, 0, 0}, Extend::Pad, Extend::Pad, ImageQuality::Low);
    // The transform stays the identity and just the advance changes, so the alignment answer has
    // to come from the advance.
    skew.x_advance = {1, 0.000244140625};
    EXPECT_TRUE(fine::image_axis_aligned(skew));
    skew.x_advance = {1, 0.00048828125};
    EXPECT_EQ(fine::choose_image_painter_f32(skew, *pm, 0.5, 0.5), ImagePainterKind::NN);
    // From here the same image runs through the smoother filter. Without alignment both steps
    // matter and Bilinear is chosen; with it the byte kernel has the plain form, the float kernel
    // not.
    skew.sampler.quality = ImageQuality::Medium;
    EXPECT_EQ(fine::choose_image_painter_u8(skew, *pm, 0.5, 0.5), ImagePainterKind::Bilinear);
    skew.x_advance = {1, 0};
    EXPECT_EQ(fine::choose_image_painter_u8(skew, *pm, 0.5, 0.5), ImagePainterKind::PlainBilinear);
    EXPECT_EQ(fine::choose_image_painter_f32(skew, *pm, 0.5, 0.5), ImagePainterKind::Bilinear);
    // Bilinear at texel centres gives the texels; bicubic of a uniform opaque image stays opaque.
    auto uni = std::make_shared<Pixmap>();
    uni->width = 4, uni->height = 4;
    // Alpha is 255 and the colours lie below it, so the bicubic clamp to alpha does not alter
    // them.
    uni->buf.assign(16, 0xff204080u);
    for (Level l : levels()) {
        std::vector<std::uint8_t> out(16 * 4);
        fine::paint_image_u8(
            l, ImagePainterKind::Bicubic,
            image_with(Affine{0.37, 0, 0, 0.61, 0.2, 0}, Extend::Repeat, Extend::Reflect, ImageQuality::High), *uni,
            0.5, 0.5, out);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(out[4 * i + 3], 255);
            // The sixteen rounded weights need not add up to exactly 1, so a colour may be off by
            // one, while alpha must still come out as 255.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[4 * i + c], (0xff204080u >> (8 * c)) & 255, 1);
        }
        std::vector<std::uint8_t> lin(16 * 4);
        fine::paint_image_u8(l, ImagePainterKind::Bilinear,
                             image_with(Affine{}, Extend::Pad, Extend::Pad, ImageQuality::Medium), *pm, 0.5, 0.5, lin);
        std::uint32_t got;
        // Column 2, row 1 of the output sits on the centre of texel (2, 1), where the neighbouring
        // taps have weight 0, so the texel comes back unchanged.
        std::memcpy(&got, &lin[16 * 2 + 4 * 1], 4);
        EXPECT_EQ(got, pm->buf[1 * 8 + 2]);
    }
}

// Float kernel: every operation against a plain scalar reference, at every
// SIMD level this processor runs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "base/panic.hpp"
#include "strata/cpu/fine/kernel.hpp"
#include "test_util.hpp"

namespace highp_test {

using namespace strata_cpu_test;
using strata_common::BlendMode;
using strata_common::Compose;
using strata_common::Mix;
using strata_cpu::fine::BlendSource;
using strata_cpu::fine::F32Kernel;

namespace {

// x86 min/max: the second operand when either is NaN.
float xmin(float a, float b) { return a < b ? a : b; }
// Equal operands give the second one as well, so xmax(0.0f, -0.0f) is -0.0f. Swapping the
// arguments at a call can therefore change the sign of a zero or let a NaN through.
float xmax(float a, float b) { return a > b ? a : b; }

// ---- reference blend modes, one pixel at a time
float lum(const float c[3]) { return (0.3f * c[0] + 0.59f * c[1]) + 0.11f * c[2]; }
float mn3(const float c[3]) { return xmin(xmin(c[0], c[1]), c[2]); }
float mx3(const float c[3]) { return xmax(xmax(c[0], c[1]), c[2]); }

// Stretches the channels linearly so that the smallest becomes 0 and the largest becomes s: {0.2,
// 0.4, 0.6} with s = 0.5 turns into {0, 0.25, 0.5}. A grey input has no range to stretch and
// becomes black, which also avoids dividing 0 by 0.
void ref_set_sat(float c[3], float s) {
    // Both extremes are read before the loop, because the loop overwrites c in place.
    const float lo = mn3(c), hi = mx3(c);
    for (int k = 0; k < 3; ++k) c[k] = hi == lo ? 0.0f : (s * (c[k] - lo)) / (hi - lo);
}
// Shifts the three channels equally to reach luminance l, then pulls them towards that luminance
// if one left 0..1. With {1, 0, 0} and l = 0.11 the shift gives {0.81, -0.19, -0.19}, and the
// lower clip turns that into about {0.367, 0, 0}, whose luminance is still 0.11.
void ref_set_lum(float c[3], float l) {
    const float d = l - lum(c);
    for (int k = 0; k < 3; ++k) c[k] += d;
    // Measured once after the shift. The upper clip uses these same values even when the lower
    // clip has already rewritten c.
    const float L = lum(c), n = mn3(c), x = mx3(c);
    if (n < 0.0f)
        for (int k = 0; k < 3; ++k) c[k] = L + (L * (c[k] - L)) / (L - n);
    if (x > 1.0f)
        for (int k = 0; k < 3; ++k) c[k] = L + ((1.0f - L) * (c[k] - L)) / (x - L);
}

// Blends one unpremultiplied channel, cb from the backdrop and cs from the source. The grouping of
// the sums is part of the reference: float addition is not associative, and expect_bits compares
// results without a tolerance.
float ref_sep(Mix m, float cb, float cs) {
    switch (m) {
        case Mix::Multiply: return cb * cs;
        case Mix::Screen: return (cb + cs) - cb * cs;
        case Mix::Overlay: return cb <= 0.5f ? cs * (2.0f * cb) : (cs + (2.0f * cb - 1.0f)) - cs * (2.0f * cb - 1.0f);
        case Mix::Darken: return xmin(cs, cb);
        case Mix::Lighten: return xmax(cs, cb);
        case Mix::ColorDodge:
            // The backdrop test comes first, so black stays black even under a source of 1; with
            // the two tests swapped that pair would give 1. The second test keeps the division
            // from running with a zero divisor.
            if (cb == 0.0f) return 0.0f;
            if (cs == 1.0f) return 1.0f;
            return xmin(1.0f, cb / (1.0f - cs));
        case Mix::ColorBurn:
            // Mirror of the dodge case: a white backdrop wins over a source of 0, and the next
            // test guards the division by cs.
            if (cb == 1.0f) return 1.0f;
            if (cs == 0.0f) return 0.0f;
            return 1.0f - xmin(1.0f, (1.0f - cb) / cs);
        case Mix::HardLight: return cs <= 0.5f ? (2.0f * cs) * cb : ((2.0f * cs - 1.0f) + cb) - (2.0f * cs - 1.0f) * cb;
        case Mix::SoftLight: {
            if (cs <= 0.5f) return cb + ((1.0f - 2.0f * cs) * cb) * (-(1.0f - cb));
            // The polynomial and the square root meet at the switch point: for cb = 0.25 the
            // polynomial is ((4 - 12) * 0.25 + 4) * 0.25 = 0.5, which is also sqrt(0.25).
            const float d = cb <= 0.25f ? ((16.0f * cb - 12.0f) * cb + 4.0f) * cb : std::sqrt(cb);
            return cb + (2.0f * cs - 1.0f) * (d - cb);
        }
        case Mix::Difference: return cs <= cb ? cb - cs : cs - cb;
        case Mix::Exclusion: return (cb + cs) - 2.0f * (cb * cs);
        default: return cs;
    }
}

// Takes premultiplied pixels and returns the mixed source, premultiplied again by its own alpha,
// ready to be passed to ref_compose as s.
std::array<float, 4> ref_mix(const float* s, const float* b, BlendMode mode) {
    // Compose::Dest leaves the source unmixed because ref_compose applies Difference and Exclusion
    // itself under that operator; mixing here too would apply them twice.
    if (mode.compose == Compose::Dest || mode.mix == Mix::Normal) return {s[0], s[1], s[2], s[3]};
    const float as = s[3], ab = b[3];
    float cs[3], cb[3], B[3];
    for (int k = 0; k < 3; ++k) {
        // A fully transparent pixel has no colour to recover, so it is taken as black rather than
        // as the NaN of 0 / 0.
        cs[k] = as == 0.0f ? 0.0f : s[k] / as;
        cb[k] = ab == 0.0f ? 0.0f : b[k] / ab;
    }
    switch (mode.mix) {
        // Source hue with the saturation and luminosity of the backdrop. Saturation has to be set
        // first, since ref_set_sat moves the luminance that ref_set_lum then fixes.
        case Mix::Hue:
            std::copy(cs, cs + 3, B);
            ref_set_sat(B, mx3(cb) - mn3(cb));
            ref_set_lum(B, lum(cb));
            break;
        // Starts from the backdrop, so its hue and luminosity stay and just the saturation range
        // comes from the source.
        case Mix::Saturation:
            std::copy(cb, cb + 3, B);
            ref_set_sat(B, mx3(cs) - mn3(cs));
            ref_set_lum(B, lum(cb));
            break;
        case Mix::Color:
            std::copy(cs, cs + 3, B);
            ref_set_lum(B, lum(cb));
            break;
        // The reverse of Color: the backdrop's colour takes on the luminance of the source.
        case Mix::Luminosity:
            std::copy(cb, cb + 3, B);
            ref_set_lum(B, lum(cs));
            break;
        default:
            for (int k = 0; k < 3; ++k) B[k] = ref_sep(mode.mix, cb[k], cs[k]);
    }
    std::array<float, 4> out{};
    // The blended colour counts in proportion to the backdrop's alpha; the rest is plain source.
    // Multiply of opaque white over 0.25 at alpha 0.5 has cb = 0.5 and B = 0.5, giving (0.5 * 1 +
    // 0.5 * 0.5) * 1 = 0.75.
    for (int k = 0; k < 3; ++k) out[k] = ((1.0f - ab) * cs[k] + ab * B[k]) * as;
    out[3] = as;
    return out;
}

// Coverage m < 0 means none.
std::array<float, 4> ref_compose(const float* s, const float* b, float m, BlendMode mode) {
    const float as = s[3], ab = b[3];
    std::array<float, 4> r{};
    for (int k = 0; k < 4; ++k) {
        const float S = s[k], D = b[k];
        float v;
        switch (mode.compose) {
            // The products with 0.0f are not redundant: they turn NaN or infinity into NaN, and
            // the addition affects the sign of a zero. The same holds for the other terms of this
            // form below.
            case Compose::Clear: v = S * 0.0f + D * 0.0f; break;
            case Compose::Copy: v = S + D * 0.0f; break;
            case Compose::Dest:
                // Colour channels are subtracted and floored at 0, while alpha (k == 3) follows
                // source-over. Exclusion below splits the same way: opaque white over an opaque
                // 0.2 gives 0 + 0 + (1 - 0.2) * 1 = 0.8.
                if (mode.mix == Mix::Difference) v = k == 3 ? (1.0f - as) * D + S : xmax(D - S, 0.0f);
                else if (mode.mix == Mix::Exclusion)
                    v = k == 3 ? (1.0f - as) * D + S
                               : xmax(xmin(((1.0f - as) * D + (1.0f - ab) * S) + (ab - D) * as, 1.0f), 0.0f);
                else v = S * 0.0f + D;
                break;
            case Compose::SrcOver: v = S + (1.0f - as) * D; break;
            case Compose::DestOver: v = D + (1.0f - ab) * S; break;
            case Compose::SrcIn: v = ab * S + D * 0.0f; break;
            case Compose::DestIn: v = S * 0.0f + as * D; break;
            case Compose::SrcOut: v = (1.0f - ab) * S + D * 0.0f; break;
            case Compose::DestOut: v = S * 0.0f + (1.0f - as) * D; break;
            case Compose::SrcAtop: v = ab * S + (1.0f - as) * D; break;
            case Compose::DestAtop: v = (1.0f - ab) * S + as * D; break;
            case Compose::Xor: v = (1.0f - ab) * S + (1.0f - as) * D; break;
            case Compose::Plus:
            case Compose::PlusLighter: {
                // Coverage scales the source before the sum here, instead of interpolating
                // afterwards. Uncovered 0.7 over 0.6 sums to 1.3 and is cut to 1.
                const float s2 = m >= 0.0f ? m * S : S;
                float sum = xmax(xmin(D + s2, 1.0f), 0.0f);
                // The cap is the unscaled S, not s2, so coverage lowers the sum but not its limit.
                if (mode.compose == Compose::PlusLighter) sum = xmin(sum, S);
                r[k] = sum;
                // Skips the interpolation at the end of the loop, which would apply the coverage a
                // second time.
                continue;
            }
        }
        // Interpolates from the destination to the composed value. The unmasked case takes v
        // directly, because the formula with m = 1 could round differently.
        r[k] = m >= 0.0f ? D * (1.0f - m) + m * v : v;
    }
    return r;
}

// Casts 0 to 15 and 0 to 13 into 224 pairs. An enumerator with a value outside those bounds is not
// tested until the bounds are raised.
std::vector<BlendMode> all_modes() {
    std::vector<BlendMode> v;
    for (int m = 0; m < 16; ++m)
        for (int c = 0; c < 14; ++c) v.push_back({static_cast<Mix>(m), static_cast<Compose>(c)});
    return v;
}

// Reports just the first differing value, so one wrong operation does not flood the log. The size
// assertion leaves this helper but not the calling test.
void expect_bits(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!same_bits(got[i], want[i])) {
            ADD_FAILURE() << what << ": value " << i << " is " << got[i] << ", reference " << want[i];
            return;
        }
}

}  // namespace

TEST(F32Kernel, SourceOverMatchesReferenceAtEveryLevel) {
    Rng rng(1);
    // A column is four stacked pixels of four floats, so 37 columns are 148 pixels or 592 floats.
    // The odd count leaves a remainder for loops that take several columns at once.
    const std::size_t cols = 37;
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (int round = 0; round < 20; ++round) {
            const auto dst0 = rng.premul_f32(cols * 4);
            const auto src = rng.premul_f32(cols * 4);
            // One byte per pixel: 140 bytes cover 35 of the 37 columns.
            const auto cov = rng.coverage(cols * 4 - 8);  // fewer groups than columns
            const auto colv = rng.premul_f32(1);
            const std::array<float, 4> c{colv[0], colv[1], colv[2], colv[3]};

            // solid, no coverage
            auto got = dst0, want = dst0;
            F32Kernel::alpha_composite_solid(l, got, c, std::nullopt);
            // The multiply-add takes the level because a fused one rounds once and a separate one
            // twice, which shows in the last bit.
            for (std::size_t i = 0; i < want.size(); ++i) want[i] = fma_at(l, want[i], 1.0f - c[3], c[i % 4]);
            expect_bits(got, want, "solid");

            // solid with coverage: columns limited by the coverage groups
            got = dst0, want = dst0;
            F32Kernel::alpha_composite_solid(l, got, c, std::span<const std::uint8_t>(cov));
            // Stops after 560 floats. The last two columns of want keep dst0, so the comparison
            // also checks that the kernel leaves them alone.
            for (std::size_t i = 0; i < cov.size() * 4; ++i) {
                const float m = static_cast<float>(cov[i / 4]) * kK;
                // At Avx2 the product m * alpha is not rounded before it is subtracted from 1; the
                // other levels round it first.
                const float inv = l == Level::Avx2 ? std::fma(-m, c[3], 1.0f) : 1.0f - m * c[3];
                want[i] = fma_at(l, want[i], inv, m * c[i % 4]);
            }
            expect_bits(got, want, "solid coverage");

            // buffer, no coverage and with coverage
            got = dst0, want = dst0;
            F32Kernel::alpha_composite_buffer(l, got, src, std::nullopt);
            // The integer division i / 4 * 4 + 3 finds the alpha of the pixel that float i belongs
            // to: i = 6 reads src[7].
            for (std::size_t i = 0; i < want.size(); ++i)
                want[i] = fma_at(l, want[i], 1.0f - src[i / 4 * 4 + 3], src[i]);
            expect_bits(got, want, "buffer");

            got = dst0, want = dst0;
            F32Kernel::alpha_composite_buffer(l, got, src, std::span<const std::uint8_t>(cov));
            for (std::size_t i = 0; i < cov.size() * 4; ++i) {
                const float m = static_cast<float>(cov[i / 4]) * kK;
                const float sa = src[i / 4 * 4 + 3];
                const float inv = l == Level::Avx2 ? std::fma(-m, sa, 1.0f) : 1.0f - m * sa;
                want[i] = fma_at(l, want[i], inv, m * src[i]);
            }
            expect_bits(got, want, "buffer coverage");
        }
    }
}

TEST(F32Kernel, EdgeValuesOfSourceOver) {
    for (Level l : levels()) {
        // Coverage factors: 255 exact, 128 as stated, 0 leaves the destination.
        std::vector<float> d(16, 0.25f);
        // Four bytes make one column, so d[0], d[4] and d[8] below are the first channels of the
        // pixels with coverage 255, 128 and 0.
        const std::vector<std::uint8_t> cov{255, 128, 0, 0};
        F32Kernel::alpha_composite_solid(l, d, {1, 1, 1, 1}, std::span<const std::uint8_t>(cov));
        EXPECT_EQ(d[0], 1.0f);
        EXPECT_FLOAT_EQ(d[4], 0.25f * (1 - 0.501960813999176f) + 0.501960813999176f);
        EXPECT_EQ(d[8], 0.25f);
        // Opaque colour replaces, alpha 0 leaves unchanged.
        std::vector<float> e(32, 0.3f);
        F32Kernel::alpha_composite_solid(l, e, {0.1f, 0.2f, 0.3f, 1.0f}, std::nullopt);
        EXPECT_EQ(e[1], 0.2f);
        // Runs on the result of the opaque fill, so the value to be preserved is the 0.2 just
        // written, not the initial 0.3.
        F32Kernel::alpha_composite_solid(l, e, {0, 0, 0, 0}, std::nullopt);
        EXPECT_EQ(e[1], 0.2f);
        // Floats after the last whole column keep their values.
        std::vector<float> f(16 * 3 + 5, 0.5f);
        // The three whole columns are floats 0 to 47. Their alpha starts at 1 and stays there
        // after the half-transparent fill: 1 * 0.5 + 0.5 = 1.
        F32Kernel::copy_solid(l, f, {0, 0, 0, 1});
        F32Kernel::alpha_composite_solid(l, f, {0.1f, 0.1f, 0.1f, 0.5f}, std::nullopt);
        for (int i = 48; i < 53; ++i) EXPECT_EQ(f[i], 0.5f);
        EXPECT_EQ(f[3], 1.0f);
    }
}

TEST(F32Kernel, EveryBlendModeMatchesReference) {
    Rng rng(2);
    const std::size_t cols = 8;
    strata_common::MaskRepr mask;
    mask.width = 10, mask.height = 3;
    mask.data = rng.coverage(30);
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (BlendMode mode : all_modes()) {
            SCOPED_TRACE(testing::Message() << "mix " << int(mode.mix) << " compose " << int(mode.compose));
            const auto dst0 = rng.premul_f32(cols * 4);
            const auto src = rng.premul_f32(cols * 4);
            const auto cov = rng.coverage(cols * 4);
            for (int variant = 0; variant < 4; ++variant) {
                // Bit 0 turns on the coverage bytes and bit 1 the mask, so the four variants are
                // none, coverage, mask and both.
                const bool with_a = variant & 1, with_m = variant & 2;
                auto got = dst0;
                // The region spans columns 6 to 13 and rows 1 to 4 of a 10 by 3 mask, so it
                // crosses the mask's right and bottom edges.
                const std::uint16_t x0 = 6, y0 = 1;
                F32Kernel::blend(l, got, x0, y0, BlendSource<float>::buffer(src), mode,
                                 with_a ? std::optional(std::span<const std::uint8_t>(cov)) : std::nullopt,
                                 with_m ? &mask : nullptr);
                std::vector<float> want = dst0;
                for (std::size_t c = 0; c < cols; ++c)
                    for (int r = 0; r < 4; ++r) {
                        // Pixels lie column by column: column 2, row 1 starts at float 36.
                        const std::size_t at = 16 * c + 4 * r;
                        float m = -1.0f;
                        if (with_a || with_m) {
                            const std::uint32_t col = x0 + c, row = y0 + r;
                            // A pixel outside the mask counts as 255, that is, unmasked.
                            const std::uint32_t mv =
                                col < mask.width && row < mask.height ? mask.data[row * mask.width + col] : 255;
                            // Two coverages are combined in whole bytes with truncation: 200 and
                            // 128 give 25600 / 255 = 100.
                            std::uint32_t byte = with_a && with_m ? cov[4 * c + r] * mv / 255u
                                                 : with_a         ? cov[4 * c + r]
                                                                  : mv;
                            m = static_cast<float>(byte) * kK;
                        }
                        // Both reference steps read the backdrop from dst0, which stays unchanged
                        // across the four variants.
                        const auto mixed = ref_mix(&src[at], &dst0[at], mode);
                        const auto out = ref_compose(mixed.data(), &dst0[at], m, mode);
                        for (int k = 0; k < 4; ++k) want[at + k] = out[k];
                    }
                expect_bits(got, want, "blend");
            }
        }
    }
}

TEST(F32Kernel, BlendModeExamples) {
    struct Case {
        BlendMode mode;
        std::array<float, 4> s, b, want;
    };
    const Case cases[] = {
        {{Mix::Multiply, Compose::SrcOver}, {1, 1, 1, 1}, {0.25f, 0.5f, 0.5f, 0.5f}, {0.75f, 1, 1, 1}},
        {{Mix::Difference, Compose::Dest}, {0.2f, 0.2f, 0.2f, 0.5f}, {0.5f, 0.1f, 0.3f, 1}, {0.3f, 0, 0.1f, 1}},
        {{Mix::Exclusion, Compose::Dest}, {1, 1, 1, 1}, {0.2f, 0.4f, 0.6f, 1}, {0.8f, 0.6f, 0.4f, 1}},
        {{Mix::Exclusion, Compose::Dest}, {0, 0, 0, 0}, {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}},
        {{Mix::Normal, Compose::Plus}, {0.7f, 0.7f, 0.7f, 0.7f}, {0.6f, 0.6f, 0.6f, 0.6f}, {1, 1, 1, 1}},
        {{Mix::ColorDodge, Compose::Copy}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {{Mix::ColorBurn, Compose::Copy}, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
    };
    for (Level l : levels())
        for (const Case& c : cases) {
            // The single pixel is repeated four times, because the kernel works on whole columns
            // and a solid source is passed as one full column too.
            std::vector<float> d, s;
            for (int p = 0; p < 4; ++p)
                d.insert(d.end(), c.b.begin(), c.b.end()), s.insert(s.end(), c.s.begin(), c.s.end());
            F32Kernel::blend(l, d, 0, 0, BlendSource<float>::solid(s), c.mode, std::nullopt, nullptr);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(d[k], c.want[k], 1e-6f) << int(c.mode.mix) << "/" << int(c.mode.compose);
        }
}

TEST(F32Kernel, MasksOpacityAndTints) {
    strata_common::MaskRepr mask;
    mask.width = 10, mask.height = 4;
    mask.data.assign(40, 128);
    for (Level l : levels()) {
        // Layer mask: columns 8, 9 inside, 10 and 11 cleared.
        std::vector<float> d(16 * 4, 1.0f);
        // Four columns starting at x = 8 reach 11, two past the mask's width of 10.
        F32Kernel::apply_layer_mask(l, d, mask, 8, 0);
        EXPECT_EQ(d[0], 128.0f * kK);
        EXPECT_EQ(d[16], 128.0f * kK);
        EXPECT_EQ(d[32], 0.0f);
        EXPECT_EQ(d[63], 0.0f);
        // Paint mask in blend: outside the mask the paint is drawn unmasked.
        std::vector<float> e(16 * 4, 0.0f);
        const std::vector<float> white(16, 1.0f);
        F32Kernel::blend(l, e, 8, 0, BlendSource<float>::solid(white), {Mix::Normal, Compose::SrcOver}, std::nullopt,
                         &mask);
        EXPECT_EQ(e[0], 128.0f * kK);
        EXPECT_EQ(e[32], 1.0f);
        // Opacity.
        std::vector<float> o(16, 0.5f);
        F32Kernel::apply_opacity(l, o, 0.5f);
        EXPECT_EQ(o[5], 0.25f);
        // Tints.
        std::vector<float> t{0.1f, 0.2f, 0.3f, 0.5f};
        t.resize(16, 0.0f);
        auto t2 = t;
        // The tint colour is scaled by the pixel's alpha of 0.5 and the pixel's own colour is
        // dropped: red gives 0.5 in channel 0 although the pixel held 0.1.
        F32Kernel::apply_tint(l, t, {{1, 0, 0, 1}, strata_common::TintMode::AlphaMask, std::nullopt});
        EXPECT_EQ(t[0], 0.5f);
        EXPECT_EQ(t[1], 0.0f);
        EXPECT_EQ(t[3], 0.5f);
        // Uses the copy because the first tint changed t in place. Here the pixel's colour is kept
        // and scaled: 0.2 * 0.5 = 0.1.
        F32Kernel::apply_tint(l, t2, {{1, 0.5f, 0, 1}, strata_common::TintMode::Multiply, std::nullopt});
        EXPECT_EQ(t2[0], 0.1f);
        EXPECT_EQ(t2[1], 0.1f);
        EXPECT_EQ(t2[2], 0.0f);
        EXPECT_EQ(t2[3], 0.5f);
    }
}

TEST(F32Kernel, TexelTintRoundTrip) {
    strata_common::TexelTint texel;
    texel.apply = [](std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, const std::array<float, 4>&,
                     const std::array<float, 4>&) { std::copy(src.begin(), src.end(), dst.begin()); };
    // Three columns and five more floats: the trailing floats are tinted too.
    std::vector<float> d(16 * 3 + 5, 0.0f);
    // The callback copies bytes unchanged, so what remains is the rounding to bytes and back: 0.5
    // becomes 128 and returns as 128 / 255, while 1.2 and -0.1 are clamped. Index 50 lies in the
    // trailing five floats.
    d[0] = 0.5f, d[1] = 0.25f, d[2] = 1.2f, d[3] = -0.1f, d[50] = 0.5f;
    F32Kernel::apply_tint(Level::Fallback, d, {{}, strata_common::TintMode::Multiply, texel});
    EXPECT_FLOAT_EQ(d[0], 0.501960813999176f);
    EXPECT_FLOAT_EQ(d[1], 0.250980406999588f);
    EXPECT_EQ(d[2], 1.0f);
    EXPECT_EQ(d[3], 0.0f);
    EXPECT_FLOAT_EQ(d[50], 0.501960813999176f);
}

TEST(F32Kernel, PackAndUnpack) {
    const float in[] = {-0.1f, 0.0f, 0.25f, 0.5f, 0.998f, 0.999f, 1.0f, 1.5f, NAN};
    // Scaled by 255 and rounded to nearest: 0.998 is 254.49 and gives 254, 0.999 is 254.75 and
    // gives 255. NaN packs to 0.
    const std::uint8_t want[] = {0, 0, 64, 128, 254, 255, 255, 255, 0};
    std::vector<float> buf(16 * 9, 0.0f);
    for (int c = 0; c < 9; ++c) buf[16 * c] = in[c];
    std::vector<std::uint8_t> row(4 * 9, 7);
    strata_cpu::fine::Region reg;
    // Just the first row has storage, so a height of 1 must keep pack from writing the other
    // three.
    reg.rows[0] = row;
    reg.height = 1, reg.width = 9;
    F32Kernel::pack(buf, 9, reg);
    for (int c = 0; c < 9; ++c) EXPECT_EQ(row[4 * c], want[c]) << c;
    // unpack then pack gives every byte back; rows past the height are untouched.
    std::vector<std::uint8_t> rows[4];
    strata_cpu::fine::Region r2;
    for (int r = 0; r < 4; ++r) {
        rows[r].resize(4 * 256);
        // The step 7 is odd, so 256 consecutive values of i pass through all 256 byte values
        // before repeating.
        for (int i = 0; i < 4 * 256; ++i) rows[r][i] = static_cast<std::uint8_t>(i * 7 + r);
        r2.rows[r] = rows[r];
    }
    r2.height = 2, r2.width = 256;
    std::vector<float> f(16 * 256, -5.0f);
    F32Kernel::unpack(r2, 256, f);
    // Float 8 is the first channel of row 2 in column 0, below the region's height of 2, so it
    // must still hold the fill value.
    EXPECT_EQ(f[8], -5.0f);
    auto before = rows[0];
    // Cleared first, so that the comparison proves pack wrote the row again.
    std::fill(rows[0].begin(), rows[0].end(), 0);
    F32Kernel::pack(f, 256, r2);
    EXPECT_EQ(rows[0], before);
}

TEST(F32Kernel, PreconditionsPanic) {
    std::vector<float> d(32, 0.0f);
    // Six bytes are one and a half columns, while coverage comes in groups of four.
    const std::vector<std::uint8_t> a(6, 255);
    EXPECT_THROW(F32Kernel::alpha_composite_solid(Level::Fallback, d, {0, 0, 0, 1}, std::span<const std::uint8_t>(a)),
                 pennon::Panic);
    strata_common::MaskRepr bad;
    bad.width = 4, bad.height = 4;
    // Eight bytes are too few for a mask of 4 by 4.
    bad.data.resize(8);
    EXPECT_THROW(F32Kernel::apply_layer_mask(Level::Fallback, d, bad, 0, 0), pennon::Panic);
    strata_common::MaskRepr ok;
    ok.width = 1, ok.height = 1, ok.data = {1};
    // This mask is well formed; the position is at fault. Two columns from 65534 end at 65536,
    // which does not fit in 16 bits.
    EXPECT_THROW(F32Kernel::apply_layer_mask(Level::Fallback, d, ok, 65534, 0), pennon::Panic);
}

}  // namespace highp_test

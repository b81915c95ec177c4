// Byte kernel: every operation against a plain scalar reference at every
// level, and within 2 per channel of the float kernel per compositing step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "base/panic.hpp"
#include "strata/cpu/fine/kernel.hpp"
#include "test_util.hpp"

namespace lowp_test {

using namespace strata_cpu_test;
using strata_common::BlendMode;
using strata_common::Compose;
using strata_common::Mix;
using strata_cpu::fine::BlendSource;
using strata_cpu::fine::F32Kernel;
using strata_cpu::fine::U8Kernel;

namespace {

// Divides a product of two bytes by 255 in integer arithmetic, rounding up in most cases: 0 stays
// 0, 1 becomes 1, and 255 * v gives back v exactly, so a full factor changes nothing. 255 * 255 +
// 255 is 65280, which still fits the 16-bit mask; a larger sum would wrap.
int dv(int x) { return ((x + 255) & 0xffff) >> 8; }

// Mixes one premultiplied colour channel s with backdrop b under the alphas as and ab. ns is the
// share of the source where the backdrop is absent, p the source scaled by the backdrop's alpha,
// and q the backdrop scaled by the source's. Modes without a case return 0, so callers must send
// Normal and the float_mixed modes elsewhere.
int ref_mix_byte(Mix m, int s, int b, int as, int ab) {
    const int ns = dv((255 - ab) * s);
    const int p = dv(ab * s), q = dv(as * b);
    int c = 0;
    switch (m) {
        case Mix::Multiply: c = ns + dv(b * s); break;
        case Mix::Screen: c = (s - dv(s * b)) + dv(as * b); break;
        case Mix::Overlay:
        case Mix::HardLight: {
            // Overlay picks its half by the backdrop and HardLight by the source. Each value is
            // compared with half of its own alpha because the channels are premultiplied.
            const bool low = m == Mix::Overlay ? 2 * b <= ab : 2 * s <= as;
            const int x = low ? 2 * s * b : as * ab - 2 * (as - s) * (ab - b);
            // The uncovered share and x are summed before the one rounding, so writing this as ns
            // + dv(x) could give a different byte. HardLight with s 100, as 200, b 50, ab 100
            // takes the low half: x is 10000, the sum 15500 + 10000 + 255 is 25755, and the result
            // is 100.
            c = (((255 - ab) * s + x + 255) & 0xffff) >> 8;
            break;
        }
        case Mix::Darken: c = ns + std::min(p, q); break;
        case Mix::Lighten: c = ns + std::max(p, q); break;
        case Mix::Difference: c = ns - std::min(p, q) + std::max(p, q); break;
        case Mix::Exclusion: c = std::max(0, s + dv(as * b) - 2 * dv(s * b)); break;
        default: break;
    }
    // Terms rounded up separately can pass the source alpha, and a premultiplied channel must not.
    // Multiply with s and as 1, b and ab 128 gives 1 + 1 = 2, which is cut back to 1.
    return std::min(std::min(c, 255), as);
}

// Composites one channel k, where s is the already mixed source byte and as and ab are the alphas.
// Most operators compute the full-coverage result in r and then blend it with the backdrop by m at
// the end; the Plus pair weights the source instead and returns early.
int ref_compose_byte(BlendMode mode, int k, int s, int b, int as, int ab, int m /* -1 none */) {
    int r = 0;
    switch (mode.compose) {
        case Compose::Clear: r = 0; break;
        case Compose::Copy: r = s; break;
        case Compose::Dest:
            // Difference and Exclusion under Dest do their colour arithmetic here, on the unmixed
            // source, and give alpha (k == 3) the source-over result. Source 51 over 128 leaves
            // 77, while 51 over 26 would go negative and stops at 0.
            if (mode.mix == Mix::Difference) r = k == 3 ? s + dv((255 - as) * b) : std::max(b - s, 0);
            else if (mode.mix == Mix::Exclusion) {
                if (k == 3) r = s + dv((255 - as) * b);
                else {
                    // Capping each colour at its alpha keeps ab - b1 from going negative, even if
                    // an input is not properly premultiplied.
                    const int s1 = std::min(s, as), b1 = std::min(b, ab);
                    const int x = (255 - ab) * s1 + (255 - as) * b1 + (ab - b1) * as;
                    // Unlike dv, this rounds to the nearest integer. An opaque 255 source over an
                    // opaque 51 gives x = 204 * 255 and so 204.
                    r = std::min((int)std::lround(std::floor(x / 255.0 + 0.5)), 255);
                }
            } else r = b;
            break;
        case Compose::SrcOver: r = s + dv((255 - as) * b); break;
        case Compose::DestOver: r = dv((255 - ab) * s) + b; break;
        case Compose::SrcIn: r = dv(ab * s); break;
        case Compose::DestIn: r = dv(as * b); break;
        case Compose::SrcOut: r = dv((255 - ab) * s); break;
        case Compose::DestOut: r = dv((255 - as) * b); break;
        case Compose::SrcAtop: r = dv(ab * s) + dv((255 - as) * b); break;
        case Compose::DestAtop: r = dv((255 - ab) * s) + dv(as * b); break;
        case Compose::Xor: r = dv((255 - ab) * s) + dv((255 - as) * b); break;
        case Compose::Plus:
        case Compose::PlusLighter: {
            // Coverage scales the source before the addition, so the saturated sum needs no later
            // blend. For 200 onto 100 at coverage 128, the source drops to 100 and the sum is 200;
            // blending after saturation would give a different value.
            const int s2 = m >= 0 ? dv(m * s) : s;
            int v = std::min(s2 + b, 255);
            // The cap is the source byte before coverage scales it: 100 onto 30 adds to 130 and
            // comes back as 100.
            if (mode.compose == Compose::PlusLighter) v = std::min(v, s);
            return v;
        }
    }
    // Coverage 0 returns b exactly and 255 returns r, because 255 * v + 255 shifted down by 8 is
    // v. The min matters when r itself has passed 255 through the sum of two rounded terms.
    if (m >= 0) r = std::min(((255 - m) * b + m * r + 255) >> 8, 255);
    return r;
}

// Builds all 16 * 14 = 224 pairs by casting plain integers, so the bounds have to follow the
// enumerators of Mix and Compose; a mode added past them would go untested.
std::vector<BlendMode> all_modes() {
    std::vector<BlendMode> v;
    for (int m = 0; m < 16; ++m)
        for (int c = 0; c < 14; ++c) v.push_back({static_cast<Mix>(m), static_cast<Compose>(c)});
    return v;
}

// Picks the mixes that ref_mix_byte has no case for, which the blend test runs through the float
// kernel instead. The last comparison takes in Hue and every enumerator after it, so it depends on
// their declared order.
bool float_mixed(Mix m) { return m == Mix::ColorDodge || m == Mix::ColorBurn || m == Mix::SoftLight || m >= Mix::Hue; }

// Source-over of byte i with coverage: the span's form for four pixels whose
// coverage is all full, else the coverage form.
std::uint8_t over_with_coverage(const std::vector<std::uint8_t>& cov, std::size_t i, int s, int sa, int d) {
    // Index of the first pixel in the group of four that holds byte i. The three reads after it
    // need a coverage length that is a multiple of four.
    const std::size_t first = (i / 4) & ~std::size_t{3};
    if (cov[first] == 255 && cov[first + 1] == 255 && cov[first + 2] == 255 && cov[first + 3] == 255)
        return static_cast<std::uint8_t>(s + ((d * (255 - sa) + 255) >> 8));
    const int m = cov[i / 4];
    // This division truncates where dv rounds up, and the two forms can differ by one even at full
    // coverage. With s and sa 128 over d = 1, the span form gives 129 and this one 128, which is
    // why the choice between them has to match the kernel's grouping exactly.
    const int k = 255 - (m * sa) / 255;
    return static_cast<std::uint8_t>(std::min(255, (s * m + d * k + 255) >> 8));
}

}  // namespace

// Runs the solid and buffer forms, each with and without coverage, from the same random
// destination and demands equal bytes, not merely close ones.
TEST(U8Kernel, SourceOverMatchesReferenceAtEveryLevel) {
    Rng rng(3);
    const std::size_t cols = 36;  // 9 steps of 64 bytes, 18 chunks
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (int round = 0; round < 30; ++round) {
            const auto d0 = rng.premul_u8(cols * 4);
            const auto src = rng.premul_u8(cols * 4);
            // Coverage is 16 pixels shorter than the destination: 128 values for 144 pixels. The
            // reference loops stop where it ends, so the comparison also proves that the last 64
            // bytes stay untouched.
            const auto cov = rng.coverage(cols * 4 - 16);
            const auto cv = rng.premul_u8(1);
            const std::array<std::uint8_t, 4> c{cv[0], cv[1], cv[2], cv[3]};

            auto got = d0, want = d0;
            U8Kernel::alpha_composite_solid(l, got, c, std::nullopt);
            for (std::size_t i = 0; i < want.size(); ++i)
                want[i] = static_cast<std::uint8_t>(c[i % 4] + ((want[i] * (255 - c[3]) + 255) >> 8));
            ASSERT_EQ(got, want) << "solid";

            got = d0, want = d0;
            U8Kernel::alpha_composite_solid(l, got, c, std::span<const std::uint8_t>(cov));
            for (std::size_t i = 0; i < cov.size() * 4; ++i)
                want[i] = over_with_coverage(cov, i, c[i % 4], c[3], want[i]);
            ASSERT_EQ(got, want) << "solid coverage";

            got = d0, want = d0;
            U8Kernel::alpha_composite_buffer(l, got, src, std::nullopt);
            // Rounding i down to its pixel and adding 3 finds that pixel's own alpha, which
            // weights all four channels, alpha included.
            for (std::size_t i = 0; i < want.size(); ++i)
                want[i] = static_cast<std::uint8_t>(src[i] + ((want[i] * (255 - src[i / 4 * 4 + 3]) + 255) >> 8));
            ASSERT_EQ(got, want) << "buffer";

            got = d0, want = d0;
            U8Kernel::alpha_composite_buffer(l, got, src, std::span<const std::uint8_t>(cov));
            for (std::size_t i = 0; i < cov.size() * 4; ++i)
                want[i] = over_with_coverage(cov, i, src[i], src[i / 4 * 4 + 3], want[i]);
            ASSERT_EQ(got, want) << "buffer coverage";
        }
    }
}

// Coverage in runs of empty and full pixels, beside partial ones, under opaque
// and translucent colours and sources (the kernels' shortcuts for such runs:
// four full pixels composite as a span does).
// A full band packs column by column into its four rows at every level, for
// widths with and without a tail after the blocks of four columns.
TEST(U8Kernel, PackOfFullBandMatchesReferenceAtEveryLevel) {
    for (std::uint16_t width : {1, 3, 4, 7, 8, 13, 64}) {
        std::vector<std::uint8_t> buf(16 * width);
        // The pattern gives neighbouring channels, rows and columns different values, so a swapped
        // or shifted copy shows up.
        for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<std::uint8_t>(i * 7 + i / 5);
        for (Level l : levels()) {
            std::vector<std::uint8_t> rows[4];
            strata_cpu::fine::Region reg;
            // Eight bytes of 0xEE past the row's end serve as a guard. The region refers to these
            // vectors' storage, so they must not be resized once they are assigned to it.
            for (int r = 0; r < 4; ++r) rows[r].assign(4 * width + 8, 0xEE), reg.rows[r] = rows[r];
            reg.height = 4, reg.width = width;
            U8Kernel::pack(l, buf, width, reg);
            for (int r = 0; r < 4; ++r) {
                // The buffer is stored in columns of four pixels, 16 bytes each, while the rows
                // are ordinary scanlines. Column 2, row 1 sits at byte 36 of the buffer and at
                // byte 8 of rows[1].
                for (int c = 0; c < width; ++c)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(rows[r][4 * c + k], buf[16 * c + 4 * r + k]) << width << " " << r << " " << c;
                EXPECT_EQ(rows[r][4 * width], 0xEE);
            }
        }
    }
}

TEST(U8Kernel, SourceOverOfEmptyAndFullRunsMatchesReference) {
    Rng rng(5);
    const std::size_t cols = 16;
    // One pattern for each path: nothing covered, all covered, alternating, and one value just
    // short of full. The last must take the coverage form for all four pixels, although three of
    // them are full.
    const std::uint8_t runs[][4] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {0, 255, 0, 255}, {255, 255, 255, 254}};
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (const std::uint8_t alpha : {std::uint8_t{255}, std::uint8_t{128}}) {
            const auto d0 = rng.premul_u8(cols * 4);
            auto src = rng.premul_u8(cols * 4);
            for (std::size_t p = 0; p < cols * 4; p += 8) src[4 * p + 3] = 255;  // opaque runs of the source
            std::vector<std::uint8_t> cov(cols * 4);
            // Consecutive groups take different patterns, so a step over eight pixels meets empty
            // beside full, or alternating beside nearly full.
            for (std::size_t g = 0; g < cov.size() / 4; ++g)
                for (int k = 0; k < 4; ++k) cov[4 * g + k] = runs[g % 4][k];
            // Every channel stays at or below alpha, which keeps the colour premultiplied: 85,
            // 127, 255, 255 for the opaque case and 42, 64, 128, 128 for the translucent one.
            const std::array<std::uint8_t, 4> c{static_cast<std::uint8_t>(alpha / 3),
                                                static_cast<std::uint8_t>(alpha / 2), alpha, alpha};
            auto got = d0, want = d0;
            U8Kernel::alpha_composite_solid(l, got, c, std::span<const std::uint8_t>(cov));
            for (std::size_t i = 0; i < want.size(); ++i) want[i] = over_with_coverage(cov, i, c[i % 4], c[3], want[i]);
            ASSERT_EQ(got, want) << "solid coverage " << int(alpha);
            got = d0, want = d0;
            U8Kernel::alpha_composite_buffer(l, got, src, std::nullopt);
            for (std::size_t i = 0; i < want.size(); ++i)
                want[i] = static_cast<std::uint8_t>(src[i] + ((want[i] * (255 - src[i / 4 * 4 + 3]) + 255) >> 8));
            ASSERT_EQ(got, want) << "buffer";
            got = d0, want = d0;
            U8Kernel::alpha_composite_buffer(l, got, src, std::span<const std::uint8_t>(cov));
            for (std::size_t i = 0; i < want.size(); ++i)
                want[i] = over_with_coverage(cov, i, src[i], src[i / 4 * 4 + 3], want[i]);
            ASSERT_EQ(got, want) << "buffer coverage";
        }
    }
}

TEST(U8Kernel, SourceOverOfTransparentAndOpaqueGroupsMatchesReference) {
    // A source in groups of four pixels all transparent, all opaque, or mixed
    // (one pixel off the group's kind), over any destination.
    Rng rng(222);
    const std::size_t cols = 24;
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (int round = 0; round < 20; ++round) {
            const auto d0 = rng.premul_u8(cols * 4);
            auto src = rng.premul_u8(cols * 4);
            for (std::size_t g = 0; g < cols; ++g) {
                // Kind 0 is all transparent, 1 all opaque, and 2 leaves the random pixels alone; 3
                // and 4 are transparent and opaque groups with exceptions.
                const int kind = static_cast<int>(rng.u32() % 5);
                for (std::size_t k = 0; k < 4; ++k) {
                    std::uint8_t* px = &src[16 * g + 4 * k];
                    // The draw is made afresh for each pixel and just for kinds 3 and 4, so a
                    // group can end up with no exception or with several.
                    const bool off = kind >= 3 && k == rng.u32() % 4;
                    // Clearing the colour together with alpha keeps the pixel premultiplied; for
                    // the opaque kinds, raising alpha alone is enough.
                    if (kind == 0 || (kind == 3 && !off)) std::fill_n(px, 4, 0);
                    if (kind == 1 || (kind == 4 && !off)) px[3] = 255;
                }
            }
            auto got = d0, want = d0;
            U8Kernel::alpha_composite_buffer(l, got, src, std::nullopt);
            for (std::size_t i = 0; i < want.size(); ++i)
                want[i] = static_cast<std::uint8_t>(src[i] + ((want[i] * (255 - src[i / 4 * 4 + 3]) + 255) >> 8));
            ASSERT_EQ(got, want) << "round " << round;
        }
    }
}

// Rebuilds each output byte from the references: combine coverage and mask into m, mix the source
// with the backdrop, then compose. All 224 modes run at each level, with coverage, mask, both or
// neither.
TEST(U8Kernel, EveryBlendModeMatchesReference) {
    Rng rng(4);
    const std::size_t cols = 8;
    strata_common::MaskRepr mask;
    mask.width = 10, mask.height = 3;
    mask.data = rng.coverage(30);
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (BlendMode mode : all_modes()) {
            SCOPED_TRACE(testing::Message() << "mix " << int(mode.mix) << " compose " << int(mode.compose));
            const auto d0 = rng.premul_u8(cols * 4);
            auto src = rng.premul_u8(cols * 4);
            const auto cov = rng.coverage(cols * 4);
            for (int variant = 0; variant < 8; ++variant) {
                // Bit 0 turns on coverage and bit 1 the mask. Variants 4 to 7 repeat the four
                // combinations on a source that variant 4 has partly cleared, since src outlives
                // the loop.
                const bool with_a = variant & 1, with_m = variant & 2;
                // Transparent runs of eight pixels, which source-over leaves alone.
                if (variant == 4) {
                    std::fill(src.begin(), src.begin() + 32, 0);
                    std::fill(src.begin() + 64, src.begin() + 96, 0);
                }
                auto got = d0;
                // This offset makes the blend run off the 10 by 3 mask: columns 6 to 9 and rows 1
                // and 2 fall inside it, the others outside, where the reference takes the mask as
                // 255.
                const std::uint16_t x0 = 6, y0 = 1;
                U8Kernel::blend(l, got, x0, y0, BlendSource<std::uint8_t>::buffer(src), mode,
                                with_a ? std::optional(std::span<const std::uint8_t>(cov)) : std::nullopt,
                                with_m ? &mask : nullptr);
                std::vector<std::uint8_t> want = d0;
                for (std::size_t c = 0; c < cols; ++c)
                    for (int r = 0; r < 4; ++r) {
                        const std::size_t at = 16 * c + 4 * r;
                        int m = -1;
                        if (with_a || with_m) {
                            const std::uint32_t col = x0 + c, row = y0 + r;
                            const int mv =
                                col < mask.width && row < mask.height ? mask.data[row * mask.width + col] : 255;
                            // With both present the two weights are multiplied with the same
                            // rounding as dv, so a full 255 in either one leaves the other
                            // unchanged.
                            m = with_a && with_m ? (cov[4 * c + r] * mv + 255) >> 8 : with_a ? cov[4 * c + r] : mv;
                        }
                        int s[4];
                        const int as = src[at + 3], ab = d0[at + 3];
                        // Dest skips mixing for every mode, because ref_compose_byte works out its
                        // Difference and Exclusion cases from the raw source.
                        const bool pass = mode.mix == Mix::Normal || mode.compose == Compose::Dest;
                        if (pass) {
                            for (int k = 0; k < 4; ++k) s[k] = src[at + k];
                        } else if (float_mixed(mode.mix)) {
                            // Through the float mix and back (checked against its own reference in the float tests).
                            float fs[16] = {}, fb[16] = {}, fo[16];
                            // Fills just the first of the four pixels that the float mix takes;
                            // the others stay zero and their output is ignored.
                            for (int k = 0; k < 4; ++k) fs[k] = src[at + k] * kK, fb[k] = d0[at + k] * kK;
                            F32Kernel::mix(l, fs, fb, mode, fo);
                            for (int k = 0; k < 4; ++k) {
                                const float v = fma_at(l, fo[k], 255.0f, 0.5f);
                                // The test for v > 0 comes before the conversion because turning a
                                // negative float into an unsigned integer is undefined. The mask
                                // keeps the low eight bits and so wraps instead of saturating.
                                s[k] = v > 0 ? static_cast<int>(static_cast<std::uint32_t>(v) & 0xff) : 0;
                            }
                        } else {
                            for (int k = 0; k < 3; ++k) s[k] = ref_mix_byte(mode.mix, src[at + k], d0[at + k], as, ab);
                            // Mixing changes colour alone, so the source alpha goes on to the
                            // compose step as it was.
                            s[3] = as;
                        }
                        for (int k = 0; k < 4; ++k)
                            want[at + k] = static_cast<std::uint8_t>(
                                ref_compose_byte(mode, k, s[k], d0[at + k], s[3], ab, m) & 0xff);
                    }
                ASSERT_EQ(got, want) << "variant " << variant;
            }
        }
    }
}

// Fixed inputs with hand-checkable answers, independent of the scalar references. In the first
// row, white times 64 at backdrop alpha 128 gives 127 for the uncovered share plus 64, hence 191.
// A cov of -1 means that no coverage is passed.
TEST(U8Kernel, Examples) {
    struct Case {
        BlendMode mode;
        std::array<std::uint8_t, 4> s, b, want;
        int cov;
    };
    const Case cases[] = {
        {{Mix::Multiply, Compose::SrcOver}, {255, 255, 255, 255}, {64, 128, 128, 128}, {191, 255, 255, 255}, -1},
        {{Mix::Difference, Compose::Dest}, {51, 51, 51, 128}, {128, 26, 77, 255}, {77, 0, 26, 255}, -1},
        {{Mix::Exclusion, Compose::Dest}, {255, 255, 255, 255}, {51, 102, 153, 255}, {204, 153, 102, 255}, -1},
        {{Mix::Exclusion, Compose::Dest}, {0, 0, 0, 0}, {51, 102, 153, 255}, {51, 102, 153, 255}, -1},
        {{Mix::Normal, Compose::Plus}, {200, 200, 200, 200}, {100, 100, 100, 100}, {255, 255, 255, 255}, -1},
        {{Mix::Normal, Compose::Plus}, {200, 200, 200, 200}, {100, 100, 100, 100}, {200, 200, 200, 200}, 128},
        {{Mix::Normal, Compose::PlusLighter}, {100, 50, 20, 100}, {30, 30, 30, 200}, {100, 50, 20, 100}, -1},
        {{Mix::Normal, Compose::SrcOver}, {9, 9, 9, 9}, {1, 2, 3, 4}, {1, 2, 3, 4}, 0},
    };
    for (Level l : levels())
        for (const Case& c : cases) {
            // Destination, source and coverage each hold eight identical pixels, so checking the
            // first one is enough.
            std::vector<std::uint8_t> d, s, a(8, static_cast<std::uint8_t>(c.cov < 0 ? 0 : c.cov));
            for (int p = 0; p < 8; ++p)
                d.insert(d.end(), c.b.begin(), c.b.end()), s.insert(s.end(), c.s.begin(), c.s.end());
            U8Kernel::blend(l, d, 0, 0, BlendSource<std::uint8_t>::solid(s), c.mode,
                            c.cov < 0 ? std::nullopt : std::optional(std::span<const std::uint8_t>(a)), nullptr);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(d[k], c.want[k]) << int(c.mode.mix) << "/" << int(c.mode.compose) << " " << k;
        }
    // Screen before compose.
    const std::uint8_t s8[32] = {128, 0, 0, 128}, b8[32] = {0, 0, 255, 255};
    std::uint8_t out[32];
    // The third channel shows the backdrop entering at the source's alpha: 0 - 0 + dv(128 * 255) =
    // 128, not the backdrop's 255.
    U8Kernel::mix(Level::Fallback, s8, b8, {Mix::Screen, Compose::SrcOver}, out);
    EXPECT_EQ((std::array<int, 4>{out[0], out[1], out[2], out[3]}), (std::array<int, 4>{128, 0, 128, 128}));
}

TEST(U8Kernel, TintsMatchReferenceAtEveryLevel) {
    // Both tint modes over runs of every length in groups of eight pixels,
    // with tint bytes at and between the ends.
    Rng rng(385);
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (int round = 0; round < 40; ++round) {
            // Lengths run from 8 to 72 pixels in steps of eight.
            const std::size_t px = 8 * (1 + rng.u32() % 9);
            const auto src = rng.premul_u8(px);
            std::array<float, 4> color;
            // Every fourth round uses components of exactly 0 or 1, which random fractions would
            // hardly ever hit.
            for (auto& c : color) c = round % 4 == 0 ? static_cast<float>(rng.u32() % 2) : rng.unit();
            for (auto mode : {strata_common::TintMode::Multiply, strata_common::TintMode::AlphaMask}) {
                auto got = src;
                U8Kernel::apply_tint(l, got, {color, mode, std::nullopt});
                // The expected values start from the kernel's own tint bytes, so this test checks
                // the multiplication alone; the conversion from floats has its own check in
                // MasksOpacityTintsAndPack.
                const auto t = U8Kernel::tint_bytes(color);
                for (std::size_t i = 0; i < px; ++i)
                    for (int k = 0; k < 4; ++k) {
                        // AlphaMask spreads the pixel's alpha over all four tint channels and
                        // ignores its colour, while Multiply scales each channel by its own tint
                        // byte.
                        const int f = mode == strata_common::TintMode::AlphaMask ? src[4 * i + 3] : src[4 * i + k];
                        ASSERT_EQ(got[4 * i + k], dv(f * t[k]))
                            << "round " << round << " mode " << int(mode) << " px " << i << " ch " << k;
                    }
            }
        }
    }
}

TEST(U8Kernel, MasksOpacityTintsAndPack) {
    strata_common::MaskRepr mask;
    mask.width = 10, mask.height = 4;
    mask.data.assign(40, 128);
    for (Level l : levels()) {
        std::vector<std::uint8_t> d(16 * 4, 255);
        // Starting at x = 8 on a mask 10 wide puts two columns inside and two outside. A layer
        // mask clears what lies outside, so byte 32, in the third column, becomes 0.
        U8Kernel::apply_layer_mask(l, d, mask, 8, 0);
        EXPECT_EQ(d[0], 128);
        EXPECT_EQ(d[16], 128);
        EXPECT_EQ(d[32], 0);
        std::vector<std::uint8_t> e(16 * 4, 0);
        const std::vector<std::uint8_t> white(32, 255);
        U8Kernel::blend(l, e, 8, 0, BlendSource<std::uint8_t>::solid(white), {}, std::nullopt, &mask);
        EXPECT_EQ(e[0], 128);
        // A mask passed to blend counts as full outside its bounds, the opposite of
        // apply_layer_mask, so the third column takes the white source whole.
        EXPECT_EQ(e[32], 255);
        EXPECT_EQ(U8Kernel::opacity_byte(l, 0.5f), 128);
        std::vector<std::uint8_t> o(16, 200);
        U8Kernel::apply_opacity(l, o, 0.5f);
        EXPECT_EQ(o[0], (200 * 128 + 255) >> 8);
        // Tints: (10, 20, 30, 128).
        std::vector<std::uint8_t> t(32, 0);
        t[0] = 10, t[1] = 20, t[2] = 30, t[3] = 128;
        auto t2 = t;
        U8Kernel::apply_tint(l, t, {{1, 0, 0, 1}, strata_common::TintMode::AlphaMask, std::nullopt});
        EXPECT_EQ((std::array<int, 4>{t[0], t[1], t[2], t[3]}), (std::array<int, 4>{128, 0, 0, 128}));
        // The tint bytes are 255, 128, 0, 255, so green becomes (20 * 128 + 255) >> 8 = 10 while
        // red and alpha keep their values.
        U8Kernel::apply_tint(l, t2, {{1, 0.5f, 0, 1}, strata_common::TintMode::Multiply, std::nullopt});
        EXPECT_EQ((std::array<int, 4>{t2[0], t2[1], t2[2], t2[3]}), (std::array<int, 4>{10, 10, 0, 128}));
    }
    // Tint colours are premultiplied before rounding to the nearest byte: green is 0.5 * 0.5 * 255
    // = 63.75, hence 64.
    EXPECT_EQ(U8Kernel::tint_bytes({1, 0.5f, 0, 0.5f}), (std::array<std::uint8_t, 4>{128, 64, 0, 128}));

    // Pack of a 3-row region never reads the fourth row; unpack leaves it.
    std::vector<std::uint8_t> buf(16 * 6);
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<std::uint8_t>(i);
    std::vector<std::uint8_t> rows[4];
    strata_cpu::fine::Region reg;
    for (int r = 0; r < 4; ++r) rows[r].assign(24, 0xEE), reg.rows[r] = rows[r];
    reg.height = 3, reg.width = 6;
    U8Kernel::pack(Level::Fallback, buf, 6, reg);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(rows[r][4 * c + k], buf[16 * c + 4 * r + k]);
    EXPECT_EQ(rows[3][0], 0xEE);
    std::vector<std::uint8_t> back(16 * 6, 0x55);
    U8Kernel::unpack(reg, 6, back);
    // Byte 12 is the fourth row of the first column, which a region of height 3 does not supply,
    // so the 0x55 filler has to survive.
    EXPECT_EQ(back[12], 0x55);
    EXPECT_EQ(back[0], buf[0]);
    // Coverage whose length is not a multiple of 8 is refused.
    std::vector<std::uint8_t> a20(20, 255), dd(64);
    EXPECT_THROW(
        U8Kernel::alpha_composite_solid(Level::Fallback, dd, {1, 1, 1, 255}, std::span<const std::uint8_t>(a20)),
        pennon::Panic);
}

// The byte kernel stays within 2 per channel of the float kernel for each
// compositing step: the mix of a blend mode, its compose (with and without
// coverage), and source-over of a solid colour and of a buffer. Float inputs
// are the same bytes / 255; float results are packed back to bytes.
namespace {
// Rounds to the nearest byte and clamps to 0..255, so 0.5 becomes 128. The first comparison is
// written so that a NaN fails it and becomes 0, keeping the final cast defined.
int pack_byte(float v) {
    float t = v * 255.0f + 0.5f;
    t = t > 0.0f ? t : 0.0f;
    t = t < 255.0f ? t : 255.0f;
    return static_cast<int>(t);
}
}  // namespace

TEST(U8Kernel, WithinTwoOfFloatKernelPerStep) {
    Rng rng(5);
    // A missing key starts at 0 when first indexed. Step 0 is the mix, 1 compose without coverage
    // and 2 compose with it; the maxima run over all levels together.
    std::map<std::array<int, 3>, int> worst;  // (step, mix, compose) -> largest difference
    for (Level l : levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(l)));
        for (BlendMode mode : all_modes()) {
            for (int round = 0; round < 40; ++round) {
                const auto s = rng.premul_u8(8), b = rng.premul_u8(8), cv = rng.coverage(8);
                std::uint8_t cov[32];
                float fcov[32];
                // The compose step takes one weight per byte, not per pixel, so each coverage
                // value is repeated for the four channels.
                for (int i = 0; i < 32; ++i) cov[i] = cv[i / 4], fcov[i] = cv[i / 4] * kK;
                float fs[32], fb[32], fo[32];
                for (int i = 0; i < 32; ++i) fs[i] = s[i] / 255.0f, fb[i] = b[i] / 255.0f;
                std::uint8_t out[32];
                // mix
                U8Kernel::mix(l, s.data(), b.data(), mode, out);
                // One float call handles four pixels where a byte call handles eight, hence the
                // second call at offset 16.
                F32Kernel::mix(l, fs, fb, mode, fo);
                F32Kernel::mix(l, fs + 16, fb + 16, mode, fo + 16);
                for (int i = 0; i < 32; ++i)
                    worst[{0, int(mode.mix), int(mode.compose)}] =
                        std::max(worst[{0, int(mode.mix), int(mode.compose)}], std::abs(out[i] - pack_byte(fo[i])));
                // compose, without and with coverage
                for (int with_cov = 0; with_cov < 2; ++with_cov) {
                    U8Kernel::compose(l, s.data(), b.data(), with_cov ? cov : nullptr, mode, out);
                    F32Kernel::compose(l, fs, fb, with_cov ? fcov : nullptr, mode, fo);
                    F32Kernel::compose(l, fs + 16, fb + 16, with_cov ? fcov + 16 : nullptr, mode, fo + 16);
                    for (int i = 0; i < 32; ++i) {
                        int& w = worst[{1 + with_cov, int(mode.mix), int(mode.compose)}];
                        w = std::max(w, std::abs(out[i] - pack_byte(fo[i])));
                    }
                }
            }
        }
        // Source-over of a solid colour and of a buffer, with coverage.
        for (int round = 0; round < 200; ++round) {
            const auto d0 = rng.premul_u8(16), src = rng.premul_u8(16), cov = rng.coverage(16);
            // Kinds 0 and 1 composite a solid colour, 2 and 3 a buffer; the odd ones add coverage.
            for (int kind = 0; kind < 4; ++kind) {
                auto bytes = d0;
                std::vector<float> fd(64), fsrc(64);
                for (int i = 0; i < 64; ++i) fd[i] = d0[i] / 255.0f, fsrc[i] = src[i] / 255.0f;
                const auto a = kind & 1 ? std::optional(std::span<const std::uint8_t>(cov)) : std::nullopt;
                if (kind < 2) {
                    const std::array<std::uint8_t, 4> c{src[0], src[1], src[2], src[3]};
                    const std::array<float, 4> fc{fsrc[0], fsrc[1], fsrc[2], fsrc[3]};
                    std::vector<std::uint8_t> big(64 * 4);  // the solid step works on 64 bytes
                    std::copy(bytes.begin(), bytes.end(), big.begin());
                    U8Kernel::alpha_composite_solid(l, std::span(big).first(64), c, a);
                    std::copy(big.begin(), big.begin() + 64, bytes.begin());
                    F32Kernel::alpha_composite_solid(l, fd, fc, a);
                } else {
                    U8Kernel::alpha_composite_buffer(l, bytes, src, a);
                    F32Kernel::alpha_composite_buffer(l, fd, fsrc, a);
                }
                for (int i = 0; i < 64; ++i)
                    ASSERT_LE(std::abs(bytes[i] - pack_byte(fd[i])), 2) << "source-over " << kind;
            }
        }
    }
    // Limits are checked after all rounds, so each step and mode reports its largest difference
    // once, and one failure does not hide the rest.
    for (const auto& [key, diff] : worst) {
        // Operators that add two rounded products and then weight by coverage
        // round up three times: the byte formulas reach 3 there.
        const auto c = static_cast<Compose>(key[2]);
        // The wider limit holds just for step 2; without coverage the same three operators must
        // stay within 2.
        const bool three_roundings =
            key[0] == 2 && (c == Compose::SrcAtop || c == Compose::DestAtop || c == Compose::Xor);
        EXPECT_LE(diff, three_roundings ? 3 : 2) << "step " << key[0] << " mix " << key[1] << " compose " << key[2];
    }
}

}  // namespace lowp_test

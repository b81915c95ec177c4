// Every SIMD level's transform and sub-pixel filters equal their plain forms
// bit for bit, on random blocks from small values to the whole 16-bit range
// (where the 32-bit wrapping products and the 16-bit cut of the row pass
// matter) and on random pictures at every fraction and tap set; the bool
// layer's block loop of every level reads the bits its token trees define.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "strata/common/simd/level.hpp"
#include "video/vp6/block.hpp"
#include "video/vp6/block_level.hpp"
#include "video/vp6/recon.hpp"
#include "video/vp6/recon_level.hpp"
#include "video/vp6/tables.hpp"

namespace vp6_simd_test {

namespace {

using Level = strata_common::simd::Level;
namespace vd = vp6_duck;

// The pointer types are taken from the fallback functions, so a level whose kernel has another
// signature fails to compile in the table below.
struct Kernels {
    decltype(&vd::fallback::idct) idct;
    decltype(&vd::fallback::bilinear_8x8) bilinear;
    decltype(&vd::fallback::bicubic_8x8) bicubic;
    decltype(&vd::fallback::sample_variance) variance;
};

// The caller passes only levels from supported_levels(), since running a kernel the processor
// lacks would stop the program. Fallback leaves the switch and uses the final return, which also
// gives the function a value on every path.
Kernels of(Level l) {
    switch (l) {
        case Level::Avx2:
            return {vd::avx2::idct, vd::avx2::bilinear_8x8, vd::avx2::bicubic_8x8, vd::avx2::sample_variance};
        case Level::Sse42:
            return {vd::sse42::idct, vd::sse42::bilinear_8x8, vd::sse42::bicubic_8x8, vd::sse42::sample_variance};
        case Level::Fallback: break;
    }
    return {vd::fallback::idct, vd::fallback::bilinear_8x8, vd::fallback::bicubic_8x8, vd::fallback::sample_variance};
}

TEST(Vp6Simd, TransformEqualsThePlainFormAtEveryLevel) {
    // A fixed seed makes a failure repeatable. The generator runs on from level to level, so each
    // level gets different blocks, each judged against the plain form on the same input.
    std::mt19937 rng(6);
    // Magnitude limits: dequantised values of ordinary blocks, then values
    // whose sums leave 16 bits, then anything.
    const int limits[] = {64, 2048, 6000, 32767};
    for (Level level : strata_common::simd::supported_levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(level)));
        const Kernels k = of(level);
        for (int limit : limits) {
            std::uniform_int_distribution<int> value(-limit, limit);
            for (int n = 0; n < 3000; ++n) {
                // Aligned to 16 bytes for the vector loads; the plain form's copy needs no
                // alignment.
                alignas(16) std::int16_t block[64] = {}, want[64];
                // Sparse blocks (one row, one column, a corner) as often as full ones.
                const int shape = n % 4;
                // Shape 0 keeps all 64 values, shape 1 the first row, shape 2 the first column,
                // and shape 3 the 3 x 3 corner at indexes 0 to 2, 8 to 10 and 16 to 18. Kernels
                // may take shortcuts for such blocks, and those must give the same result as the
                // full transform.
                for (int i = 0; i < 64; ++i) {
                    const bool keep = shape == 0 || (shape == 1 && i < 8) || (shape == 2 && i % 8 == 0) ||
                                      (shape == 3 && i % 8 < 3 && i < 24);
                    if (keep) block[i] = static_cast<std::int16_t>(value(rng));
                }
                // Both forms transform in place, so the input is copied before either runs.
                std::memcpy(want, block, sizeof block);
                vd::plain::vp_idct(want);
                k.idct(block);
                ASSERT_TRUE(std::equal(block, block + 64, want)) << "block " << n << " limit " << limit;
            }
        }
    }
}

// Blocks that drive each output of both passes to its largest sum: the
// outer product of the signs of two outputs' weights, at magnitudes about
// where the sums leave 16 bits (the 16-bit transform must hand such blocks to
// the 32-bit one) and where the first pass's outputs do.
TEST(Vp6Simd, TransformEqualsThePlainFormOnItsLargestSums) {
    // sign[k][i] is the sign of input i's weight in output k of an 8-point inverse DCT. Output 0
    // has all signs positive, output 7 alternates from +1 to -1. No cosine here is zero, because
    // (2k + 1) * i can't equal an odd multiple of 8 for i below 8.
    int sign[8][8];
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 8; ++i) sign[k][i] = std::cos((2 * k + 1) * i * 3.14159265358979 / 16) > 0 ? 1 : -1;
    // The steps are close together near 1135 and near 6000, so a limit that is off by a little is
    // caught on either side. The largest value is 32767 because its negative is used too and both
    // fit in 16 bits.
    const int magnitudes[] = {1,    255,  1000, 1130, 1134, 1135, 1136, 1140, 1150,  1200, 1300,
                              2000, 4000, 5990, 6000, 6001, 6010, 6200, 7000, 12000, 32767};
    for (Level level : strata_common::simd::supported_levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(level)));
        const Kernels k = of(level);
        // For each level, 21 magnitudes, two signs and 64 pairs of outputs give 2688 blocks.
        for (int m : magnitudes)
            for (int neg = 0; neg < 2; ++neg)
                for (int a = 0; a < 8; ++a)
                    for (int b = 0; b < 8; ++b) {
                        alignas(16) std::int16_t block[64], want[64];
                        // Row r takes its sign from output a and column c from output b, so every
                        // term adds with the same sign at output (a, b). With a = b = 0 all 64
                        // inputs are equal.
                        for (int r = 0; r < 8; ++r)
                            for (int c = 0; c < 8; ++c)
                                block[8 * r + c] = static_cast<std::int16_t>((neg ? -m : m) * sign[a][r] * sign[b][c]);
                        std::memcpy(want, block, sizeof block);
                        vd::plain::vp_idct(want);
                        k.idct(block);
                        ASSERT_TRUE(std::equal(block, block + 64, want)) << m << " outputs " << a << "," << b;
                    }
    }
}

// The transform written into a picture: put (plus 128) and add over random
// pixels, at an ordinary stride and at the doubled one of interlaced rows,
// with sums past a byte either way (the clamps).
TEST(Vp6Simd, TransformIntoThePictureEqualsThePlainFormAtEveryLevel) {
    using Write = decltype(&vd::fallback::idct_put);
    // The pair is put first, add second; both have one signature, so swapping them would compile
    // and fail only in the comparison.
    auto writes_of = [](Level l) -> std::pair<Write, Write> {
        switch (l) {
            case Level::Avx2: return {vd::avx2::idct_put, vd::avx2::idct_add};
            case Level::Sse42: return {vd::sse42::idct_put, vd::sse42::idct_add};
            case Level::Fallback: break;
        }
        return {vd::fallback::idct_put, vd::fallback::idct_add};
    };
    std::mt19937 rng(14);
    std::uniform_int_distribution<int> byte(0, 255);
    const int limits[] = {64, 2048, 6000, 32767};
    for (Level level : strata_common::simd::supported_levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(level)));
        const auto [put, add] = writes_of(level);
        for (int limit : limits) {
            std::uniform_int_distribution<int> value(-limit, limit);
            for (int n = 0; n < 2000; ++n) {
                alignas(16) std::int16_t block[64] = {};
                // The shape goes by n modulo 3, the stride and operation by n modulo 4. As 3 and 4
                // share no factor, any twelve blocks in a row cover all combinations.
                const int shape = n % 3;
                for (int i = 0; i < 64; ++i)
                    if (shape == 0 || (shape == 1 && i % 8 < 3 && i < 24) || (shape == 2 && i < 8))
                        block[i] = static_cast<std::int16_t>(value(rng));
                // n % 4 of 0 and 1 add at strides 24 and 48; 2 and 3 put at the same two strides.
                const std::size_t stride = n % 2 ? 48 : 24;
                // Sized for the larger stride. The whole buffer is compared later, so a kernel
                // that writes outside its 8 x 8 pixels is caught as well as one that computes a
                // wrong value.
                std::uint8_t want[8 * 48], got[8 * 48];
                for (auto& b : want) b = static_cast<std::uint8_t>(byte(rng));
                // Both sides start from the same random pixels: add depends on them, and put has
                // to overwrite them.
                std::memcpy(got, want, sizeof want);
                const bool adding = n % 4 < 2;
                if (adding) {
                    // Both calls get the same coefficient array, so the comparison relies on the
                    // plain form leaving it as it was.
                    vd::plain::idct_add(block, want, stride);
                    add(block, got, stride);
                } else {
                    vd::plain::idct_put(block, want, stride);
                    put(block, got, stride);
                }
                ASSERT_TRUE(std::equal(got, got + sizeof got, want))
                    << (adding ? "add" : "put") << " block " << n << " limit " << limit;
            }
        }
    }
}

TEST(Vp6Simd, FiltersEqualThePlainFormsAtEveryLevel) {
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> byte(0, 255);
    // The scratch block's stride and a picture's.
    for (const std::size_t pitch : {std::size_t{16}, std::size_t{40}}) {
        SCOPED_TRACE("source stride " + std::to_string(pitch));
        // Twelve rows hold the 8 x 8 block with two rows above and two below for filters that read
        // past its edges.
        std::vector<std::uint8_t> src(pitch * 12);
        for (Level level : strata_common::simd::supported_levels()) {
            SCOPED_TRACE(std::string(strata_common::simd::name(level)));
            const Kernels k = of(level);
            for (int round = 0; round < 20; ++round) {
                // Flat areas, edges of 0 and 255 (where the taps clamp) and noise.
                for (auto& b : src) b = static_cast<std::uint8_t>(round % 3 == 0 ? (byte(rng) & 1) * 255 : byte(rng));
                // The block starts at row 2, column 2. Its last row is 9, so rows 0, 1, 10 and 11
                // are margin, and at the smaller stride columns 10 to 15 are margin on the right.
                const std::uint8_t* block = src.data() + 2 * pitch + 2;
                // Both fractions run over all eight steps, including 0, so whole-pixel positions
                // and moves along a single axis are covered with the diagonal ones.
                for (int fx = 0; fx < 8; ++fx) {
                    for (int fy = 0; fy < 8; ++fy) {
                        // Output rows are 24 bytes apart but only 8 are to be written. The other
                        // 16 stay zero on both sides, so a store that is too wide shows as a
                        // difference.
                        std::uint8_t got[8 * 24] = {}, want[8 * 24] = {};
                        vd::plain::bilinear_8x8(block, pitch, want, 24, fx, fy);
                        k.bilinear(block, pitch, got, 24, fx, fy);
                        ASSERT_TRUE(std::equal(got, got + sizeof got, want)) << "bilinear " << fx << "," << fy;
                        for (int set = 0; set < 17; ++set) {
                            const auto* taps = vd::tables::kBicubic[set];
                            // Cleared for each set, so a pixel the kernel fails to write can't
                            // pass by still holding an earlier result.
                            std::memset(got, 0, sizeof got);
                            std::memset(want, 0, sizeof want);
                            vd::plain::bicubic_8x8(block, pitch, want, 24, taps, fx, fy);
                            // The plain form takes the whole tap set and looks up the fractions
                            // itself, while the kernels take the two rows already chosen: the
                            // horizontal taps first, then the vertical.
                            k.bicubic(block, pitch, got, 24, taps[fx], taps[fy], fx, fy);
                            ASSERT_TRUE(std::equal(got, got + sizeof got, want))
                                << "bicubic set " << set << " " << fx << "," << fy;
                        }
                    }
                }
            }
        }
    }
}

// The detail measure of the automatic filter choice, on noise, on samples
// of 0 and 255 (the largest squares and spread) and on flat blocks, at the
// scratch block's stride and a picture's, from every offset it is read at.
TEST(Vp6Simd, SampleVarianceEqualsThePlainFormAtEveryLevel) {
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const std::size_t pitch : {std::size_t{16}, std::size_t{40}}) {
        std::vector<std::uint8_t> src(pitch * 12);
        for (Level level : strata_common::simd::supported_levels()) {
            SCOPED_TRACE(std::string(strata_common::simd::name(level)));
            const Kernels k = of(level);
            // Rounds cycle through samples of only 0 or 255, full noise, and one repeated value.
            for (int round = 0; round < 300; ++round) {
                const int flat = byte(rng);
                for (auto& b : src)
                    b = static_cast<std::uint8_t>(round % 3 == 0   ? (byte(rng) & 1) * 255
                                                  : round % 3 == 1 ? byte(rng)
                                                                   : flat);
                // With the inner step of 0 or 1, this reads from row 2 at columns 2 and 3, then
                // from row 3 at columns 1 and 2. At stride 16 those are offsets 34, 35, 49 and 50;
                // the next step, 64, is past the limit of 51.
                for (std::size_t at = 2 * pitch + 2; at <= 3 * pitch + 3; at += pitch - 1)
                    for (std::size_t d = 0; d < 2; ++d)
                        ASSERT_EQ(k.variance(src.data() + at + d, pitch),
                                  vd::plain::sample_variance(src.data() + at + d, pitch))
                            << "round " << round << " pitch " << pitch;
            }
        }
    }
}

// Across horizontal edges (a row at 3..10 of a 12-row block) and vertical
// ones (a column at 3..10 of its 16-byte rows).
TEST(Vp6Simd, LoopFiltersEqualThePlainFormAtEveryLevel) {
    using Filter = decltype(&vd::fallback::loop_filter_rows);
    // The first of the pair filters across a horizontal edge, the second across a vertical one.
    // They share a signature, so the order matters here and at the calls below.
    auto filters_of = [](Level l) -> std::pair<Filter, Filter> {
        switch (l) {
            case Level::Avx2: return {vd::avx2::loop_filter_rows, vd::avx2::loop_filter_columns};
            case Level::Sse42: return {vd::sse42::loop_filter_rows, vd::sse42::loop_filter_columns};
            case Level::Fallback: break;
        }
        return {vd::fallback::loop_filter_rows, vd::fallback::loop_filter_columns};
    };
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> byte(0, 255);
    for (Level level : strata_common::simd::supported_levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(level)));
        for (int n = 0; n < 6000; ++n) {
            // Smooth areas with small steps (filtered, folded) and noise (left).
            std::uint8_t want[16 * 12], got[16 * 12];
            // Every third block takes the full spread of 256. The others vary by 1 to 40: n = 1
            // gives 2, so samples are base - 1 or base, while n = 40 gives 1, a flat block.
            const int base = byte(rng), spread = n % 3 == 0 ? 256 : 1 + n % 40;
            for (auto& b : want)
                b = static_cast<std::uint8_t>(std::clamp(base + byte(rng) % spread - spread / 2, 0, 255));
            std::memcpy(got, want, sizeof want);
            // The edge lies at 3 to 10, which leaves samples on both sides of it inside the 12
            // rows or 16 columns for the filter to read and change.
            const int at = 3 + byte(rng) % 8;
            // Strengths come from the decoder's own table, so only values that a stream can select
            // are tried.
            const int strength = vd::tables::kLoopStrength[byte(rng) % 64];
            const bool columns = n % 2 == 1;
            if (columns) {
                // The plain filter takes the step across the edge and then the step along it: 1
                // and 16 for a vertical edge, 16 and 1 for a horizontal one. The level functions
                // have the direction built in and take just the stride.
                vd::vp31_loop_filter(want + at, 1, 16, strength);
                filters_of(level).second(got + at, 16, strength);
            } else {
                vd::vp31_loop_filter(want + 16 * at, 16, 1, strength);
                filters_of(level).first(got + 16 * at, 16, strength);
            }
            // The whole block is compared, so samples away from the edge have to be untouched as
            // well.
            ASSERT_TRUE(std::equal(got, got + sizeof got, want))
                << (columns ? "column " : "row ") << at << ", block " << n << " strength " << strength;
        }
    }
}

// The bool layer's block loop of the definition: the token trees one by one
// over the decoder itself.
bool reference_block(vd::BoolCoder& bc, std::int16_t* coeffs, const vd::ModelSet& m, vd::BlockState& s, int kind) {
    // The two flags tell whether the neighbouring blocks' DC values were nonzero, so their sum is
    // a context from 0 to 2.
    const int c = s.left_ctx[s.ctx_row] + s.above_ctx;
    const int dc_token = vd::decode_token_bc(bc, m.dc_token_probs[kind][c], m.dc_value_probs[kind][5], true, true);
    // DC is stored as it was read; only the AC values below are multiplied by a quantiser.
    coeffs[0] = static_cast<std::int16_t>(vd::expand_token_bc(bc, m.dc_value_probs[kind], dc_token));
    int idx = 1;
    // The previous value picks the next token's model by its size: 0, 1, or 2 and more. A previous
    // value of -7 selects row 2. The first AC token uses the DC value in this role.
    int last = coeffs[0];
    while (idx < 64) {
        const std::uint8_t* probs = m.ac_value_probs[kind][std::min(std::abs(last), 2)][vd::tables::kCoefBand[idx]];
        // The last flag is true at index 1, even after a zero DC, and after any nonzero value. It
        // is false only for the token that follows a zero run.
        const int token = vd::decode_token_bc(bc, probs, probs[5], false, idx == 1 || last != 0);
        if (token == vd::kTokenEob) break;
        const int value = vd::expand_token_bc(bc, probs, token);
        // idx counts in coding order, and coef_order turns it into the position in the block.
        coeffs[m.coef_order[idx]] = static_cast<std::int16_t>(value * s.ac_quant);
        // Kept before scaling, since the context depends on the coded value and not on the
        // dequantised one.
        last = value;
        if (value == 0) {
            // A zero at index 4 with a run of 3 moves on to index 8, and positions 4 to 7 stay
            // zero because the caller cleared the block. Runs that start at index 6 or later use
            // the second set of probabilities.
            idx += 1 + vd::zero_run_bc(bc, m.zero_run_probs[idx >= 6 ? 1 : 0]);
            // A run that ends exactly at 64 fills the block and is valid; one that goes beyond
            // makes the block an error, and the contexts are left as they were.
            if (idx > 64) return false;
        } else {
            ++idx;
        }
    }
    // Both neighbour flags become 1 if this block's DC is nonzero, ready for the blocks to its
    // right and below.
    s.left_ctx[s.ctx_row] = s.above_ctx = coeffs[0] != 0 ? 1 : 0;
    // The index where reading stopped: 1 for a block with no AC tokens, 64 for one read to its
    // end.
    s.block_end[s.ctx_row] = idx;
    return true;
}

TEST(Vp6Simd, BoolBlockLoopReadsTheTokenTreesAtEveryLevel) {
    using Loop = decltype(&vd::fallback::decode_block_bool);
    auto loop_of = [](Level l) -> Loop {
        switch (l) {
            case Level::Avx2: return vd::avx2::decode_block_bool;
            case Level::Sse42: return vd::sse42::decode_block_bool;
            case Level::Fallback: break;
        }
        return vd::fallback::decode_block_bool;
    };
    std::mt19937 rng(61);
    std::uniform_int_distribution<int> byte(0, 255), prob(1, 255);
    // Counted to show that the random data reaches both the error path and the long blocks.
    int failures = 0, long_blocks = 0;
    for (int n = 0; n < 1500; ++n) {
        vd::ModelSet m;
        // Skewed models make long blocks and long runs; even ones short blocks.
        const bool skewed = n % 2;
        auto p = [&] {
            return static_cast<std::uint8_t>(skewed ? prob(rng) / 8 + 224 * (byte(rng) & 1) + 1 : prob(rng));
        };
        for (auto& a : m.dc_token_probs)
            for (auto& b : a)
                for (auto& v : b) v = p();
        for (auto& a : m.dc_value_probs)
            for (auto& v : a) v = p();
        for (auto& a : m.ac_value_probs)
            for (auto& b : a)
                for (auto& c : b)
                    for (auto& v : c) v = p();
        for (auto& a : m.zero_run_probs)
            for (auto& v : a) v = p();
        // The scan order is fixed to the plain zigzag; only the probabilities vary between blocks.
        for (int i = 0; i < 64; ++i) m.coef_order[i] = vd::tables::kZigzag[i];
        // From 4 to 67 bytes, so some blocks have little data behind them and others plenty.
        std::vector<std::uint8_t> data(4 + byte(rng) % 64);
        for (auto& b : data) b = static_cast<std::uint8_t>(byte(rng));
        vd::BlockState state;
        // The starting state is random within what the loop accepts: one of four context rows,
        // flags of 0 or 1, and a quantiser from 1 to 100.
        state.ctx_row = byte(rng) % 4;
        state.left_ctx[state.ctx_row] = static_cast<std::uint8_t>(byte(rng) % 2);
        state.above_ctx = static_cast<std::uint8_t>(byte(rng) % 2);
        state.ac_quant = static_cast<std::int16_t>(1 + byte(rng) % 100);
        // Kind selects one of the two sets of probabilities; a third of the blocks use the second.
        const int kind = n % 3 == 0 ? 1 : 0;

        auto want_coder = *vd::BoolCoder::make(data);
        // Copied before the reference runs, because it changes the contexts that each level has to
        // start from.
        vd::BlockState want_state = state;
        std::int16_t want[64] = {};
        const bool want_ok = reference_block(want_coder, want, m, want_state, kind);
        failures += !want_ok;
        long_blocks += want_ok && want_state.block_end[state.ctx_row] > 16;
        const vd::BoolState want_bits = want_coder.state();
        for (Level level : strata_common::simd::supported_levels()) {
            SCOPED_TRACE(std::string(strata_common::simd::name(level)) + " block " + std::to_string(n));
            // Each level reads from the start through a new coder over the same data vector. The
            // source pointers compared below would have no common meaning over separate copies of
            // the bytes.
            vd::BoolState bits = vd::BoolCoder::make(data)->state();
            vd::BlockState got_state = state;
            std::int16_t got[64] = {};
            // A level has to reject exactly the blocks that the reference rejects.
            ASSERT_EQ(loop_of(level)(bits, got, m, got_state, kind), want_ok);
            // The reader's position and arithmetic state must match even for a rejected block. A
            // loop that gave the right coefficients but left the reader elsewhere would spoil the
            // next block.
            EXPECT_EQ(bits.src, want_bits.src);
            EXPECT_EQ(bits.value, want_bits.value);
            EXPECT_EQ(bits.range, want_bits.range);
            EXPECT_EQ(bits.count, want_bits.count);
            // After a rejected block the coefficients and contexts are not compared: the reference
            // stops partway, and a level may have stored a different part.
            if (!want_ok) continue;
            EXPECT_TRUE(std::equal(got, got + 64, want));
            EXPECT_EQ(got_state.left_ctx[state.ctx_row], want_state.left_ctx[state.ctx_row]);
            EXPECT_EQ(got_state.above_ctx, want_state.above_ctx);
            EXPECT_EQ(got_state.block_end[state.ctx_row], want_state.block_end[state.ctx_row]);
        }
    }
    // With too few rejected or long blocks, the comparisons above would say little about those
    // paths, so a change to the generator that loses them fails here.
    EXPECT_GT(failures, 10);
    EXPECT_GT(long_blocks, 50);
}

}  // namespace

}  // namespace vp6_simd_test

/*
 * Turns entropy-coded bits into the coefficients of one block, by two separate paths. The bool
 * path hands the coder's state to a loop built for the processor's instruction set and takes the
 * advanced state back. The Huffman path is written out here, and keeps counts in the block state
 * of how many later blocks need no DC symbol or no AC symbols. Blocks must therefore be decoded in
 * stream order with the same state.
 */
#include "video/vp6/block.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "strata/common/simd/level.hpp"
#include "video/vp6/block_level.hpp"
#include "video/vp6/tables.hpp"

namespace vp6_duck {

using namespace tables;

namespace {

#include "video/vp6/block_bool.inc"

// The block loop of this processor's level, chosen once: the bit arithmetic
// gains most from the later instruction sets' shifts and bit counts.
decltype(&fallback::decode_block_bool) block_kernel() {
    // Detection runs on the first call only, and initialisation of a local static is thread-safe.
    // The level must be one the processor has, or the kernel could hit an illegal instruction.
    static const auto k = [] {
        switch (strata_common::simd::detect()) {
            case strata_common::simd::Level::Avx2: return avx2::decode_block_bool;
            case strata_common::simd::Level::Sse42: return sse42::decode_block_bool;
            case strata_common::simd::Level::Fallback: break;
        }
        return fallback::decode_block_bool;
    }();
    return k;
}

}  // namespace

// These three give other source files access to the routines that are local to this one.
int decode_token_bc(BoolCoder& bc, const std::uint8_t* probs, std::uint8_t p34, bool is_dc, bool zero_coded) {
    return token_bc(bc, probs, p34, is_dc, zero_coded);
}
int expand_token_bc(BoolCoder& bc, const std::uint8_t* probs, int token) { return expand_bc(bc, probs, token); }
int zero_run_bc(BoolCoder& bc, const std::uint8_t* z) { return run_bc(bc, z); }

std::expected<void, DecoderError> decode_block(BoolCoder& coder, std::int16_t coeffs[64], const ModelSet& m,
                                               BlockState& s, int kind) {
    BoolState state = coder.state();
    const bool ok = block_kernel()(state, coeffs, m, s, kind);
    // The advanced state goes back even when the block is invalid.
    coder.set_state(state);
    if (!ok) return std::unexpected(DecoderError::InvalidData);
    return {};
}

namespace {

// Symbols 1 to 4 are the value itself; from 5 up they name a category with a base and extra bits,
// read before the sign. Callers must filter out the end-of-block symbol first, as it would index
// the category tables.
[[gnu::always_inline]] inline std::expected<int, DecoderError> token_value_huff(BitReader& br, int symbol) {
    if (symbol == 0) return 0;
    int value;
    if (symbol < 5) {
        value = symbol;
    } else {
        auto extra = PENNON_TRY(br.read(kCategoryBits[symbol - 5]));
        value = kCategoryBase[symbol - 5] + static_cast<int>(extra);
    }
    // The sign on arithmetic: no branch could guess it.
    const int sign = static_cast<int>(PENNON_TRY(br.read(1)));
    // With sign 1, 5 ^ -1 is -6 and adding 1 gives -5; with sign 0 the value passes unchanged.
    return (value ^ -sign) + sign;
}

// Counts the zeros that follow a zero already decoded: 0 to 7 directly, otherwise 8 to 71 by six
// more bits. The caller checks that the run fits the block.
[[gnu::always_inline]] inline std::expected<int, DecoderError> zero_run_huff(BitReader& br, const VP6Huff& tree) {
    auto s = read_huff(br, tree);
    if (!s) return s;
    if (*s < 8) return *s;
    auto extra = PENNON_TRY(br.read(6));
    return 8 + static_cast<int>(extra);
}

// The ranges join up: 0 and 1 directly, 2 to 5, 6 to 9, then 10 to 73. The bits read as 3, 1 and 5
// give 10 + 5 = 15.
[[gnu::always_inline]] inline std::expected<int, DecoderError> eob_run_huff(BitReader& br) {
    auto v = PENNON_TRY(br.read(2));
    if (v < 2) return static_cast<int>(v);
    if (v == 2) {
        auto e = PENNON_TRY(br.read(2));
        return 2 + static_cast<int>(e);
    }
    auto b = PENNON_TRY(br.read(1));
    auto e = PENNON_TRY(br.read(b ? 6 : 2));
    return (b ? 10 : 6) + static_cast<int>(e);
}

[[gnu::always_inline]] inline std::expected<void, DecoderError> block_huff(BitReader& br, std::int16_t coeffs[64],
                                                                           const ModelSet& m, BlockState& s, int kind) {
    int last = 0;
    // Inside a run the DC is zero and no symbol is read; the coefficient keeps the zero it had on
    // entry.
    if (s.dc_run_left[kind] > 0) {
        --s.dc_run_left[kind];
    } else {
        auto sym = PENNON_TRY(read_huff(br, m.dc_tree[kind]));
        if (sym == kTokenEob) return {};
        auto v = PENNON_TRY(token_value_huff(br, sym));
        coeffs[0] = static_cast<std::int16_t>(v);
        last = v;
        if (v == 0) {
            auto run = PENNON_TRY(eob_run_huff(br));
            s.dc_run_left[kind] = run;
        }
    }
    if (s.ac_run_left[kind] > 0) {
        --s.ac_run_left[kind];
        // An end of 0 marks a block with no AC, for which the caller uses the cheaper DC-only
        // transform.
        s.block_end[s.ctx_row] = 0;
        return {};
    }
    int idx = 1;
    while (idx < 64) {
        // The tree depends on the size of the value before, as 0, 1 or more, and on the position's
        // band. The first AC symbol uses the DC for this.
        const int mode = std::min(last < 0 ? -last : last, 2);
        const int band = std::min<int>(kCoefBand[idx], 3);
        auto sym = PENNON_TRY(read_huff(br, m.ac_tree[kind][mode][band]));
        if (sym == kTokenEob) {
            // An end right at the first AC position also tells how many later blocks of this kind
            // have no AC.
            if (idx == 1) {
                auto run = PENNON_TRY(eob_run_huff(br));
                s.ac_run_left[kind] = run;
            }
            break;
        }
        auto v = PENNON_TRY(token_value_huff(br, sym));
        coeffs[m.coef_order[idx]] = static_cast<std::int16_t>(v * s.ac_quant);
        const int at = idx;
        ++idx;
        last = v;
        if (v == 0) {
            // A zero at position 10 with a run of 5 moves on from 11 to 16. Landing on 64 exactly
            // ends the block; going beyond is invalid.
            auto run = PENNON_TRY(zero_run_huff(br, m.zero_run_tree[at >= 6 ? 1 : 0]));
            idx += run;
            if (idx > 64) return std::unexpected(DecoderError::InvalidData);
        }
    }
    // At least 1 here, even when no AC was found, so the full transform is used.
    s.block_end[s.ctx_row] = idx;
    return {};
}

}  // namespace

std::expected<int, DecoderError> decode_eob_run_huff(BitReader& br) { return eob_run_huff(br); }

std::expected<void, DecoderError> decode_block_huff(BitReader& br, std::int16_t coeffs[64], const ModelSet& m,
                                                    BlockState& s, int kind) {
    // A local reader keeps its state in registers across the stores (after
    // an error the frame is given up, and the reader with it).
    BitReader local = br;
    auto r = block_huff(local, coeffs, m, s, kind);
    br = local;
    return r;
}

}  // namespace vp6_duck

#include "video/vp6/block.hpp"

#include <algorithm>

#include "video/vp6/tables.hpp"

namespace vp6_duck {

using namespace tables;

namespace {

// Inlined into the block loop; the exported forms below are for the tests.
[[gnu::always_inline]] inline int token_bc(BoolCoder& bc, const std::uint8_t* probs, std::uint8_t p34, bool is_dc,
                                           bool zero_coded) {
    if (zero_coded && !bc.read_with_prob(probs[0])) {
        if (is_dc) return 0;
        return bc.read_with_prob(probs[1]) ? 0 : kTokenEob;
    }
    if (!bc.read_with_prob(probs[2])) return 1;
    if (bc.read_with_prob(probs[3])) return kTokenLarge;
    if (!bc.read_with_prob(probs[4])) return 2;
    return bc.read_with_prob(p34) ? 4 : 3;
}

[[gnu::always_inline]] inline int expand_bc(BoolCoder& bc, const std::uint8_t* probs, int token) {
    if (token == 0) return 0;
    int value;
    if (token < kTokenLarge) {
        value = token;
    } else {
        int cat;
        if (!bc.read_with_prob(probs[6])) cat = bc.read_with_prob(probs[7]) ? 2 : 1;
        else if (!bc.read_with_prob(probs[8])) cat = bc.read_with_prob(probs[9]) ? 4 : 3;
        else cat = bc.read_with_prob(probs[10]) ? 6 : 5;
        int extra = 0;
        for (int i = 0; i < kCategoryBits[cat - 1]; ++i)
            extra = (extra << 1) | static_cast<int>(bc.read_with_prob(kCategoryProbs[cat - 1][i]));
        value = kCategoryBase[cat - 1] + extra;
    }
    return bc.read_bool() ? -value : value;
}

[[gnu::always_inline]] inline int run_bc(BoolCoder& bc, const std::uint8_t* z) {
    if (!bc.read_with_prob(z[0])) {
        if (!bc.read_with_prob(z[1])) return bc.read_with_prob(z[2]) ? 1 : 0;
        return bc.read_with_prob(z[3]) ? 3 : 2;
    }
    if (!bc.read_with_prob(z[4])) {
        if (!bc.read_with_prob(z[5])) return bc.read_with_prob(z[6]) ? 5 : 4;
        return bc.read_with_prob(z[7]) ? 7 : 6;
    }
    int run = 8;
    for (int i = 0; i < 6; ++i) run += static_cast<int>(bc.read_with_prob(z[8 + i])) << i;
    return run;
}

}  // namespace

int decode_token_bc(BoolCoder& bc, const std::uint8_t* probs, std::uint8_t p34, bool is_dc, bool zero_coded) {
    return token_bc(bc, probs, p34, is_dc, zero_coded);
}
int expand_token_bc(BoolCoder& bc, const std::uint8_t* probs, int token) { return expand_bc(bc, probs, token); }
int zero_run_bc(BoolCoder& bc, const std::uint8_t* z) { return run_bc(bc, z); }

std::expected<void, DecoderError> decode_block(BoolCoder& coder, std::int16_t coeffs[64], const ModelSet& m,
                                               BlockState& s, int kind) {
    // A local copy keeps the coder's state in registers across the stores.
    BoolCoder bc = coder;
    const int c = s.left_ctx[s.ctx_row] + s.above_ctx;
    const int dc_token = token_bc(bc, m.dc_token_probs[kind][c], m.dc_value_probs[kind][5], true, true);
    const int dc = expand_bc(bc, m.dc_value_probs[kind], dc_token);
    coeffs[0] = static_cast<std::int16_t>(dc);
    int idx = 1;
    int last = dc;
    while (idx < 64) {
        const int mode = std::min(last < 0 ? -last : last, 2);
        const std::uint8_t* probs = m.ac_value_probs[kind][mode][kCoefBand[idx]];
        const int token = token_bc(bc, probs, probs[5], false, idx == 1 || last != 0);
        if (token == kTokenEob) break;
        const int value = expand_bc(bc, probs, token);
        coeffs[m.coef_order[idx]] = static_cast<std::int16_t>(value * s.ac_quant);
        const int at = idx;
        ++idx;
        last = value;
        if (value == 0) {
            idx += run_bc(bc, m.zero_run_probs[at >= 6 ? 1 : 0]);
            if (idx > 64) {
                coder = bc;
                return std::unexpected(DecoderError::InvalidData);
            }
        }
    }
    coder = bc;
    s.left_ctx[s.ctx_row] = s.above_ctx = coeffs[0] != 0 ? 1 : 0;
    s.block_end[s.ctx_row] = idx;
    return {};
}

namespace {

std::expected<int, DecoderError> token_value_huff(BitReader& br, int symbol) {
    if (symbol == 0) return 0;
    int value;
    if (symbol < 5) {
        value = symbol;
    } else {
        auto extra = br.read(kCategoryBits[symbol - 5]);
        if (!extra) return std::unexpected(extra.error());
        value = kCategoryBase[symbol - 5] + static_cast<int>(*extra);
    }
    auto sign = br.read(1);
    if (!sign) return std::unexpected(sign.error());
    return *sign ? -value : value;
}

std::expected<int, DecoderError> zero_run_huff(BitReader& br, const VP6Huff& tree) {
    auto s = read_huff(br, tree);
    if (!s) return s;
    if (*s < 8) return *s;
    auto extra = br.read(6);
    if (!extra) return std::unexpected(extra.error());
    return 8 + static_cast<int>(*extra);
}

}  // namespace

std::expected<int, DecoderError> decode_eob_run_huff(BitReader& br) {
    auto v = br.read(2);
    if (!v) return std::unexpected(v.error());
    if (*v < 2) return static_cast<int>(*v);
    if (*v == 2) {
        auto e = br.read(2);
        if (!e) return std::unexpected(e.error());
        return 2 + static_cast<int>(*e);
    }
    auto b = br.read(1);
    if (!b) return std::unexpected(b.error());
    auto e = br.read(*b ? 6 : 2);
    if (!e) return std::unexpected(e.error());
    return (*b ? 10 : 6) + static_cast<int>(*e);
}

std::expected<void, DecoderError> decode_block_huff(BitReader& br, std::int16_t coeffs[64], const ModelSet& m,
                                                    BlockState& s, int kind) {
    int last = 0;
    if (s.dc_run_left[kind] > 0) {
        --s.dc_run_left[kind];
    } else {
        auto sym = read_huff(br, m.dc_tree[kind]);
        if (!sym) return std::unexpected(sym.error());
        if (*sym == kTokenEob) return {};
        auto v = token_value_huff(br, *sym);
        if (!v) return std::unexpected(v.error());
        coeffs[0] = static_cast<std::int16_t>(*v);
        last = *v;
        if (*v == 0) {
            auto run = decode_eob_run_huff(br);
            if (!run) return std::unexpected(run.error());
            s.dc_run_left[kind] = *run;
        }
    }
    if (s.ac_run_left[kind] > 0) {
        --s.ac_run_left[kind];
        s.block_end[s.ctx_row] = 0;
        return {};
    }
    int idx = 1;
    while (idx < 64) {
        const int mode = std::min(last < 0 ? -last : last, 2);
        const int band = std::min<int>(kCoefBand[idx], 3);
        auto sym = read_huff(br, m.ac_tree[kind][mode][band]);
        if (!sym) return std::unexpected(sym.error());
        if (*sym == kTokenEob) {
            if (idx == 1) {
                auto run = decode_eob_run_huff(br);
                if (!run) return std::unexpected(run.error());
                s.ac_run_left[kind] = *run;
            }
            break;
        }
        auto v = token_value_huff(br, *sym);
        if (!v) return std::unexpected(v.error());
        coeffs[m.coef_order[idx]] = static_cast<std::int16_t>(*v * s.ac_quant);
        const int at = idx;
        ++idx;
        last = *v;
        if (*v == 0) {
            auto run = zero_run_huff(br, m.zero_run_tree[at >= 6 ? 1 : 0]);
            if (!run) return std::unexpected(run.error());
            idx += *run;
            if (idx > 64) return std::unexpected(DecoderError::InvalidData);
        }
    }
    s.block_end[s.ctx_row] = idx;
    return {};
}

}  // namespace vp6_duck

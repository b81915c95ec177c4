#pragma once
// One 8x8 block's quantised coefficients, from the bool layer or the Huffman
// layer, with the contexts and end-of-block runs carried between blocks.
#include <cstdint>
#include <expected>

#include "video/vp6/entropy.hpp"
#include "video/vp6/models.hpp"

namespace vp6_duck {

struct BlockState {
    std::uint8_t left_ctx[4] = {};
    std::uint8_t above_ctx = 0;
    int block_end[4] = {};
    int dc_run_left[2] = {};
    int ac_run_left[2] = {};
    int ctx_row = 0;
    int plane = 0;
    std::int16_t dc_quant = 0;
    std::int16_t ac_quant = 0;
};

// `kind` is 0 for luma or alpha, 1 for chroma. The DC comes out undequantised,
// the AC dequantised; `coeffs` must be zero on entry.
std::expected<void, DecoderError> decode_block(BoolCoder& bc, std::int16_t coeffs[64], const ModelSet& m, BlockState& s,
                                               int kind);
std::expected<void, DecoderError> decode_block_huff(BitReader& br, std::int16_t coeffs[64], const ModelSet& m,
                                                    BlockState& s, int kind);

// The bool token tree's end-of-block answer and the marker of a category token.
inline constexpr int kTokenEob = 11;
inline constexpr int kTokenLarge = 5;
int decode_token_bc(BoolCoder& bc, const std::uint8_t* probs, std::uint8_t p34, bool is_dc, bool zero_coded);
int expand_token_bc(BoolCoder& bc, const std::uint8_t* probs, int token);
int zero_run_bc(BoolCoder& bc, const std::uint8_t* z);
std::expected<int, DecoderError> decode_eob_run_huff(BitReader& br);

}  // namespace vp6_duck

#pragma once
// The VP6 frame header, the parser state kept between frames, the adaptive
// probability models and their per-frame updates.
#include <cstdint>
#include <expected>
#include <span>

#include "video/vp6/entropy.hpp"

namespace vp6_duck {

struct FrameHeader {
    std::uint16_t part2_offset = 0;
    std::uint8_t quant = 0;
    std::uint8_t version = 0;
    std::uint8_t profile = 0;
    std::uint8_t mb_w = 0, mb_h = 0;
    std::uint8_t disp_w = 0, disp_h = 0;
    std::uint8_t scale = 0;
    bool is_intra = false;
    bool is_golden = false;
    bool multistream = false;
    bool use_huffman = false;
    bool interlaced = false;
};

struct MvModel {
    std::uint8_t is_long_prob = 0;
    std::uint8_t sign_prob = 0;
    std::uint8_t long_bit_probs[8] = {};
    std::uint8_t short_tree_probs[7] = {};
};

struct ModelSet {
    MvModel mv[2];
    std::uint8_t mode_stats[3][20] = {};
    std::uint8_t mb_type_probs[3][10][10] = {};
    std::uint8_t dc_token_probs[2][3][5] = {};
    std::uint8_t dc_value_probs[2][11] = {};
    std::uint8_t ac_value_probs[2][3][6][11] = {};
    std::uint8_t zero_run_probs[2][14] = {};
    std::uint8_t scan_bands[64] = {};
    std::uint8_t scan[64] = {};
    std::uint8_t coef_order[64] = {};
    VP6Huff dc_tree[2];
    VP6Huff ac_tree[2][3][6];
    VP6Huff zero_run_tree[2];
};

// Header state the parser keeps from frame to frame.
struct VP6BR {
    std::uint8_t version = 0;
    std::uint8_t profile = 0;
    bool interlaced = false;
    std::uint8_t loop_filter_on = 0;
    bool filter_info_follows = false;
    bool auto_filter = false;
    std::uint16_t variance_threshold = 0;
    std::uint8_t mv_limit_bits = 0;
    bool use_bicubic = false;
    std::size_t bicubic_set = 0;

    // Reads the raw bits from `data` and moves `bc` (made over the same bytes)
    // past them, then reads the rest through `bc`.
    std::expected<FrameHeader, DecoderError> parse_header(std::span<const std::uint8_t> data, BoolCoder& bc);
};

void reset_scan(ModelSet& m, bool interlaced);
// The decode order from the bands: by band, then by zigzag index.
void rebuild_scan(ModelSet& m);
void set_key_frame_defaults(ModelSet& m, bool interlaced);
std::expected<void, DecoderError> decode_mode_stats(BoolCoder& bc, ModelSet& m);
void derive_mb_type_probs(ModelSet& m);
void decode_mv_models(BoolCoder& bc, ModelSet& m);
// Without an order update the frame keeps the order it had: a key frame's
// defaults have reset it already.
void decode_coeff_models(BoolCoder& bc, ModelSet& m, bool is_intra);
void build_huffman_trees(ModelSet& m);

// f(a, b) of the Huffman weights.
inline std::uint8_t huff_weight(unsigned a, unsigned b) {
    const unsigned v = (a * b) >> 8;
    return static_cast<std::uint8_t>(v < 1 ? 1 : v);
}
void token_weights(const std::uint8_t probs[11], std::uint8_t out[12]);
void zero_run_weights(const std::uint8_t probs[14], std::uint8_t out[9]);

}  // namespace vp6_duck

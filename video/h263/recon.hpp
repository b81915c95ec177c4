#pragma once
// Reconstruction: dequantised coefficient blocks, the inverse DCT and
// motion-compensated prediction.
#include <cstddef>
#include <cstdint>

#include "video/h263/macroblock.hpp"
#include "video/h263/types.hpp"

namespace h263_decoder::decoder {

struct DctBlock {
    enum class Kind : std::uint8_t { Zero, Dc, Horizontal, Vertical, Full };
    // Row-major, index = 8 * row + column; only the cells the kind names are valid.
    float coeffs[64];
};

// One plane of a picture: whole blocks, inside a border of `border` samples
// on every side that repeats the edge samples once the picture is decoded.
struct Plane {
    std::uint8_t* origin = nullptr;  // sample (0, 0)
    std::size_t stride = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t border = 0;
    std::uint8_t* row(std::size_t y) const { return origin + y * stride; }
};

// Coefficient order of the block layer: cell (8 * row + column) of each position.
inline constexpr std::uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The kind of a dequantised block from the rows and the columns its
// coefficients are in (bit 0: the first).
inline DctBlock::Kind block_kind(const DctBlock& out, unsigned rows, unsigned cols) {
    const bool row0_only = rows == 1;
    const bool col0_only = cols == 1;
    if (row0_only && col0_only) return out.coeffs[0] != 0.0f ? DctBlock::Kind::Dc : DctBlock::Kind::Zero;
    if (row0_only) return DctBlock::Kind::Horizontal;
    if (col0_only) return DctBlock::Kind::Vertical;
    return DctBlock::Kind::Full;
}

inline float dc_value(std::uint8_t code) { return code == 255 ? 1024.0f : 8.0f * code; }

// Dequantises one parsed block into `out` and says which cells the transform
// reads.
DctBlock::Kind dequantise(const parser::Block& block, DctBlock& out, std::uint8_t quantizer);

// Parses one block (as parser::decode_block) and dequantises it (as
// dequantise) in one pass, writing each coefficient straight into `out`.
parser::Result<DctBlock::Kind> decode_dequantised_block(parser::H263Reader& reader, std::uint32_t decoder_modes,
                                                        const types::Picture& picture, types::MacroblockType mb_type,
                                                        bool coded, std::uint8_t quantizer, DctBlock& out);

// Adds the inverse DCT of one block to the 8x8 samples at (x, y) of the plane.
void idct_block(const DctBlock& block, DctBlock::Kind kind, const Plane& plane, std::size_t x, std::size_t y);
// The transform's basis, [frequency][sample]: C(k) cos((2n + 1) k pi / 16).
const float* idct_basis();

// Predicts the block of `size` (8 or 16) square at (x, y) of `dest` from
// `source` with a half-pixel vector. Reads past the source's samples repeat
// its edge samples.
void gather_block(const Plane& source, std::size_t x, std::size_t y, types::MotionVector mv, const Plane& dest,
                  int size = 8);

// Fills the border of a decoded plane with its edge samples.
void extend_border(const Plane& plane);

// The chroma vector of a macroblock's four luminance vectors.
types::MotionVector chroma_vector(const types::MotionVector (&mvs)[4]);

}  // namespace h263_decoder::decoder

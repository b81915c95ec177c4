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
    std::uint8_t row_mask = 0;  // Full: bit v set when row v has a nonzero value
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

// Dequantises one parsed block into `out` and says which cells the transform
// reads.
DctBlock::Kind dequantise(const parser::Block& block, DctBlock& out, std::uint8_t quantizer);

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

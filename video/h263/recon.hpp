#pragma once
// Reconstruction: dequantised coefficient blocks, the inverse DCT and
// motion-compensated prediction.
#include <cstdint>
#include <span>
#include <vector>

#include "video/h263/macroblock.hpp"
#include "video/h263/types.hpp"

namespace h263_decoder::decoder {

struct DctBlock {
    enum class Kind : std::uint8_t { Zero, Dc, Horizontal, Vertical, Full };
    std::uint8_t row_mask = 0;  // Full: bit v set when row v has a nonzero value
    // Row-major, index = 8 * row + column; only the cells the kind names are valid.
    float coeffs[64];
};

// A picture's blocks of one plane; every block starts as Zero. The kinds are
// kept apart from the coefficients so that the walk over a plane's blocks
// touches only the blocks that hold something.
class BlockStore {
public:
    void reset(std::size_t per_row, std::size_t rows) {
        per_row_ = per_row;
        blocks_.resize(per_row * rows);
        kinds_.assign(per_row * rows, DctBlock::Kind::Zero);
    }
    std::size_t per_row() const { return per_row_; }
    std::size_t size() const { return kinds_.size(); }
    DctBlock::Kind kind(std::size_t i) const { return kinds_[i]; }
    void set_kind(std::size_t i, DctBlock::Kind k) { kinds_[i] = k; }
    DctBlock& block(std::size_t i) { return blocks_[i]; }

private:
    std::size_t per_row_ = 0;
    std::vector<DctBlock> blocks_;
    std::vector<DctBlock::Kind> kinds_;
};

// Dequantises one parsed block into `out` and says which cells the transform
// reads.
DctBlock::Kind dequantise(const parser::Block& block, DctBlock& out, std::uint8_t quantizer);

// Adds the inverse DCT of one block to the plane at pixel position (x, y).
void idct_block(const DctBlock& block, DctBlock::Kind kind, std::span<std::uint8_t> plane, std::size_t width,
                std::size_t x, std::size_t y);

// Places one parsed block at pixel position (x, y) of its plane.
void inverse_rle(const parser::Block& block, BlockStore& store, std::size_t x, std::size_t y, std::uint8_t quantizer);

// Adds the inverse DCT of every block to the plane (row-major, `width` wide).
void idct_channel(BlockStore& store, std::span<std::uint8_t> plane, std::size_t width);
// The same without vector instructions: the form the vector paths must equal.
void idct_channel_reference(BlockStore& store, std::span<std::uint8_t> plane, std::size_t width);

// Predicts one 8x8 block at (x, y) of `dest` from `source` with a half-pixel
// vector. Reads outside the source repeat its edge samples.
void gather_block(std::span<const std::uint8_t> source, std::size_t source_width, std::size_t x, std::size_t y,
                  types::MotionVector mv, std::span<std::uint8_t> dest, std::size_t dest_width);

// The chroma vector of a macroblock's four luminance vectors.
types::MotionVector chroma_vector(const types::MotionVector (&mvs)[4]);

}  // namespace h263_decoder::decoder

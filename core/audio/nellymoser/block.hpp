#pragma once
// The Nellymoser block decoder: one 64-byte block gives 256 samples; the second
// half of each inverse transform is kept as the overlap of the next.
#include <array>
#include <cstdint>
#include <span>

namespace nellymoser_decoder {

inline constexpr std::size_t BLOCK_BYTES = 64;
inline constexpr std::size_t BLOCK_SAMPLES = 256;
inline constexpr std::size_t COEFFICIENTS = 128;
inline constexpr std::size_t FILL_LEN = 124;
inline constexpr int DETAIL_BITS = 198;

// The per-coefficient bit counts of a block's exponents (0..6 each, summing to
// at most 198), exposed for tests.
void bit_allocation(const std::array<std::int32_t, COEFFICIENTS>& exponents,
                    std::array<std::int32_t, COEFFICIENTS>& bits);

// The inverse transform of the definition, summed directly: a slow reference.
void inverse_mdct_reference(std::span<const float, COEFFICIENTS> in, std::span<float, BLOCK_SAMPLES> out);
// The same through the process-wide plan.
void inverse_mdct(std::span<const float, COEFFICIENTS> in, std::span<float, BLOCK_SAMPLES> out);

class BlockDecoder {
public:
    // Decodes one block into 256 samples, carrying the overlap.
    void decode(std::span<const std::uint8_t, BLOCK_BYTES> block, std::span<float, BLOCK_SAMPLES> out);
    void clear_overlap() { overlap_.fill(0.0f); }

private:
    std::array<float, COEFFICIENTS> overlap_{};
};

}  // namespace nellymoser_decoder

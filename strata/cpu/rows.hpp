#pragma once
// A recording bucketed into row bands and detached from its render context:
// any number of threads may rasterise disjoint band ranges of it at once.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "strata/common/simd/level.hpp"
#include "strata/cpu/coarse.hpp"
#include "strata/cpu/recording.hpp"

namespace strata_cpu {

class Rows {
public:
    std::unique_ptr<coarse::CommandBucketer> bucketer;
    std::vector<std::uint8_t> alphas;
    std::vector<EncodedPaint> paints;
    ImageRegistry images;
    std::uint16_t width = 0, height = 0;
    bool high_precision = false;
    bool load_target = false;
    strata_common::simd::Level level = strata_common::simd::Level::Fallback;

    Rows() = default;
    Rows(Rows&&) = default;
    Rows& operator=(Rows&&) = default;
    ~Rows();

    // Bands [start, end) into dst, whose first byte is pixel row 4 * start;
    // stride 4 * width. Stops before the first band that does not fit.
    void rasterize(std::size_t start, std::size_t end, std::span<std::uint8_t> dst) const;
};

}  // namespace strata_cpu

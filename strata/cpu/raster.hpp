#pragma once
// Painting a bucketed scene into a target, region by region, with either
// kernel; the fine state is kept between calls of one dispatcher.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "strata/cpu/coarse.hpp"
#include "strata/cpu/fine/fine.hpp"
#include "strata/cpu/region.hpp"

namespace strata_cpu::raster {

struct FineCache {
    std::optional<fine::Fine<std::uint8_t>> u8;
    std::optional<fine::Fine<float>> f32;
    std::vector<std::uint32_t> ids;
    std::vector<fine::Region> regions;
};

// Paints every region of the target (or only what `area` touches).
void paint(bool high_precision, fine::Level level, const coarse::CommandBucketer& bucketer,
           std::span<const std::span<const std::uint8_t>> alphas, std::span<const EncodedPaint> paints,
           const fine::ImageResolver& resolver, region::Target target, std::uint16_t width, std::uint16_t height,
           std::uint16_t x_offset, std::uint16_t y_offset, bool load_target, std::optional<RectU16> area,
           FineCache& cache);

}  // namespace strata_cpu::raster

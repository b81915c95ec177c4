#pragma once
// Regions of the target (bands of 4 pixel rows) and the fine driver's walk of
// one region: depth pass, initialisation, then the row's commands with depth
// culling, over the Fine steps of either kernel.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "strata/cpu/coarse.hpp"
#include "strata/cpu/fine/fine.hpp"

namespace strata_cpu::region {

using fine::Region;

// A raster target: premultiplied RGBA8 rows `stride` bytes apart (0: 4 * width),
// so that a target can be a window of a larger picture.
struct Target {
    std::span<std::uint8_t> pixels;
    std::uint16_t width = 0, height = 0;
    std::size_t stride = 0;
};

// The bands of the target that the drawing area covers, at most max_rows of them.
std::vector<Region> make_regions(Target target, std::uint16_t area_width, std::uint16_t area_height,
                                 std::uint16_t x_offset, std::uint16_t y_offset, std::size_t max_rows);
// The same, into a list kept by the caller (no allocation once it has grown).
void make_regions_into(std::vector<Region>& out, Target target, std::uint16_t area_width, std::uint16_t area_height,
                       std::uint16_t x_offset, std::uint16_t y_offset, std::size_t max_rows);

// Renders region `region.y` of the bucketed scene into the Fine's top buffer;
// the caller then packs columns [x, x + width).
template <class T>
void fill_region(fine::Fine<T>& fine, std::span<std::uint32_t> bucket_ids, const Region& region,
                 const coarse::CommandBucketer& bucketer, const fine::FineInputs& inputs, bool load_target,
                 std::uint16_t x, std::uint16_t width);

extern template void fill_region<float>(fine::Fine<float>&, std::span<std::uint32_t>, const Region&,
                                        const coarse::CommandBucketer&, const fine::FineInputs&, bool, std::uint16_t,
                                        std::uint16_t);
extern template void fill_region<std::uint8_t>(fine::Fine<std::uint8_t>&, std::span<std::uint32_t>, const Region&,
                                               const coarse::CommandBucketer&, const fine::FineInputs&, bool,
                                               std::uint16_t, std::uint16_t);

}  // namespace strata_cpu::region

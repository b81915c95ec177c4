#pragma once
// The two pixel generators: seeded random noise and Perlin turbulence or
// fractal noise. Both overwrite every pixel.
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "core/bitmap/bitmap_data.hpp"

namespace pennon_bitmap {

// Channel option bits.
inline constexpr std::uint8_t kChannelRed = 1, kChannelGreen = 2, kChannelBlue = 4, kChannelAlpha = 8;

void noise(const BitmapData& bd, std::int32_t seed, std::uint8_t low, std::uint8_t high, std::uint8_t channels,
           bool gray_scale);

using NoiseOffset = std::pair<double, double>;

// The noise tables of one seed.
class Turbulence {
public:
    explicit Turbulence(std::int64_t seed);

    struct Tile {
        double x = 0, y = 0, width = 0, height = 0;
    };
    // One channel's noise sum at a point; missing offsets read as (0, 0).
    double turbulence(int channel, double x, double y, double fx, double fy, std::uint32_t octaves, bool fractal,
                      bool stitch, const Tile& tile, std::span<const NoiseOffset> offsets) const;

private:
    struct Stitch {
        std::int64_t width, height, wrap_x, wrap_y;
    };
    double lattice_noise(int channel, double vx, double vy, const Stitch* stitch) const;

    std::array<std::int32_t, 514> lattice_{};
    std::array<std::array<std::array<double, 2>, 514>, 4> gradient_{};
};

void perlin_noise(const BitmapData& bd, double base_x, double base_y, std::uint32_t octaves, std::int64_t seed,
                  bool stitch, bool fractal, std::uint8_t channels, bool gray_scale,
                  std::span<const NoiseOffset> offsets);

}  // namespace pennon_bitmap

/*
 * Fills a bitmap with pixels computed from a seed, either random bytes or a sum of smooth lattice
 * noise. noise steps one random state through the pixels in storage order, so each value depends
 * on the draws before it. perlin_noise builds a Turbulence once, then asks it for the channels of
 * each pixel; turbulence adds up octaves of lattice_noise, which reads the seeded tables. Both
 * writers first cancel a pending GPU sync and restore the pixels, store premultiplied colour, and
 * mark the whole bitmap CPU-dirty.
 */
#include "core/bitmap/noise.hpp"

#include <algorithm>
#include <cmath>

namespace pennon_bitmap {
namespace {

constexpr std::int64_t kModulus = 2147483647;

// To 32-bit with saturation; NaN gives 0.
std::int64_t trunc_sat(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int64_t>(v);
}

// Two's-complement arithmetic for the stitch values, which double every
// octave and pass the 64-bit range after some 60 of the 1,024 that can run;
// only their low bits reach the lattice.
// The whole part of a lattice coordinate, kept in 64 bits: a coordinate past
// the 32-bit range (some 31 octaves in) would otherwise leave a "fraction"
// of billions and flood the sum. Past 2^53 every double is whole, so those
// octaves add nothing.
std::int64_t lattice_whole(double v) {
    if (!(std::fabs(v) < 9223372036854775808.0)) return 0;
    return static_cast<std::int64_t>(v);
}
// The fraction beside it; an infinite coordinate has none.
double lattice_fraction(double v) { return std::isinf(v) ? 0.0 : v - std::trunc(v); }

std::int64_t stitch_wrap(std::uint64_t v) { return static_cast<std::int64_t>(v); }
std::int64_t stitch_sub(std::int64_t a, std::int64_t b) {
    return stitch_wrap(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t stitch_twice(std::int64_t a) { return stitch_wrap(static_cast<std::uint64_t>(a) * 2); }

// Gives 16807 * s mod kModulus without forming the full product: 127773 and 2836 are the quotient
// and remainder of kModulus by 16807. For s = 127773 the difference is -2836, and adding the
// modulus gives 2147480811.
std::int64_t schrage(std::int64_t s) {
    s = 16807 * (s % 127773) - 2836 * (s / 127773);
    return s <= 0 ? s + kModulus : s;
}

std::uint8_t to_byte(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

void noise(const BitmapData& bd, std::int32_t seed, std::uint8_t low, std::uint8_t high, std::uint8_t channels,
           bool gray_scale) {
    BitmapRawData& b = bd.raw();
    b.cancel_gpu_sync();
    if (!b.restore_pixels()) return;
    // Seed 0 becomes 1 and -5 becomes 6: a state of 0 would stay 0 for good.
    std::uint64_t s = seed > 0 ? static_cast<std::uint64_t>(seed) : 1 - std::int64_t{seed};
    // The difference wraps at a byte, so a low above high runs through 255: low 200 and high 50
    // give a range of 107, that is 200 to 255 and 0 to 50.
    const std::uint32_t range = static_cast<std::uint8_t>(high - low) + 1u;
    auto draw = [&] {
        s = s * 16807 % kModulus;
        return static_cast<std::uint32_t>((low + s % range) % 256);
    };
    const bool transparent = b.transparency();
    for (Color& p : b.raw_pixels_mut()) {
        std::uint32_t r = 0, g = 0, bl = 0;
        if (gray_scale) {
            r = g = bl = draw();
        } else {
            // Channels left out draw nothing, so the mask also changes which numbers the others
            // get. The order red, green, blue, alpha is part of the picture for a given seed.
            if (channels & kChannelRed) r = draw();
            if (channels & kChannelGreen) g = draw();
            if (channels & kChannelBlue) bl = draw();
        }
        const std::uint32_t a = (channels & kChannelAlpha) && transparent ? draw() : 255;
        p = Color{premultiply_channel(r, a), premultiply_channel(g, a), premultiply_channel(bl, a),
                  static_cast<std::uint8_t>(a)};
    }
    b.set_cpu_dirty(PixelRegion::for_whole_size(b.width(), b.height()));
}

Turbulence::Turbulence(std::int64_t seed) {
    if (seed <= 0) {
        // Negated as unsigned, since the lowest 64-bit value has no positive counterpart. With the
        // cap below, the seed ends in 1 to 2147483646, which keeps schrage away from 0.
        const std::uint64_t neg = 0 - static_cast<std::uint64_t>(seed);
        seed = static_cast<std::int64_t>(neg % 2147483646u) + 1;
    }
    seed = std::min<std::int64_t>(seed, 2147483646);
    for (auto& g : gradient_)
        for (std::size_t i = 0; i < 256; ++i) {
            lattice_[i] = static_cast<std::int32_t>(i);
            for (double& c : g[i]) {
                seed = schrage(seed);
                c = static_cast<double>(seed % 512 - 256) / 256.0;
            }
            const double len = std::sqrt(g[i][0] * g[i][0] + g[i][1] * g[i][1]);
            // A gradient without direction contributes nothing (not NaN).
            if (len == 0) {
                g[i] = {0.0, 0.0};
            } else {
                g[i][0] /= len;
                g[i][1] /= len;
            }
        }
    for (std::size_t i = 255; i >= 1; --i) {
        seed = schrage(seed);
        std::swap(lattice_[i], lattice_[static_cast<std::size_t>(seed % 256)]);
    }
    // The copy past 256 lets lattice_noise add two values up to 255 without a wrap. Rounds 256 and
    // 257 read what rounds 0 and 1 wrote, so the loop has to ascend.
    for (std::size_t i = 0; i < 258; ++i) {
        lattice_[256 + i] = lattice_[i];
        for (auto& g : gradient_) g[256 + i] = g[i];
    }
}

double Turbulence::lattice_noise(int channel, double vx, double vy, const Stitch* st) const {
    std::int64_t bx0 = lattice_whole(vx), by0 = lattice_whole(vy);
    std::int64_t bx1 = stitch_sub(bx0, -1), by1 = stitch_sub(by0, -1);
    const double rx0 = lattice_fraction(vx), ry0 = lattice_fraction(vy);
    const double rx1 = rx0 - 1.0, ry1 = ry0 - 1.0;
    if (st != nullptr) {
        // A cell past the tile's far edge takes the values of the near one. With a width of 3 and
        // a wrap of 4099, column 4099 becomes 4096.
        if (bx0 >= st->wrap_x) bx0 = stitch_sub(bx0, st->width);
        if (bx1 >= st->wrap_x) bx1 = stitch_sub(bx1, st->width);
        if (by0 >= st->wrap_y) by0 = stitch_sub(by0, st->height);
        if (by1 >= st->wrap_y) by1 = stitch_sub(by1, st->height);
    }
    bx0 &= 0xFF;
    bx1 &= 0xFF;
    by0 &= 0xFF;
    by1 &= 0xFF;
    const std::int64_t i = lattice_[bx0], j = lattice_[bx1];
    const std::int64_t b00 = lattice_[i + by0], b10 = lattice_[j + by0];
    const std::int64_t b01 = lattice_[i + by1], b11 = lattice_[j + by1];
    const auto& g = gradient_[channel];
    // These curves are flat at 0 and 1, so neighbouring cells join without a crease.
    const double sx = rx0 * rx0 * (3.0 - 2.0 * rx0), sy = ry0 * ry0 * (3.0 - 2.0 * ry0);
    double u = rx0 * g[b00][0] + ry0 * g[b00][1];
    double v = rx1 * g[b10][0] + ry0 * g[b10][1];
    const double a = u + sx * (v - u);
    u = rx0 * g[b01][0] + ry1 * g[b01][1];
    v = rx1 * g[b11][0] + ry1 * g[b11][1];
    const double b = u + sx * (v - u);
    return a + sy * (b - a);
}

double Turbulence::turbulence(int channel, double x, double y, double fx, double fy, std::uint32_t octaves,
                              bool fractal, bool stitch, const Tile& tile, std::span<const NoiseOffset> offsets) const {
    Stitch st{};
    if (stitch) {
        auto fit = [](double f, double size) {
            if (f == 0) return f;
            // The neighbours that give the tile a whole number of cells; the nearer by ratio wins.
            // Size 100 and frequency 0.025 make 2.5 cells: 0.02 is off by 1.25, 0.03 by 1.2, so
            // 0.03 is taken.
            const double lo = std::floor(size * f) / size, hi = std::ceil(size * f) / size;
            return f / lo < hi / f ? lo : hi;
        };
        fx = fit(fx, tile.width);
        fy = fit(fy, tile.height);
        st.width = trunc_sat(tile.width * fx + 0.5);
        st.height = trunc_sat(tile.height * fy + 0.5);
        st.wrap_x = trunc_sat(tile.x * fx) + 4096 + st.width;
        st.wrap_y = trunc_sat(tile.y * fy) + 4096 + st.height;
    }
    double sum = 0, ratio = 1;
    // Each octave doubles the frequency and halves the weight. An infinite ratio ends the sum,
    // since a zero coordinate times infinity would be NaN.
    for (std::uint32_t i = 0; i < octaves && !std::isinf(ratio); ++i) {
        const NoiseOffset off = i < offsets.size() ? offsets[i] : NoiseOffset{0.0, 0.0};
        // The 4096 keeps moderately negative points positive, where truncation is a floor. As a
        // multiple of 256 it vanishes in the lattice mask: -2.25 becomes 4093.75, with column 253
        // and fraction 0.75.
        const double vx = (off.first + x) * fx * ratio + 4096.0;
        const double vy = (off.second + y) * fy * ratio + 4096.0;
        const double n = lattice_noise(channel, vx, vy, stitch ? &st : nullptr);
        sum += (fractal ? n : std::fabs(n)) / ratio;
        ratio *= 2;
        if (stitch) {
            st.width = stitch_twice(st.width);
            st.height = stitch_twice(st.height);
            // Only the part beyond 4096 may double: a wrap of 4099 becomes 4102.
            st.wrap_x = stitch_sub(stitch_twice(st.wrap_x), 4096);
            st.wrap_y = stitch_sub(stitch_twice(st.wrap_y), 4096);
        }
    }
    return sum;
}

void perlin_noise(const BitmapData& bd, double base_x, double base_y, std::uint32_t octaves, std::int64_t seed,
                  bool stitch, bool fractal, std::uint8_t channels, bool gray_scale,
                  std::span<const NoiseOffset> offsets) {
    BitmapRawData& b = bd.raw();
    b.cancel_gpu_sync();
    if (!b.restore_pixels()) return;
    const Turbulence turb(seed);
    const double fx = base_x != 0 ? 1.0 / base_x : 0.0, fy = base_y != 0 ? 1.0 / base_y : 0.0;
    const Turbulence::Tile tile{0, 0, static_cast<double>(b.width()), static_cast<double>(b.height())};
    const bool transparent = b.transparency();
    // Fractal sums run around 0 and are shifted, so 0 gives 127; turbulence sums start at 0. The
    // -1 of an unselected channel gives 0 both ways.
    auto colour_byte = [&](double n) { return to_byte(fractal ? (n * 255 + 255 + 0.5) * 0.5 : n * 255 + 0.5); };
    auto alpha_byte = [&](double a) { return to_byte(fractal ? (a + 255 + 0.5) * 0.5 : a + 0.5); };
    for (std::uint32_t y = 0; y < b.height(); ++y)
        for (std::uint32_t x = 0; x < b.width(); ++x) {
            auto t = [&](int k) { return turb.turbulence(k, x, y, fx, fy, octaves, fractal, stitch, tile, offsets); };
            double c[3] = {-1, -1, -1};
            int next = 0;
            if (gray_scale) {
                c[0] = c[1] = c[2] = t(0);
                next = 1;
            } else {
                // Selected channels take noise channels in turn: with green and alpha alone, green
                // gets 0 and alpha 1.
                for (int i = 0; i < 3; ++i)
                    if (channels & (1 << i)) c[i] = t(next++);
            }
            const double a = (channels & kChannelAlpha) ? t(next) * 255 : 255.0;
            const std::uint8_t alpha = transparent ? alpha_byte(a) : std::uint8_t{255};
            // Stored premultiplied like every other writer.
            b.pixel_mut(x, y) =
                Color{premultiply_channel(colour_byte(c[0]), alpha), premultiply_channel(colour_byte(c[1]), alpha),
                      premultiply_channel(colour_byte(c[2]), alpha), alpha};
        }
    b.set_cpu_dirty(PixelRegion::for_whole_size(b.width(), b.height()));
}

}  // namespace pennon_bitmap

/*
 * Combines a clipped source rectangle with a target, pixel by pixel, on the CPU. threshold,
 * palette_map, merge and copy_channel hand a per-pixel function to for_each_pixel, which does the
 * clipping, the syncing and the marking of the target; pixel_dissolve does these steps itself,
 * since it visits pixels in scattered order. Stored pixels are premultiplied, so the channel
 * operations make them straight, change them and premultiply again, while threshold compares the
 * stored numbers.
 */
#include "core/bitmap/copy_ops.hpp"

#include <algorithm>
#include <bit>

namespace pennon_bitmap {
namespace {

// Packs the bytes as stored, without making them straight: a straight 0x80FF0000 is stored with
// red (255 * 128 + 127) / 255 = 128 and packs to 0x80800000.
std::uint32_t stored_argb(Color c) {
    return std::uint32_t{c.a} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

Color premultiplied_with(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return Color{premultiply_channel(r, a), premultiply_channel(g, a), premultiply_channel(b, a),
                 static_cast<std::uint8_t>(a)};
}

// Clips, brings both bitmaps up to date and calls f(dst pixel, src pixel
// value) row by row; marks the destination. False when nothing was visited.
template <class F>
bool for_each_pixel(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                    std::int32_t dx, std::int32_t dy, F&& f) {
    BitmapRawData& t = target.raw();
    BitmapRawData& s = source.raw();
    PixelRegion sr, dr;
    if (!clip_copy(s.width(), s.height(), t.width(), t.height(), src, dx, dy, sr, dr)) return false;
    if (!(source == target)) s.read_area(sr, renderer);
    t.sync(renderer);
    if (t.pixels().empty() || s.pixels().empty()) return false;
    // The loop takes its size from dr and only offsets into sr, so it relies on clip_copy giving
    // both rectangles the same size.
    for (std::uint32_t y = 0; y < dr.height(); ++y)
        for (std::uint32_t x = 0; x < dr.width(); ++x)
            f(t.pixel_mut(dr.x_min + x, dr.y_min + y), s.pixel(sr.x_min + x, sr.y_min + y));
    t.set_cpu_dirty(dr);
    return true;
}

}  // namespace

std::optional<ThresholdOperation> threshold_operation_from(std::u16string_view text) {
    if (text == u"==") return ThresholdOperation::Equal;
    if (text == u"!=") return ThresholdOperation::NotEqual;
    if (text == u"<") return ThresholdOperation::Less;
    if (text == u"<=") return ThresholdOperation::LessOrEqual;
    if (text == u">") return ThresholdOperation::Greater;
    if (text == u">=") return ThresholdOperation::GreaterOrEqual;
    return std::nullopt;
}

// Copies scattered pixels, or writes fill_argb when source and target are the same bitmap. The
// seed is a counter running through a power of two no smaller than the area, and a bit-mixing step
// turns it into a pixel index. Passing the returned seed to a next call of the same area carries
// on where this one stopped. A rectangle that is empty or clipped away returns 0.
std::int32_t pixel_dissolve(RenderBackend& renderer, const BitmapData& target, const BitmapData& source,
                            const IntRect& src, std::int32_t dest_x, std::int32_t dest_y, std::int32_t seed_in,
                            std::int32_t pixels, std::uint32_t fill_argb) {
    if (src.width < 1 || src.height < 1) return 0;
    BitmapRawData& t = target.raw();
    BitmapRawData& s = source.raw();
    PixelRegion sr, dr;
    if (!clip_copy(s.width(), s.height(), t.width(), t.height(), src, dest_x, dest_y, sr, dr)) return 0;
    const bool same = source == target;
    if (!same) s.read_area(sr, renderer);
    t.sync(renderer);
    if (t.pixels().empty() || s.pixels().empty()) return 0;
    const std::uint64_t w = dr.width();
    const std::uint64_t cells = w * dr.height();
    const std::uint64_t count = pixels < 0 ? 0 : std::min<std::uint64_t>(cells, static_cast<std::uint64_t>(pixels));
    const Color fill = premultiply(fill_argb, t.transparency());
    auto write = [&](std::uint64_t index) {
        const auto x = static_cast<std::uint32_t>(index % w), y = static_cast<std::uint32_t>(index / w);
        t.pixel_mut(dr.x_min + x, dr.y_min + y) = same ? fill : s.pixel(sr.x_min + x, sr.y_min + y);
    };
    // The mixing loop skips index 0, so the first pixel is written here, even when count is 0.
    write(0);
    // Finds the bits needed for the last index, then rounds up to an even number so that the index
    // splits into two equal halves: 100 cells need 7 bits, giving e = 8, modulus 256, half 4 and
    // mask 15.
    const int d = std::bit_width(std::max<std::uint64_t>(cells, 2) - 1) - 1;
    int e = d + 1;
    if (e % 2 != 0) ++e;
    const std::int64_t modulus = std::int64_t{1} << e;
    std::int64_t seed = std::int64_t{seed_in} % modulus;
    const int half = e / 2;
    const std::int64_t mask = (std::int64_t{1} << half) - 1;
    if (count > 0) {
        if (cells == 1) {
            write(0);
        } else {
            for (std::uint64_t i = 0; i < count; ++i) {
                std::uint64_t index = 0;
                // A full turn of the counter meets each index once, so with two or more cells a
                // usable one turns up before the limit.
                for (std::int64_t tries = 0; tries < modulus + 2; ++tries) {
                    // The mask wraps the counter and also brings a negative seed into range: with
                    // modulus 256, -5 becomes -4 & 255 = 252.
                    seed = (seed + 1) & (modulus - 1);
                    const std::int64_t lo = seed & mask, hi = seed >> half;
                    // lo is kept and hi is XORed with a value made from lo alone, so different
                    // seeds give different indexes. With 100 cells in rows of 10, seed 6 has lo 6
                    // and hi 0: (37 & 15) ^ 0 = 5, so the index is 5 * 16 + 6 = 86, column 6 of
                    // row 8.
                    index = static_cast<std::uint64_t>(((((lo * lo + 1) & mask) ^ hi) << half) | lo);
                    if (index != 0 && index < cells) break;
                }
                if (index != 0 && index < cells) write(index);
            }
        }
    }
    t.set_cpu_dirty(dr);
    return static_cast<std::int32_t>(seed);
}

std::uint32_t threshold(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                        std::int32_t dest_x, std::int32_t dest_y, ThresholdOperation op, std::uint32_t value,
                        std::uint32_t argb, std::uint32_t mask, bool copy_source) {
    const Color colour = premultiply(argb, true);
    // Both sides are masked before an unsigned comparison: with mask 0xFF000000 and value
    // 0x80FFFFFF, t is 0x80000000 and only alpha decides.
    const std::uint32_t t = value & mask;
    std::uint32_t passed = 0;
    for_each_pixel(renderer, target, source, src, dest_x, dest_y, [&](Color& dst, Color s) {
        const std::uint32_t v = stored_argb(s) & mask;
        bool pass = false;
        switch (op) {
            case ThresholdOperation::Equal: pass = v == t; break;
            case ThresholdOperation::NotEqual: pass = v != t; break;
            case ThresholdOperation::Less: pass = v < t; break;
            case ThresholdOperation::LessOrEqual: pass = v <= t; break;
            case ThresholdOperation::Greater: pass = v > t; break;
            case ThresholdOperation::GreaterOrEqual: pass = v >= t; break;
        }
        if (pass) {
            dst = colour;
            ++passed;
        } else if (copy_source) {
            dst = s;
        }
    });
    return passed;
}

void palette_map(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                 std::int32_t dest_x, std::int32_t dest_y, const PaletteTable& red, const PaletteTable& green,
                 const PaletteTable& blue, const PaletteTable& alpha) {
    const bool transparent = target->transparency();
    for_each_pixel(renderer, target, source, src, dest_x, dest_y, [&](Color& dst, Color s) {
        const Color u = unpremultiply(s);
        // The entries are added as whole numbers, so one channel can carry into the next:
        // 0x00FF0000 + 0x00010000 leaves 1 in alpha and 0 in red.
        const std::uint32_t v = red[u.r] + green[u.g] + blue[u.b] + alpha[u.a];
        dst = premultiplied_with((v >> 16) & 255, (v >> 8) & 255, v & 255, transparent ? v >> 24 : 255);
    });
}

void merge(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
           std::int32_t dest_x, std::int32_t dest_y, std::int32_t red_mult, std::int32_t green_mult,
           std::int32_t blue_mult, std::int32_t alpha_mult) {
    auto m = [](std::int32_t v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 256)); };
    const std::uint32_t mr = m(red_mult), mg = m(green_mult), mb = m(blue_mult), ma = m(alpha_mult);
    const bool transparent = target->transparency();
    for_each_pixel(renderer, target, source, src, dest_x, dest_y, [&](Color& dst, Color s) {
        const Color a = unpremultiply(s), b = unpremultiply(dst);
        auto mix = [](std::uint32_t mult, std::uint32_t x, std::uint32_t y) {
            // At 256 the source value is taken whole and at 0 the target's stays; 128 with 200 and
            // 100 gives (25600 + 12800) >> 8 = 150. The clamp above keeps 256 - mult from
            // wrapping.
            return (mult * x + (256 - mult) * y) >> 8;
        };
        dst = premultiplied_with(mix(mr, a.r, b.r), mix(mg, a.g, b.g), mix(mb, a.b, b.b),
                                 transparent ? mix(ma, a.a, b.a) : 255);
    });
}

void copy_channel(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                  std::int32_t dest_x, std::int32_t dest_y, std::uint32_t source_channel, std::uint32_t dest_channel) {
    const bool transparent = target->transparency();
    for_each_pixel(renderer, target, source, src, dest_x, dest_y, [&](Color& dst, Color s) {
        const Color u = unpremultiply(s);
        // Stays 0 for a source_channel other than 1, 2, 4 or 8, which clears the chosen target
        // channel.
        std::uint8_t value = 0;
        switch (source_channel) {
            case 1: value = u.r; break;
            case 2: value = u.g; break;
            case 4: value = u.b; break;
            case 8: value = u.a; break;
            default: break;
        }
        // Working on the straight target keeps its colour when alpha changes: a straight red of
        // 200 given alpha 128 is stored as 100.
        Color d = unpremultiply(dst);
        switch (dest_channel) {
            case 1: d.r = value; break;
            case 2: d.g = value; break;
            case 4: d.b = value; break;
            case 8: d.a = value; break;
            default: break;
        }
        dst = premultiplied_with(d.r, d.g, d.b, transparent ? d.a : 255);
    });
}

}  // namespace pennon_bitmap

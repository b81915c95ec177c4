/*
 * Compares, edits and searches bitmap pixels on their CPU copy. Since a texture may hold newer
 * pixels, the operations first call sync, or read_area when a small region is enough, and then
 * read the list. Memory for that copy can be refused, which leaves the list empty; that case ends
 * as "nothing found" or "nothing changed". Flood fill and scroll write in place and finish with
 * set_cpu_dirty so the texture is updated later, while compare leaves both inputs' pixels alone
 * and builds a new bitmap.
 */
#include "core/bitmap/analysis_ops.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pennon_bitmap {
namespace {

// Packs a colour as it is stored, without undoing the premultiplication: a 0x80, r 0x11, g 0x22, b
// 0x33 gives 0x80112233.
std::uint32_t stored_argb(Color c) {
    return std::uint32_t{c.a} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

}  // namespace

// Two handles to the same data are equal without looking at pixels. Otherwise colours are compared
// after unpremultiply, so different stored values that unpremultiply to one colour count as equal.
CompareResult compare(RenderBackend& renderer, const BitmapData& self, const BitmapData& other) {
    if (self == other) return {};
    BitmapRawData& a = self.raw();
    BitmapRawData& b = other.raw();
    const std::uint64_t n = std::uint64_t{a.width()} * a.height();
    auto pixels =
        n <= SIZE_MAX / 4 ? pennon_memory::admission::try_with_capacity(static_cast<std::size_t>(n)) : std::nullopt;
    // The result list is obtained before either bitmap is synced, so a refusal costs no read-back.
    if (!pixels) {
        pennon_memory::admission::note_refused("the result of BitmapData.compare", a.width(), a.height());
        return {CompareResult::Kind::Refused, std::nullopt};
    }
    // Transparent black is the result for equal pixels, so the loop can skip them.
    pixels->resize(static_cast<std::size_t>(n), Color{0, 0, 0, 0});
    a.sync(renderer);
    b.sync(renderer);
    // Either list may be shorter than the result, for instance empty after a refused restore;
    // indices past the shortest are not compared and stay transparent black.
    const std::size_t common = std::min({a.pixels().size(), b.pixels().size(), pixels->size()});
    bool differed = false;
    for (std::size_t i = 0; i < common; ++i) {
        const Color p = unpremultiply(a.pixels()[i]), q = unpremultiply(b.pixels()[i]);
        if (p == q) continue;
        differed = true;
        if (p.r == q.r && p.g == q.g && p.b == q.b) {
            // Differences wrap modulo 256: alpha 0x10 against 0x20 gives 0xF0. Repeating it in the
            // four channels is white at that alpha in premultiplied form.
            const auto d = static_cast<std::uint8_t>(p.a - q.a);
            (*pixels)[i] = Color{d, d, d, d};
        } else {
            (*pixels)[i] = Color{static_cast<std::uint8_t>(p.r - q.r), static_cast<std::uint8_t>(p.g - q.g),
                                 static_cast<std::uint8_t>(p.b - q.b), 255};
        }
    }
    if (!differed) return {};
    return {CompareResult::Kind::Different,
            BitmapData::new_with_pixels(a.width(), a.height(), true, std::move(*pixels))};
}

bool flood_fill(RenderBackend& renderer, const BitmapData& bd, std::uint32_t x, std::uint32_t y, std::uint32_t argb) {
    BitmapRawData& b = bd.raw();
    if (x >= b.width() || y >= b.height()) return false;
    b.sync(renderer);
    if (b.pixels().empty()) return false;
    const Color old = b.pixel(x, y);
    const Color fresh = premultiply(argb, b.transparency());
    // Filled pixels must stop matching the old colour; with equal colours the loop below would
    // seed the same runs without end.
    if (fresh == old) return false;
    const std::uint32_t w = b.width(), h = b.height();
    PixelRegion dirty{x, y, x + 1, y + 1};
    // Span fill: each run is written whole, and only one seed per run of the
    // rows above and below is kept, so the stack stays near the perimeter.
    struct Seed {
        std::uint32_t x, y;
    };
    std::vector<Seed> stack{{x, y}};
    // Seeds the first matching pixel of each run between lo and hi, both included. With matches at
    // columns 2, 3 and 5 of the range 1 to 6, it pushes 2 and 5.
    auto push_runs = [&](std::uint32_t row, std::uint32_t lo, std::uint32_t hi) {
        bool in_run = false;
        for (std::uint32_t i = lo; i <= hi; ++i) {
            const bool match = b.pixel(i, row) == old;
            if (match && !in_run) stack.push_back({i, row});
            in_run = match;
        }
    };
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        // A run can be seeded from the row above and from the row below, so it may have been
        // filled since this seed was pushed.
        if (!(b.pixel(s.x, s.y) == old)) continue;
        std::uint32_t lo = s.x, hi = s.x;
        while (lo > 0 && b.pixel(lo - 1, s.y) == old) --lo;
        while (hi + 1 < w && b.pixel(hi + 1, s.y) == old) ++hi;
        std::fill_n(&b.pixel_mut(lo, s.y), hi - lo + 1, fresh);
        // Regions exclude their upper edges, hence the + 1 on hi and on the row.
        dirty.union_with({lo, s.y, hi + 1, s.y + 1});
        if (s.y > 0) push_runs(s.y - 1, lo, hi);
        if (s.y + 1 < h) push_runs(s.y + 1, lo, hi);
    }
    b.set_cpu_dirty(dirty);
    return true;
}

// Moves the pixels in place; those that nothing is moved onto keep their old values. A shift of a
// full width or height, or more, leaves the bitmap untouched.
void scroll(RenderBackend& renderer, const BitmapData& bd, std::int32_t dx, std::int32_t dy) {
    BitmapRawData& b = bd.raw();
    const std::int64_t w = b.width(), h = b.height();
    // Widened before negation, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::int64_t adx = dx < 0 ? -std::int64_t{dx} : dx, ady = dy < 0 ? -std::int64_t{dy} : dy;
    if ((dx == 0 && dy == 0) || adx >= w || ady >= h) return;
    b.sync(renderer);
    if (b.pixels().empty()) return;
    const std::int64_t run = w - adx;
    // With width 10, dx 3 copies columns 0-6 to 3-9, and dx -3 copies 3-9 to 0-6.
    const std::int64_t src_x = dx < 0 ? adx : 0, dst_x = dx < 0 ? 0 : dx;
    const std::int64_t rows = h - ady;
    for (std::int64_t i = 0; i < rows; ++i) {
        // Rows from the bottom when moving down, so each is read before it is overwritten.
        const std::int64_t sy = dy > 0 ? rows - 1 - i : i + ady;
        const std::int64_t ty = sy + dy;
        // With dy 0 source and target share a row and may overlap, which memmove allows and memcpy
        // does not.
        std::memmove(&b.pixel_mut(static_cast<std::uint32_t>(dst_x), static_cast<std::uint32_t>(ty)),
                     b.at(static_cast<std::uint32_t>(src_x), static_cast<std::uint32_t>(sy)),
                     static_cast<std::size_t>(run) * sizeof(Color));
    }
    b.set_cpu_dirty(PixelRegion::for_whole_size(b.width(), b.height()));
}

// Finds the smallest rectangle around the pixels that match, or around those that don't when
// find_color is false. The mask works on stored, premultiplied values.
IntRect color_bounds_rect(RenderBackend& renderer, const BitmapData& bd, bool find_color, std::uint32_t mask,
                          std::uint32_t argb) {
    BitmapRawData& b = bd.raw();
    b.sync(renderer);
    if (b.pixels().empty()) return {};
    const std::uint32_t c = stored_argb(premultiply(argb, b.transparency()));
    // An opaque bitmap compares alpha whatever the caller's mask says.
    const std::uint32_t m = b.transparency() ? mask : mask | 0xFF000000u;
    std::uint32_t min_x = b.width(), min_y = b.height(), max_x = 0, max_y = 0;
    for (std::uint32_t y = 0; y < b.height(); ++y)
        for (std::uint32_t x = 0; x < b.width(); ++x)
            if (((stored_argb(b.pixel(x, y)) & m) == c) == find_color) {
                min_x = std::min(min_x, x);
                min_y = std::min(min_y, y);
                max_x = std::max(max_x, x);
                max_y = std::max(max_y, y);
            }
    if (max_x == 0 && max_y == 0) return {};
    // The maxima are inclusive, so columns 2 to 5 give a width of 4.
    return {static_cast<std::int32_t>(min_x), static_cast<std::int32_t>(min_y),
            static_cast<std::int32_t>(max_x - min_x + 1), static_cast<std::int32_t>(max_y - min_y + 1)};
}

bool hit_test_point(RenderBackend& renderer, const BitmapData& bd, std::uint8_t alpha_threshold, std::int32_t x,
                    std::int32_t y) {
    BitmapRawData& b = bd.raw();
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= b.width() || static_cast<std::uint32_t>(y) >= b.height())
        return false;
    const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
    // Asking for one pixel avoids a read-back when the pending GPU draw lies elsewhere.
    b.read_area({ux, uy, ux + 1, uy + 1}, renderer);
    if (b.pixels().empty()) return false;
    // A threshold of 0 is raised to 1, so a fully transparent pixel is never hit.
    return b.pixel(ux, uy).a >= std::max<std::uint8_t>(alpha_threshold, 1);
}

// Here the threshold is used as given: 0 accepts a fully transparent pixel too.
bool hit_test_rectangle(RenderBackend& renderer, const BitmapData& bd, std::uint8_t alpha_threshold,
                        const IntRect& rect) {
    BitmapRawData& b = bd.raw();
    const PixelRegion r = rect_to_region(rect, b.width(), b.height());
    if (r.width() == 0 || r.height() == 0) return false;
    b.read_area(r, renderer);
    if (b.pixels().empty()) return false;
    for (std::uint32_t y = r.y_min; y < r.y_max; ++y)
        for (std::uint32_t x = r.x_min; x < r.x_max; ++x)
            if (b.pixel(x, y).a >= alpha_threshold) return true;
    return false;
}

bool hit_test_bitmapdata(RenderBackend& renderer, const BitmapData& self, std::int32_t x1, std::int32_t y1,
                         std::uint8_t threshold1, const BitmapData& other, std::int32_t x2, std::int32_t y2,
                         std::uint8_t threshold2) {
    BitmapRawData& a = self.raw();
    BitmapRawData& b = other.raw();
    struct Axis {
        std::int64_t len, a0, b0;
    };
    // Overlap along one axis, where d is b's origin minus a's. For sizes 10 and 4, d = 8 gives
    // length 2 from a's 8 and b's 0; d = -3 gives length 1 from a's 0 and b's 3; d = 12 gives -2,
    // no overlap.
    auto axis = [](std::int64_t d, std::int64_t a_size, std::int64_t b_size) {
        if (d < 0) return Axis{std::min(d + b_size, a_size), 0, -d};
        return Axis{std::min(a_size - d, b_size), d, 0};
    };
    const Axis ax = axis(std::int64_t{x2} - x1, a.width(), b.width());
    const Axis ay = axis(std::int64_t{y2} - y1, a.height(), b.height());
    // Has to come before region, whose unsigned casts need positive lengths.
    if (ax.len <= 0 || ay.len <= 0) return false;
    auto region = [](const Axis& h, const Axis& v, bool first) {
        const auto x = static_cast<std::uint32_t>(first ? h.a0 : h.b0),
                   y = static_cast<std::uint32_t>(first ? v.a0 : v.b0);
        return PixelRegion{x, y, x + static_cast<std::uint32_t>(h.len), y + static_cast<std::uint32_t>(v.len)};
    };
    a.read_area(region(ax, ay, true), renderer);
    b.read_area(region(ax, ay, false), renderer);
    if (a.pixels().empty() || b.pixels().empty()) return false;
    for (std::int64_t y = 0; y < ay.len; ++y)
        for (std::int64_t x = 0; x < ax.len; ++x)
            if (a.pixel(static_cast<std::uint32_t>(ax.a0 + x), static_cast<std::uint32_t>(ay.a0 + y)).a >= threshold1 &&
                b.pixel(static_cast<std::uint32_t>(ax.b0 + x), static_cast<std::uint32_t>(ay.b0 + y)).a >= threshold2)
                return true;
    return false;
}

}  // namespace pennon_bitmap

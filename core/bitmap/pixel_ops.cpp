/*
 * Reads and writes pixels on the CPU: fills, copies, colour transforms, blends and single-pixel
 * access. Rectangles that may be negative or oversized first become a PixelRegion through
 * rect_to_region or clip_copy. A write brings the target's pixels up to date with sync, gives up
 * if they are empty, changes them, and records the region with set_cpu_dirty; a fill of the whole
 * bitmap skips the sync. A source that isn't the target is read through read_area, limited to the
 * region needed. Stored colour is premultiplied, so plain ARGB values are converted on the way in
 * and out.
 */
#include "core/bitmap/pixel_ops.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/bitmap/blend.hpp"
#include "core/bitmap/transform_row.hpp"
#include "swf/value_types.hpp"

namespace pennon_bitmap {
namespace {

PixelRegion one_pixel(std::uint32_t x, std::uint32_t y) { return {x, y, x + 1, y + 1}; }

// Copy clipping on one axis: offsets [lo, hi) of a run of n from s into d.
bool clip_axis(std::int64_t s, std::int64_t d, std::int64_t n, std::int64_t src_size, std::int64_t dst_size,
               std::uint32_t& src_lo, std::uint32_t& dst_lo, std::uint32_t& len) {
    // Take s = -3, d = 5, n = 10, a source of 20 and a target of 12: lo is 3 and hi is min(10, 23,
    // 7) = 7, so 4 pixels go from 0 to 8. A zero or negative n leaves hi at or below lo and copies
    // nothing. The 64-bit values let the lowest 32-bit start be negated.
    const std::int64_t lo = std::max({std::int64_t{0}, -s, -d});
    const std::int64_t hi = std::min({n, src_size - s, dst_size - d});
    if (hi <= lo) return false;
    src_lo = static_cast<std::uint32_t>(s + lo);
    dst_lo = static_cast<std::uint32_t>(d + lo);
    len = static_cast<std::uint32_t>(hi - lo);
    return true;
}

// Writes one pixel a few times, then doubles the written part with block copies
// (wide stores without type punning).
void fill_span(Color* p, std::size_t n, Color c) {
    // For n = 100 the written part grows 16, 32, 64, 100. A step never exceeds what is already
    // written, so memcpy's source and destination don't overlap; the 4096 cap makes long fills
    // reuse the same leading pixels.
    const std::size_t head = std::min<std::size_t>(n, 16);
    for (std::size_t i = 0; i < head; ++i) p[i] = c;
    for (std::size_t done = head; done < n;) {
        const std::size_t step = std::min(done, n - done);
        std::memcpy(p + done, p, std::min<std::size_t>(step, 4096) * sizeof(Color));
        done += std::min<std::size_t>(step, 4096);
    }
}

}  // namespace

PixelRegion rect_to_region(const IntRect& rect, std::uint32_t width, std::uint32_t height) {
    auto axis = [](std::int32_t p, std::int32_t n, std::uint32_t size, std::uint32_t& lo, std::uint32_t& hi) {
        // A negative size runs back from the start: x 10 with width -4 covers 6 to 10. The sum is
        // taken in 64 bits and held to the 32-bit range, then cut to the bitmap, so a rectangle
        // wholly outside gives an empty region.
        const std::int64_t e = std::clamp<std::int64_t>(std::int64_t{p} + n, INT32_MIN, INT32_MAX);
        lo = static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::min<std::int64_t>(p, e), 0, size));
        hi = static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::max<std::int64_t>(p, e), 0, size));
    };
    PixelRegion r;
    axis(rect.x, rect.width, width, r.x_min, r.x_max);
    axis(rect.y, rect.height, height, r.y_min, r.y_max);
    return r;
}

// Cuts the rectangle at the edges of both bitmaps at once, moving both starts together, so sr and
// dr come out the same size. On false they may be half written and mustn't be used.
bool clip_copy(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t dst_w, std::uint32_t dst_h, const IntRect& src,
               std::int32_t dest_x, std::int32_t dest_y, PixelRegion& sr, PixelRegion& dr) {
    std::uint32_t w = 0, h = 0;
    if (!clip_axis(src.x, dest_x, src.width, src_w, dst_w, sr.x_min, dr.x_min, w)) return false;
    if (!clip_axis(src.y, dest_y, src.height, src_h, dst_h, sr.y_min, dr.y_min, h)) return false;
    sr.x_max = sr.x_min + w;
    sr.y_max = sr.y_min + h;
    dr.x_max = dr.x_min + w;
    dr.y_max = dr.y_min + h;
    return true;
}

void fill_rect(RenderBackend& renderer, const BitmapData& target, const IntRect& rect, std::uint32_t argb) {
    BitmapRawData& t = target.raw();
    const PixelRegion r = rect_to_region(rect, t.width(), t.height());
    if (r.width() == 0 || r.height() == 0) return;
    const bool whole = r.width() == t.width() && r.height() == t.height();
    // Each old pixel is overwritten, so a pending GPU picture needn't be read back; a partial fill
    // must sync to keep what lies around it.
    if (whole) {
        t.cancel_gpu_sync();
        if (!t.restore_pixels()) return;
    } else {
        t.sync(renderer);
        if (t.pixels().empty()) return;
    }
    const Color c = premultiply(argb, t.transparency());
    auto px = t.raw_pixels_mut();
    if (whole) {
        fill_span(px.data(), px.size(), c);
    } else {
        for (std::uint32_t y = r.y_min; y < r.y_max; ++y) {
            fill_span(&t.pixel_mut(r.x_min, y), r.width(), c);
        }
    }
    t.set_cpu_dirty(r);
}

// Expects regions already clipped and of equal size, as clip_copy gives; the extent is taken from
// dst alone.
void copy_on_cpu(RenderBackend& renderer, const BitmapData& source, const BitmapData& target, const PixelRegion& src,
                 const PixelRegion& dst, bool blend) {
    BitmapRawData& s = source.raw();
    BitmapRawData& t = target.raw();
    // Without alpha in the source, blending equals copying, so the cheaper paths serve.
    blend = blend && s.transparency();
    const bool same = source == target;
    if (same && !blend && src.x_min == dst.x_min && src.y_min == dst.y_min) return;
    const std::uint32_t w = dst.width(), h = dst.height();
    if (w == 0 || h == 0) return;
    t.sync(renderer);
    if (!same) s.read_area(src, renderer);
    if (t.pixels().empty() || s.pixels().empty()) return;
    const bool opaque = !t.transparency();
    if (same) {
        // Within one bitmap, rows go in the order that reads each before it is overwritten. Moving
        // rows 2 to 11 down to 5 starts at the bottom, because row 5 is a source as well as a
        // destination.
        const bool forward = dst.y_min < src.y_min || (dst.y_min == src.y_min && dst.x_min < src.x_min);
        for (std::uint32_t i = 0; i < h; ++i) {
            const std::uint32_t row = forward ? i : h - 1 - i;
            Color* d = &t.pixel_mut(dst.x_min, dst.y_min + row);
            const Color* sp = t.at(src.x_min, src.y_min + row);
            if (!blend) {
                std::memmove(d, sp, std::size_t{w} * sizeof(Color));
            } else if (dst.y_min != src.y_min || forward) {
                // Another row, or this row read ahead of where it is written.
                blend_row(d, sp, w, opaque);
            } else {
                // Moving right in the same row: going from the last pixel back, each is read
                // before the write reaches it.
                for (std::uint32_t x = w; x-- > 0;) blend_row_reference(d + x, sp + x, 1, opaque);
            }
        }
    } else if (blend) {
        for (std::uint32_t y = 0; y < h; ++y)
            blend_row(&t.pixel_mut(dst.x_min, dst.y_min + y), s.at(src.x_min, src.y_min + y), w, opaque);
    } else if (t.transparency() || !s.transparency()) {
        if (w == t.width() && w == s.width() && h == t.height() && h == s.height()) {
            std::memcpy(t.raw_pixels_mut().data(), s.pixels().data(), std::size_t{w} * h * sizeof(Color));
        } else {
            for (std::uint32_t y = 0; y < h; ++y)
                std::memcpy(&t.pixel_mut(dst.x_min, dst.y_min + y), s.at(src.x_min, src.y_min + y),
                            std::size_t{w} * sizeof(Color));
        }
    } else {
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                // A transparent source copied without blending into an opaque target: the
                // multiplication by alpha is undone, then alpha is set to full. copy_pixels turns
                // blending on for this pair; the fallback in apply_filter doesn't.
                Color c = unpremultiply(s.pixel(src.x_min + x, src.y_min + y));
                c.a = 255;
                t.pixel_mut(dst.x_min + x, dst.y_min + y) = c;
            }
    }
    t.set_cpu_dirty(dst);
}

void copy_pixels(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                 std::int32_t dest_x, std::int32_t dest_y, bool merge_alpha) {
    BitmapRawData& s = source.raw();
    BitmapRawData& t = target.raw();
    // An opaque target can't store the source's alpha, so it's blended in even without
    // merge_alpha.
    const bool blend = merge_alpha || (s.transparency() && !t.transparency());
    PixelRegion sr, dr;
    if (!clip_copy(s.width(), s.height(), t.width(), t.height(), src, dest_x, dest_y, sr, dr)) return;
    copy_on_cpu(renderer, source, target, sr, dr, blend);
}

void color_transform(RenderBackend& renderer, const BitmapData& target, std::uint32_t x_min, std::uint32_t y_min,
                     std::uint32_t x_max, std::uint32_t y_max, const ChannelTransform& ct) {
    // Multipliers of 256 and offsets of 0 leave the colours alone, so neither a sync nor a dirty
    // mark is spent. An alpha multiplier above 256 takes this exit too.
    if (ct.r_mult == 256 && ct.g_mult == 256 && ct.b_mult == 256 && ct.a_mult >= 256 && ct.r_add == 0 &&
        ct.g_add == 0 && ct.b_add == 0 && ct.a_add == 0)
        return;
    BitmapRawData& t = target.raw();
    const PixelRegion r{std::min(x_min, t.width()), std::min(y_min, t.height()), std::min(x_max, t.width()),
                        std::min(y_max, t.height())};
    if (r.width() == 0 || r.height() == 0) return;
    t.sync(renderer);
    if (t.pixels().empty()) return;
    for (std::uint32_t y = r.y_min; y < r.y_max; ++y)
        transform_row(&t.pixel_mut(r.x_min, y), r.width(), ct, t.transparency());
    t.set_cpu_dirty(r);
}

void blend_and_transform(RenderBackend& renderer, const BitmapData& source, const BitmapData& target,
                         const PixelRegion& src, const PixelRegion& dst, const ChannelTransform& ct) {
    BitmapRawData& s = source.raw();
    BitmapRawData& t = target.raw();
    const std::uint32_t w = dst.width(), h = dst.height();
    if (w == 0 || h == 0) return;
    t.sync(renderer);
    if (!(source == target)) s.read_area(src, renderer);
    if (t.pixels().empty() || s.pixels().empty()) return;
    // Drawn into itself, the bitmap is read from a copy taken before the first write.
    Pixels copy;
    if (source == target) {
        auto buf = pennon_memory::admission::try_with_capacity(std::size_t{w} * h);
        // Refused memory returns before any write, and the target's picture stays as it was.
        if (!buf) return;
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) buf->push_back(s.pixel(src.x_min + x, src.y_min + y));
        copy = std::move(*buf);
    }
    // Each row: the source transformed in a scratch row (its alpha the new
    // alpha; alpha-0 pixels give nothing), then blended over the target.
    auto row = pennon_memory::admission::try_with_capacity(w);
    if (!row) return;
    row->resize(w);
    const bool opaque = !t.transparency();
    for (std::uint32_t y = 0; y < h; ++y) {
        const Color* from = copy.empty() ? s.at(src.x_min, src.y_min + y) : &copy[std::size_t{y} * w];
        Color* scratch = row->data();
        for (std::uint32_t x = 0; x < w; ++x) scratch[x] = from[x].a == 0 ? Color{0, 0, 0, 0} : from[x];
        transform_row(scratch, w, ct, true);
        blend_row(&t.pixel_mut(dst.x_min, dst.y_min + y), scratch, w, opaque);
    }
    t.set_cpu_dirty(dst);
}

// Outside the bitmap, or without pixels, the answer is 0. The mask drops alpha; get_pixel32 keeps
// it.
std::uint32_t get_pixel(RenderBackend& renderer, const BitmapData& bd, std::uint32_t x, std::uint32_t y) {
    BitmapRawData& b = bd.raw();
    if (x >= b.width() || y >= b.height()) return 0;
    b.read_area(one_pixel(x, y), renderer);
    if (b.pixels().empty()) return 0;
    return to_argb(unpremultiply(b.pixel(x, y))) & 0xFFFFFF;
}

std::uint32_t get_pixel32(RenderBackend& renderer, const BitmapData& bd, std::uint32_t x, std::uint32_t y) {
    BitmapRawData& b = bd.raw();
    if (x >= b.width() || y >= b.height()) return 0;
    b.read_area(one_pixel(x, y), renderer);
    if (b.pixels().empty()) return 0;
    Color c = b.pixel(x, y);
    if (b.transparency()) c = unpremultiply(c);
    else c.a = 255;
    return to_argb(c);
}

void set_pixel(RenderBackend& renderer, const BitmapData& bd, std::uint32_t x, std::uint32_t y, std::uint32_t color) {
    BitmapRawData& b = bd.raw();
    if (x >= b.width() || y >= b.height()) return;
    b.sync(renderer);
    if (b.pixels().empty()) return;
    Color& p = b.pixel_mut(x, y);
    const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, bl = (color >> 16) & 0xFF;
    // A transparent bitmap keeps the pixel's alpha, so the new colour is scaled by it; an opaque
    // one stores the colour unscaled.
    if (b.transparency())
        p = Color{premultiply_channel(r, p.a), premultiply_channel(g, p.a), premultiply_channel(bl, p.a), p.a};
    else p = Color{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(bl), 255};
    b.set_cpu_dirty(one_pixel(x, y));
}

void set_pixel32(RenderBackend& renderer, const BitmapData& bd, std::uint32_t x, std::uint32_t y, std::uint32_t argb) {
    BitmapRawData& b = bd.raw();
    if (x >= b.width() || y >= b.height()) return;
    b.sync(renderer);
    if (b.pixels().empty()) return;
    b.pixel_mut(x, y) = premultiply(argb, b.transparency());
    b.set_cpu_dirty(one_pixel(x, y));
}

}  // namespace pennon_bitmap

namespace pennon_bitmap {

void copy_pixels_with_alpha_source(RenderBackend& renderer, const BitmapData& target, const BitmapData& source,
                                   const IntRect& src, std::int32_t dest_x, std::int32_t dest_y,
                                   const BitmapData& alpha_bitmap, std::int32_t alpha_x, std::int32_t alpha_y,
                                   bool merge_alpha) {
    // The source's own alpha at the same place is what copy_pixels uses anyway, so this goes to
    // the shorter path.
    if (alpha_bitmap == source && alpha_x == src.x && alpha_y == src.y)
        return copy_pixels(renderer, target, source, src, dest_x, dest_y, merge_alpha);
    BitmapRawData& t = target.raw();
    BitmapRawData& s = source.raw();
    BitmapRawData& al = alpha_bitmap.raw();
    const PixelRegion dr = rect_to_region({dest_x, dest_y, src.width, src.height}, t.width(), t.height());
    // rect_to_region would turn a negative size round, so it's refused here by its sign.
    if (dr.width() == 0 || dr.height() == 0 || src.width <= 0 || src.height <= 0) return;
    if (!(source == target)) s.read_area(rect_to_region(src, s.width(), s.height()), renderer);
    if (!(alpha_bitmap == target))
        al.read_area(rect_to_region({alpha_x, alpha_y, src.width, src.height}, al.width(), al.height()), renderer);
    t.sync(renderer);
    if (t.pixels().empty() || s.pixels().empty() || al.pixels().empty()) return;
    const bool merge = merge_alpha || !t.transparency();
    auto inside = [](std::int64_t x, std::int64_t y, const BitmapRawData& b) {
        return x >= 0 && y >= 0 && x < b.width() && y < b.height();
    };
    // Only offsets inside the target and the source (and a transparent alpha
    // bitmap) are visited: the rectangle itself may be 2^31 wide.
    auto span = [](std::int64_t n, std::initializer_list<std::pair<std::int64_t, std::int64_t>> starts) {
        // For each start and size, offset k is inside while 0 <= start + k < size. A target start
        // of -5 in a width of 100 and a source start of 20 in 50, with n = 60, leave offsets 5 up
        // to but not including 30.
        std::int64_t lo = 0, hi = n;
        for (auto [start, size] : starts) {
            lo = std::max(lo, -start);
            hi = std::min(hi, size - start);
        }
        return std::pair{lo, hi};
    };
    const bool alpha_clips = al.transparency();
    // An opaque alpha bitmap puts in 0 and the full width, which limit nothing, so pixels outside
    // it are still copied.
    const auto [c_lo, c_hi] = span(
        src.width,
        {{dest_x, t.width()}, {src.x, s.width()}, {alpha_clips ? alpha_x : 0, alpha_clips ? al.width() : src.width}});
    const auto [r_lo, r_hi] = span(src.height, {{dest_y, t.height()},
                                                {src.y, s.height()},
                                                {alpha_clips ? alpha_y : 0, alpha_clips ? al.height() : src.height}});
    for (std::int64_t r = r_lo; r < r_hi; ++r)
        for (std::int64_t c = c_lo; c < c_hi; ++c) {
            const std::int64_t sx = std::int64_t{src.x} + c, sy = std::int64_t{src.y} + r;
            const std::int64_t ax = std::int64_t{alpha_x} + c, ay = std::int64_t{alpha_y} + r;
            const std::int64_t dx = std::int64_t{dest_x} + c, dy = std::int64_t{dest_y} + r;
            if (!inside(dx, dy, t) || !inside(sx, sy, s)) continue;
            if (al.transparency() && !inside(ax, ay, al)) continue;
            const Color sp = s.pixel(static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy));
            const std::uint32_t f = sp.a;
            std::uint32_t i = 0;
            if (al.transparency()) {
                i = al.pixel(static_cast<std::uint32_t>(ax), static_cast<std::uint32_t>(ay)).a;
                // The two alphas multiply, with a shift by 8 for the division: 128 and 128 give
                // 64. 255 is handled apart, since 255 * 255 >> 8 would be 254 and not full.
                if (s.transparency()) i = i == 255 ? f : (i * f) >> 8;
            } else {
                i = s.transparency() ? f : 255;
            }
            auto straight = [&](std::uint8_t ch) -> std::uint32_t {
                if (f == 0) return 0;
                const double v = std::round(ch / (f / 255.0));
                return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0));
            };
            // The stored colour carries the source's alpha f, so that is taken out and the
            // combined alpha i put in.
            const std::uint32_t pr = premultiply_channel(straight(sp.r), i),
                                pg = premultiply_channel(straight(sp.g), i),
                                pb = premultiply_channel(straight(sp.b), i);
            Color& d = t.pixel_mut(static_cast<std::uint32_t>(dx), static_cast<std::uint32_t>(dy));
            if (!merge) {
                d = Color{static_cast<std::uint8_t>(pr), static_cast<std::uint8_t>(pg), static_cast<std::uint8_t>(pb),
                          static_cast<std::uint8_t>(i)};
            } else {
                // With 256 rather than 255, i = 0 leaves the target exactly as it was, and i = 255
                // leaves a factor of 1, which the shift drops.
                const std::uint32_t inv = 256 - i;
                d = Color{static_cast<std::uint8_t>(pr + ((d.r * inv) >> 8)),
                          static_cast<std::uint8_t>(pg + ((d.g * inv) >> 8)),
                          static_cast<std::uint8_t>(pb + ((d.b * inv) >> 8)),
                          static_cast<std::uint8_t>(i + ((d.a * inv) >> 8))};
            }
        }
    t.set_cpu_dirty(dr);
}

// False comes before any write, so the target is untouched and the draw can still be done another
// way. Modes other than 0 and 2, scaling and rotation end there; 11 and 12 draw nothing and count
// as done.
bool draw_bitmap_on_cpu(RenderBackend& renderer, const BitmapData& target, const BitmapData& source,
                        const BitmapDraw& draw) {
    BitmapRawData& t = target.raw();
    BitmapRawData& s = source.raw();
    if (draw.blend_mode == 11 || draw.blend_mode == 12) return true;
    if ((draw.blend_mode != 0 && draw.blend_mode != 2) || draw.a != 1 || draw.b != 0 || draw.c != 0 || draw.d != 1)
        return false;
    auto floor_px = [](double twips) {
        // NaN counts as 0 and huge values stop at the 32-bit ends, as the conversion would
        // otherwise be undefined.
        const double v = std::floor(twips / swf::Twips::kTwipsPerPixel);
        return static_cast<std::int32_t>(std::clamp(std::isnan(v) ? 0.0 : v, -2147483648.0, 2147483647.0));
    };
    auto ceil_px = [](double twips) {
        const double v = std::ceil(twips / swf::Twips::kTwipsPerPixel);
        return static_cast<std::int32_t>(std::clamp(std::isnan(v) ? 0.0 : v, -2147483648.0, 2147483647.0));
    };
    const std::int32_t ox = floor_px(draw.tx), oy = floor_px(draw.ty);
    std::int32_t x0 = 0, y0 = 0, w = static_cast<std::int32_t>(std::min<std::uint32_t>(t.width(), INT32_MAX)),
                 h = static_cast<std::int32_t>(std::min<std::uint32_t>(t.height(), INT32_MAX));
    if (draw.clip) {
        const auto& c = *draw.clip;
        x0 = floor_px(c[0]);
        y0 = floor_px(c[1]);
        w = ceil_px(c[2] - c[0]);
        h = ceil_px(c[3] - c[1]);
    }
    // Target position less the drawing offset gives the source position: x0 = 8 with ox = 5 reads
    // from column 3. It is clamped, as the difference can pass 32 bits.
    const IntRect src{static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{x0} - ox, INT32_MIN, INT32_MAX)),
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{y0} - oy, INT32_MIN, INT32_MAX)),
                      w, h};
    PixelRegion sr, dr;
    if (!clip_copy(s.width(), s.height(), t.width(), t.height(), src, x0, y0, sr, dr)) return true;
    // The whole target is asked about, not just dr, because both paths below sync all of it.
    if (!s.can_read(sr) || !t.can_read(PixelRegion::for_whole_size(t.width(), t.height()))) return false;
    if (draw.color.is_identity()) copy_on_cpu(renderer, source, target, sr, dr, true);
    else blend_and_transform(renderer, source, target, sr, dr, draw.color);
    return true;
}

}  // namespace pennon_bitmap

/*
 * Blurs by repeated box filters, across the rows and then down the columns, for float planes and
 * for bitmaps in place. Each pass leaves whole numbers, so running sums stay exact and the split
 * into bands or strips does not change a result. Wide boxes take another road: axis_reduction
 * picks a factor, the picture is shrunk by it, blurred small and grown back. blur_planes_at and
 * blur_plane_to serve one plane, blur_then_at a bitmap's four channels and perhaps the colour
 * matrix that follows. Large buffers come from a shared scratch pool.
 */
#include "render/software/filters/blur.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>

#include "render/software/backend/scratch.hpp"
#include "render/software/filters/blur_simd.hpp"
#include "render/software/filters/scan.hpp"

namespace pennon_render_software::filters {

using blur_simd::box_params;
using blur_simd::BoxParams;

namespace {

// Turns 16.16 fixed point into pixels, so 163840 gives 2.5, and caps the box at 255.
float box_width(std::int32_t v) { return std::min(static_cast<float>(v) * (1.0f / 65536.0f), 255.0f); }

// How far one pass spreads to each side: a box 5 wide reaches 2 and one 4 wide reaches ceil(1.5) =
// 2. A width of 1 or less reaches 0, in line with the callers, which skip such a pass.
std::uint32_t reach(float w) { return w > 1.0f ? sat_u32(std::ceil((w - 1.0f) * 0.5f)) : 0; }

std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// Planes taken from the scratch pool and given back when the holder ends.
struct HeldPlanes {
    // The pool's planes may hold old values, so whoever takes one clears it or writes all of it
    // before reading. Copying is off because the copy would also give planes to the pool.
    std::vector<std::vector<float>> planes;
    HeldPlanes(std::size_t count, std::size_t n) {
        planes.reserve(count);
        for (std::size_t i = 0; i < count; ++i) planes.push_back(scratch::planes(n));
    }
    HeldPlanes(const HeldPlanes&) = delete;
    HeldPlanes& operator=(const HeldPlanes&) = delete;
    ~HeldPlanes() {
        for (auto& p : planes) scratch::give_plane(std::move(p));
    }
};

// Horizontal pass over one band of whole rows, in place.
void row_step(Level level, int lanes, std::span<float> band, std::size_t row_length, float w) {
    // The kernel takes what it can in whole groups and answers how many floats it finished; the
    // loop after it does the remaining rows one by one, or all of them at Level::None.
    std::vector<float> scratch;
    std::size_t done = 0;
    if (level != Level::None) done = blur_simd::rows(level, lanes, band, row_length, scratch, box_params(w));
    for (std::size_t off = done; off + row_length <= band.size(); off += row_length) {
        box_row_lanes(lanes, band.subspan(off, row_length), scratch, w);
    }
}

// Vertical band height: at least 4 * radius + 4 and 16 rows with extra threads.
std::size_t vertical_rows(std::size_t height, std::size_t threads, const BoxParams& box) {
    if (threads < 2) return std::max<std::size_t>(height, 1);
    const std::size_t by_radius = static_cast<std::size_t>(4 * box.radius + 4);
    // Several bands per thread even out the load, but each band has to start its sums afresh over
    // the box, so a short band under a large radius would spend much of its time on that. For 1000
    // rows, 4 threads and radius 10 the three bounds are 63, 44 and 16, giving 63.
    return std::max({ceil_div(height, 4 * threads), by_radius, std::size_t{16}});
}

// The vertical pass in column strips of at most 256 floats, in place. Strips
// share no column, so each is blurred down whole by one thread into a buffer of
// its own and copied back there: no thread waits for a serial copy between
// strips. The sums are of whole numbers, so where a band starts changes nothing.
// Where a last vertical pass writes its rows as pixels (four floats a pixel):
// the region's first byte and the bitmap's row stride in bytes.
struct BytesOut {
    std::uint8_t* first = nullptr;
    std::size_t stride = 0;
};

void vertical_strips(Level level, std::vector<float>& plane, std::size_t row_len, std::size_t height, float ry,
                     std::size_t extra, const BytesOut* bytes = nullptr) {
    const BoxParams box = box_params(ry);
    // Narrower strips when there are too few for the threads, never below 32.
    std::size_t strip = std::min<std::size_t>(row_len, 256);
    // Rounded up to a multiple of 8. With 800 floats a row and 3 extra threads, 800 / 16 = 50
    // becomes 56, which gives 15 strips for 4 threads. Rows of pixels are cut only between pixels,
    // since 256 and every multiple of 8 hold whole groups of four floats.
    if (extra > 0) strip = std::min(strip, std::max<std::size_t>(32, (ceil_div(row_len, 4 * (extra + 1)) + 7) / 8 * 8));
    if (strip == 0 || height == 0) return;
    run_tasks(ceil_div(row_len, strip), extra, [&](std::size_t k) {
        const std::size_t c = k * strip, s = std::min(strip, row_len - c);
        if (bytes != nullptr) {
            // Blocks of rows blurred down into a buffer that stays in cache and
            // written out as pixels from there: the plane is only read.
            constexpr std::size_t kBlock = 64;
            std::vector<float> block(kBlock * s);
            std::span<const float> from(plane.data() + c, plane.size() - c);
            for (std::size_t y = 0; y < height; y += kBlock) {
                const std::size_t n = std::min(kBlock, height - y);
                blur_simd::columns(level, from, row_len, std::span<float>(block).first(n * s), s, height, y, box);
                for (std::size_t r = 0; r < n; ++r)
                    blur_simd::quads_out(level, block.data() + r * s, s, bytes->first + (y + r) * bytes->stride + c);
            }
            return;
        }
        scratch::Held<float> dest(scratch::planes(height * s));
        // box_columns_fused takes one width for both source and result, so the strip is first
        // copied out into packed rows; the kernels below read it in place with row_len as the
        // step.
        if (level == Level::None) {
            scratch::Held<float> src(scratch::planes(height * s));
            for (std::size_t y = 0; y < height; ++y) {
                std::copy_n(plane.data() + y * row_len + c, s, src->data() + y * s);
            }
            box_columns_fused(*src, *dest, s, height, ry, 0);
        } else {
            std::span<const float> from(plane.data() + c, plane.size() - c);
            blur_simd::columns(level, from, row_len, *dest, s, height, 0, box);
        }
        // Copied back only when the strip is finished, because each result needs the unblurred
        // rows above and below it.
        for (std::size_t y = 0; y < height; ++y) std::copy_n(dest->data() + y * s, s, plane.data() + y * row_len + c);
    });
}

}  // namespace

// Keeps one running sum per lane instead of adding the whole box for every pixel. The row is
// copied behind radius + 1 clear pixels, with as many after it, so a box that hangs over an end
// reads zeros and the row itself can be overwritten. A negative radius leaves the row as it is.
void box_row_lanes(int lanes, std::span<float> row, std::vector<float>& scratch, float w) {
    const BoxParams p = box_params(w);
    if (p.radius < 0 || lanes <= 0) return;
    const std::size_t L = static_cast<std::size_t>(lanes);
    const std::size_t elems = row.size() / L;
    const std::size_t pad = static_cast<std::size_t>(p.radius + 1);
    scratch.assign((elems + 2 * pad) * L, 0.0f);
    std::copy_n(row.data(), elems * L, scratch.data() + pad * L);
    const std::size_t taps = static_cast<std::size_t>(2 * p.radius + 1);
    // In the padded copy the full taps of pixel i are i + 1 to i + taps, and the two part-weighted
    // edges are i and i + right. At radius 1, pixel 0 sums entries 1 to 3, which are pixels -1 to
    // 1, with entries 0 and 4 as edges.
    const std::size_t right = taps + 1;
    for (std::size_t ch = 0; ch < L; ++ch) {
        const float* x = scratch.data() + ch;
        float sum = 0.0f;
        for (std::size_t k = 1; k <= taps; ++k) sum = sum + x[k * L];
        for (std::size_t i = 0; i < elems; ++i) {
            const float rt = x[(i + right) * L];
            // The small addition keeps a result that should be whole, but that rounding left just
            // below, from being truncated to the number beneath.
            row[i * L + ch] = trunc_u32(((x[i * L] + rt) * p.edge_weight + sum) * p.scale + 0.001f);
            // Slides the box one pixel: the right edge becomes a full tap and the leftmost full
            // tap becomes the left edge.
            sum = sum + (rt - x[(i + 1) * L]);
        }
    }
}

// The rows written start at row `first`, so a band can hold a middle part of the result; src stays
// the whole picture, with rows packed at `width`.
void box_columns_fused(std::span<const float> src, std::span<float> out, std::size_t width, std::size_t rows, float w,
                       std::size_t first) {
    blur_simd::columns(Level::None, src, width, out, width, rows, first, box_params(w));
}

// Picks the power of two to shrink an axis by and the box width to use at the small size. For r =
// 40 and 3 passes the limit is 6: 40 / 8 = 5 stops the doubling at f = 4, and the width comes to
// about 9.998. It is a little under 40 / 4 because the block averages and the linear growing blur
// the picture too, and that spread is taken off.
AxisReduction axis_reduction(float r, std::uint8_t passes) {
    if (!(r > 8.0f) || passes == 0) return {1, r};
    const float threshold = passes == 1 ? 8.0f : 6.0f;
    std::uint32_t f = 1;
    while (r / (2.0f * static_cast<float>(f)) >= threshold) f *= 2;
    // A single pass is reduced only from factor 4 on: r = 20 reaches f = 2, since 20 / 2 is at
    // least 8 and 20 / 4 is not, and stays at full size.
    if (f == 1 || (passes == 1 && f < 4)) return {1, r};
    const float p = static_cast<float>(passes);
    const float a = static_cast<float>(f * f);
    const float b = (r * r + -1.0f) * p;
    const float c = (a * -3.0f + b) + 1.0f;
    const float d = c / (p * a) + 1.0f;
    return {f, std::sqrt(std::max(d, 1.0f))};
}

std::vector<GrowEntry> grow_table(std::size_t n, std::uint32_t factor) {
    std::vector<GrowEntry> t(n);
    const float f = static_cast<float>(factor);
    for (std::size_t k = 0; k < n; ++k) {
        // Maps the centre of pixel k onto the small line. At factor 4, k = 0 lands at -0.375,
        // between the clear entry in front and the first sample: index 0, frac 0.625. The index
        // counts in the padded line, hence fl + 1 below, and so is never negative.
        const float s = (static_cast<float>(k) + 0.5f) / f - 0.5f;
        const float fl = std::floor(s);
        t[k].index = sat_u32(fl + 1.0f);
        t[k].frac = s - fl;
    }
    return t;
}

// Tells whether the table repeats every `factor` entries, which grow_across relies on, since it is
// handed the factor and the fractions but no indices. Fractions are compared bit for bit: rounding
// in a long table can break the pattern, and callers then gather the sample pairs themselves and
// use lerp.
bool grow_periodic(std::span<const GrowEntry> table, std::uint32_t factor) {
    for (std::size_t k = 0; k < table.size(); ++k) {
        const std::size_t want = (2 * k + factor + 1) / (2 * static_cast<std::size_t>(factor));
        if (table[k].index != want) return false;
        if (std::bit_cast<std::uint32_t>(table[k].frac) != std::bit_cast<std::uint32_t>(table[k % factor].frac)) {
            return false;
        }
    }
    return true;
}

// `threads` counts the calling thread, so 0 is taken as 1. A direction whose width is 1 or less is
// skipped. The planes take turns within each pass and all share t as their second buffer.
void blur_planes_full_at(Level level, std::span<std::vector<float>> planes, std::uint32_t width, std::uint32_t height,
                         std::uint8_t passes, float rx, float ry, std::size_t threads) {
    if (width == 0 || height == 0 || passes == 0) return;
    threads = std::max<std::size_t>(threads, 1);
    const std::size_t extra = threads - 1;
    const std::size_t w = width, h = height;
    // Written whole by every pass before it is read.
    scratch::Held<float> held(scratch::planes(w * h));
    std::vector<float>& t = *held;
    const std::size_t hb = threads >= 2 ? std::max(ceil_div(h, 4 * threads), std::size_t{16}) : h;
    for (std::uint8_t pass = 0; pass < passes; ++pass) {
        for (auto& plane : planes) {
            if (rx > 1.0f) {
                if (level != Level::None) {
                    each_on_bands(std::span<float>(plane), hb * w, extra,
                                  [&](std::size_t, std::span<float> band) { row_step(level, 1, band, w, rx); });
                } else {
                    each_on_bands(std::span<float>(t), hb * w, extra, [&](std::size_t i, std::span<float> band) {
                        std::vector<float> scratch;
                        for (std::size_t off = 0; off + w <= band.size(); off += w) {
                            std::copy_n(plane.data() + i * hb * w + off, w, band.data() + off);
                            box_row_lanes(1, band.subspan(off, w), scratch, rx);
                        }
                    });
                    std::swap(plane, t);
                }
            }
            if (ry > 1.0f) {
                const BoxParams box = box_params(ry);
                const std::size_t vb = vertical_rows(h, threads, box);
                // A band reads rows that belong to its neighbours, so results go to t while the
                // plane stays unchanged until all bands are done. The swap then makes t the plane
                // and the old plane the next buffer, which means a caller's vector can end up with
                // different storage.
                each_on_bands(std::span<float>(t), vb * w, extra, [&](std::size_t i, std::span<float> band) {
                    if (level == Level::None) {
                        box_columns_fused(plane, band, w, h, ry, i * vb);
                    } else {
                        blur_simd::columns(level, plane, w, band, w, h, i * vb, box);
                    }
                });
                std::swap(plane, t);
            }
        }
    }
}

// Shrinks the plane by block averages, blurs it small, then grows it back across into `mid` and
// down into the plane. An axis with factor 1 goes through the same steps with blocks of one.
void blur_reduced_at(Level level, std::vector<float>& plane, std::uint32_t width, std::uint32_t height,
                     std::uint8_t passes, float rx, float ry, std::size_t extra) {
    const AxisReduction ax = axis_reduction(rx, passes), ay = axis_reduction(ry, passes);
    const std::size_t fx = ax.factor, fy = ay.factor, w = width, h = height;
    const std::size_t rw = ceil_div(w, fx), rh = ceil_div(h, fy);
    const float area = 1.0f / static_cast<float>(fx * fy);
    HeldPlanes held(1, rw * rh);
    std::vector<std::vector<float>>& reduced = held.planes;
    std::fill(reduced[0].begin(), reduced[0].end(), 0.0f);  // sums gather into it

    const std::size_t sb = band_rows(rh, extra);
    each_on_bands(std::span<float>(reduced[0]), sb * rw, extra, [&](std::size_t bi, std::span<float> band) {
        for (std::size_t f = 0; f < band.size() / rw; ++f) {
            const std::size_t yy = bi * sb + f;
            float* out = band.data() + f * rw;
            for (std::size_t y = yy * fy; y < std::min(yy * fy + fy, h); ++y) {
                for (std::size_t xx = 0; xx < rw; ++xx) {
                    float s = -0.0f;
                    for (std::size_t x = xx * fx; x < std::min(xx * fx + fx, w); ++x) s += plane[y * w + x];
                    out[xx] += s;
                }
            }
            // Divides by the full block even where the edge cuts it, so what lies outside counts
            // as clear, and rounds to whole numbers: four values summing to 510 give 127.5 + 0.5 =
            // 128.
            for (std::size_t xx = 0; xx < rw; ++xx) out[xx] = trunc_u32(out[xx] * area + 0.5f);
        }
    });

    blur_planes_full_at(level, reduced, static_cast<std::uint32_t>(rw), static_cast<std::uint32_t>(rh), passes,
                        ax.width, ay.width, extra + 1);
    const std::vector<float>& r = reduced[0];

    const auto cols = grow_table(w, static_cast<std::uint32_t>(fx));
    std::vector<float> fracs(w);
    for (std::size_t k = 0; k < w; ++k) fracs[k] = cols[k].frac;
    const bool periodic = grow_periodic(cols, static_cast<std::uint32_t>(fx));
    const auto rows = grow_table(h, static_cast<std::uint32_t>(fy));

    // Rows 1 .. rh are written whole; the two padding rows stay clear.
    scratch::Held<float> held_mid(scratch::planes(w * (rh + 2)));
    std::vector<float>& mid = *held_mid;
    std::fill_n(mid.begin(), w, 0.0f);
    std::fill_n(mid.begin() + static_cast<std::ptrdiff_t>(w * (rh + 1)), w, 0.0f);
    each_on_bands(std::span<float>(mid).subspan(w, rh * w), sb * w, extra, [&](std::size_t bi, std::span<float> band) {
        // Entries 0 and rw + 1 stay clear; they are the neighbours that the grow table names at
        // the two ends of the row.
        std::vector<float> line(rw + 2, 0.0f), lo, hi;
        for (std::size_t f = 0; f < band.size() / w; ++f) {
            const std::size_t yy = bi * sb + f;
            std::copy_n(r.data() + yy * rw, rw, line.data() + 1);
            float* out = band.data() + f * w;
            if (level == Level::None) {
                for (std::size_t k = 0; k < w; ++k) {
                    const std::size_t i = cols[k].index;
                    out[k] = (line[i + 1] - line[i]) * cols[k].frac + line[i];
                }
            } else if (periodic) {
                blur_simd::grow_across(level, line.data(), static_cast<std::uint32_t>(fx), fracs.data(), out, w);
            } else {
                lo.resize(w);
                hi.resize(w);
                for (std::size_t k = 0; k < w; ++k) {
                    lo[k] = line[cols[k].index];
                    hi[k] = line[cols[k].index + 1];
                }
                blur_simd::lerp(level, lo.data(), hi.data(), fracs.data(), out, w);
            }
        }
    });

    const std::size_t vb = band_rows(h, extra);
    each_on_bands(std::span<float>(plane.data(), w * h), vb * w, extra, [&](std::size_t bi, std::span<float> band) {
        for (std::size_t f = 0; f < band.size() / w; ++f) {
            const GrowEntry e = rows[bi * vb + f];
            // Indices count padded rows, from 0 to rh, so e.index + 1 is at most rh + 1, the clear
            // row at the bottom.
            blur_simd::lerp_whole(level, mid.data() + e.index * w, mid.data() + (e.index + 1) * w, e.frac,
                                  band.data() + f * w, w);
        }
    });
}

void shrink_rows(const BitmapView& bitmap, const Region& region, std::uint32_t fx, std::uint32_t fy, float area,
                 std::span<std::vector<float>> planes, std::size_t rw, std::size_t rh, std::size_t extra) {
    const std::size_t w = region.width, h = region.height, x0 = region.x, y0 = region.y, stride = bitmap.width;
    const std::size_t sb = band_rows(rh, extra);
    run_tasks(ceil_div(rh, sb), extra, [&](std::size_t bi) {
        // Integer sums per channel of each block; blocks cut by the edge keep the full divisor.
        std::vector<std::uint32_t> sums(4 * rw);
        const std::size_t end = std::min(rh, (bi + 1) * sb);
        for (std::size_t yy = bi * sb; yy < end; ++yy) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (std::size_t u = yy * fy; u < std::min(h, yy * fy + fy); ++u) {
                const std::uint8_t* src = bitmap.pixels + ((u + y0) * stride + x0) * 4;
                // Block by block, summed in registers: no division, and one
                // store a block instead of four a pixel.
                for (std::size_t i = 0, x = 0; i < rw; ++i) {
                    std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                    // x runs on from block to block. In a region 10 wide with fx = 4 the last
                    // block has 2 pixels; at value 200 and fy = 1 they sum to 400 and give 100, a
                    // fade towards the edge.
                    for (const std::size_t end = std::min(w, x + fx); x < end; ++x) {
                        s0 += src[x * 4];
                        s1 += src[x * 4 + 1];
                        s2 += src[x * 4 + 2];
                        s3 += src[x * 4 + 3];
                    }
                    std::uint32_t* s = sums.data() + i * 4;
                    s[0] += s0;
                    s[1] += s1;
                    s[2] += s2;
                    s[3] += s3;
                }
            }
            for (int c = 0; c < 4; ++c) {
                float* out = planes[c].data() + yy * rw;
                for (std::size_t i = 0; i < rw; ++i) {
                    out[i] = trunc_u32(static_cast<float>(sums[i * 4 + c]) * area + 0.5f);
                }
            }
        }
    });
}

void blur_planes_at(Level level, std::vector<float>& plane, std::uint32_t width, std::uint32_t height,
                    std::uint8_t passes, float rx, float ry) {
    ExtraThreads extra(wanted_extra(static_cast<std::uint64_t>(width) * height));
    if (passes != 0) {
        const AxisReduction ax = axis_reduction(rx, passes), ay = axis_reduction(ry, passes);
        if (ax.factor > 1 || ay.factor > 1) {
            if (width == 0 || height == 0) return;
            blur_reduced_at(level, plane, width, height, passes, rx, ry, extra.count());
            return;
        }
    }
    if (width == 0 || height == 0 || passes == 0) return;
    const std::size_t w = width, h = height, e = extra.count();
    const std::size_t hb = band_rows(h, e);
    for (std::uint8_t pass = 0; pass < passes; ++pass) {
        if (rx > 1.0f) {
            each_on_bands(std::span<float>(plane.data(), w * h), hb * w, e,
                          [&](std::size_t, std::span<float> band) { row_step(level, 1, band, w, rx); });
        }
        if (ry > 1.0f) vertical_strips(level, plane, w, h, ry, e);
    }
}

namespace {

// The last pass down over column strips, in blocks of rows blurred into a
// buffer that stays in cache and handed to `done`; the plane is only read.
void vertical_blocks(Level level, const std::vector<float>& plane, std::size_t row_len, std::size_t height, float ry,
                     std::size_t extra, const std::function<void(const PlaneBlock&)>& done) {
    const BoxParams box = box_params(ry);
    std::size_t strip = std::min<std::size_t>(row_len, 256);
    if (extra > 0) strip = std::min(strip, std::max<std::size_t>(32, (ceil_div(row_len, 4 * (extra + 1)) + 7) / 8 * 8));
    if (strip == 0 || height == 0) return;
    run_tasks(ceil_div(row_len, strip), extra, [&](std::size_t k) {
        constexpr std::size_t kBlock = 64;
        const std::size_t c = k * strip, s = std::min(strip, row_len - c);
        std::vector<float> block(kBlock * s);
        std::span<const float> from(plane.data() + c, plane.size() - c);
        for (std::size_t y = 0; y < height; y += kBlock) {
            const std::size_t n = std::min(kBlock, height - y);
            blur_simd::columns(level, from, row_len, std::span<float>(block).first(n * s), s, height, y, box);
            done(PlaneBlock{y, c, n, s, s, block.data()});
        }
    });
}

// One pass across and down in a single band task (no barrier between the
// directions): each band fills and blurs across the rows the pass down reads
// for it (its own and radius + 1 more on each side, rounded to whole groups of
// eight) in a buffer of its own, then blurs down from there. Rows near a band
// edge that the neighbour also fills go to `done` only once both bands have
// filled them, from whichever band gets there second: `done` may write what
// `fill` reads.
void one_pass_bands(Level level, std::vector<float>& plane, std::size_t w, std::size_t h, float rx, float ry,
                    std::size_t extra, const std::function<void(std::size_t, std::span<float>)>& fill,
                    const std::function<void(const PlaneBlock&)>& done) {
    const BoxParams box = box_params(ry);
    // Rows a result needs on each side: the radius and the part-weighted edge row.
    const std::size_t halo = static_cast<std::size_t>(std::max<std::int64_t>(box.radius, 0)) + 1;
    // Bands tall enough that only neighbours share rows and that a band's rows
    // shared upward and downward never meet.
    std::size_t hb = h;
    if (extra > 0) hb = std::max(band_rows(h, extra), 2 * halo + 16);
    hb = std::min(h, (hb + 7) / 8 * 8);
    const std::size_t bands = ceil_div(h, hb);
    struct Range {
        std::size_t lo, hi;
    };
    std::vector<Range> reads(bands);
    for (std::size_t i = 0; i < bands; ++i) {
        const std::size_t y0 = i * hb, y1 = std::min(h, y0 + hb);
        std::size_t lo = y0 > halo ? y0 - halo : 0, hi = std::min(h, y1 + halo);
        // With bands of 64 rows, 200 in all and a halo of 5, band 0 needs rows 0 to 68 and takes 0
        // to 71; band 1 needs 59 to 132 and takes 59 to 138. Where the bottom leaves no room to
        // round downward, the range is extended at its top instead.
        const std::size_t n = std::min(h, (hi - lo + 7) / 8 * 8);
        hi = std::min(h, lo + n);
        lo = hi - n;
        reads[i] = {lo, hi};
    }
    // Edge e joins bands e and e + 1: rows [lo, hi) are filled by both, and
    // their finished rows wait at `at[e]` in the edge plane.
    std::vector<Range> shared(bands > 1 ? bands - 1 : 0);
    std::vector<std::size_t> at(shared.size() + 1, 0);
    for (std::size_t e = 0; e < shared.size(); ++e) {
        // With the same numbers edge 0 holds rows 59 to 71. Each is finished by the band that owns
        // it, 59 to 63 by band 0 and 64 to 71 by band 1.
        shared[e] = {std::max(e * hb, reads[e + 1].lo), std::min(std::min(h, (e + 2) * hb), reads[e].hi)};
        at[e + 1] = at[e] + (shared[e].hi - shared[e].lo) * w;
    }
    scratch::Held<float> held_edges;
    if (at.back() > 0) held_edges = scratch::Held<float>(scratch::planes(at.back()));
    std::unique_ptr<std::atomic<int>[]> arrived(new std::atomic<int>[bands]);
    for (std::size_t e = 0; e < bands; ++e) arrived[e].store(0, std::memory_order_relaxed);
    const bool across = rx > 1.0f;
    run_tasks(bands, extra, [&](std::size_t i) {
        const std::size_t y0 = i * hb, y1 = std::min(h, y0 + hb);
        const Range r = reads[i];
        scratch::Held<float> own;
        std::span<float> rows;
        if (bands == 1) {
            rows = std::span<float>(plane.data(), w * h);
        } else {
            own = scratch::Held<float>(scratch::planes((r.hi - r.lo) * w));
            rows = std::span<float>(own->data(), (r.hi - r.lo) * w);
        }
        fill(r.lo, rows);
        if (across) row_step(level, 1, rows, w, rx);
        // Rows [top, bottom) are this band's alone.
        const std::size_t top = i > 0 ? shared[i - 1].hi : y0;
        const std::size_t bottom = i + 1 < bands ? shared[i].lo : y1;
        // Column strips blurred down in blocks of rows that stay in cache.
        constexpr std::size_t kStrip = 256, kBlock = 64;
        std::vector<float> block(std::min(kStrip, w) * std::min(kBlock, y1 - y0));
        for (std::size_t c = 0; c < w; c += kStrip) {
            const std::size_t s = std::min(kStrip, w - c);
            const std::span<const float> from(rows.data() + c, rows.size() - c);
            for (std::size_t y = y0; y < y1; y += kBlock) {
                const std::size_t n = std::min(kBlock, y1 - y);
                // Row numbers are counted from r.lo here. The halo rows are inside `rows`, so the
                // cut ends of the range do not touch this band's results.
                blur_simd::columns(level, from, w, std::span<float>(block).first(n * s), s, r.hi - r.lo, y - r.lo, box);
                auto keep = [&](std::size_t e, std::size_t a, std::size_t b) {
                    float* dst = held_edges->data() + at[e];
                    for (std::size_t k = a; k < b; ++k)
                        std::copy_n(block.data() + (k - y) * s, s, dst + (k - shared[e].lo) * w + c);
                };
                if (i > 0) keep(i - 1, y, std::min(y + n, top));
                if (i + 1 < bands) keep(i, std::max(y, bottom), y + n);
                const std::size_t a = std::max(y, top), b = std::min(y + n, bottom);
                if (a < b) done(PlaneBlock{a, c, b - a, s, s, block.data() + (a - y) * s});
            }
        }
        // The second band at an edge hands its rows on; both have filled them.
        auto arrive = [&](std::size_t e) {
            // The first band to arrive reads 0 and leaves; the second reads 1 and hands the rows
            // on. Acquire and release order makes the first band's finished rows visible to the
            // second, and by then neither has these rows left to fill.
            if (arrived[e].fetch_add(1, std::memory_order_acq_rel) != 1) return;
            const Range sh = shared[e];
            if (sh.lo < sh.hi) done(PlaneBlock{sh.lo, 0, sh.hi - sh.lo, w, w, held_edges->data() + at[e]});
        };
        if (i > 0) arrive(i - 1);
        if (i + 1 < bands) arrive(i);
    });
}

}  // namespace

// Runs `fill`, the blur and `done` in as few sweeps over memory as the case allows. `done` gets
// rows only after each `fill` that covers them has ended, because it may write to the picture
// `fill` reads. The plane is working space: its contents afterwards need not be the result, and
// its storage may have been swapped with the pool's.
void blur_plane_to(Level level, std::vector<float>& plane, std::uint32_t width, std::uint32_t height,
                   std::uint8_t passes, float rx, float ry, std::size_t extra,
                   const std::function<void(std::size_t, std::span<float>)>& fill,
                   const std::function<void(const PlaneBlock&)>& done) {
    const std::size_t w = width, h = height;
    if (w == 0 || h == 0) return;
    // Bands of whole groups of eight rows: the kernels across take rows eight
    // (or four) at a time and the rest one by one, far slower.
    const std::size_t hb = extra == 0 ? h : (band_rows(h, extra) + 7) / 8 * 8;
    auto whole_rows = [&](std::size_t bi, std::span<float> band) {
        return PlaneBlock{bi * hb, 0, band.size() / w, w, w, band.data()};
    };
    const bool reduced =
        passes != 0 && (axis_reduction(rx, passes).factor > 1 || axis_reduction(ry, passes).factor > 1);
    const bool blurs = passes != 0 && (rx > 1.0f || ry > 1.0f);
    std::span<float> all(plane.data(), w * h);
    if (reduced || !blurs) {
        each_on_bands(all, hb * w, extra, [&](std::size_t bi, std::span<float> band) {
            fill(bi * hb, band);
            // In the reduced form a small row gathers a whole block of rows and its neighbours, so
            // `done` waits for the second sweep below.
            if (!reduced) done(whole_rows(bi, band));
        });
        if (!reduced) return;
        blur_reduced_at(level, plane, width, height, passes, rx, ry, extra);
        each_on_bands(all, hb * w, extra, [&](std::size_t bi, std::span<float> band) { done(whole_rows(bi, band)); });
        return;
    }
    const bool across = rx > 1.0f;
    if (!(ry > 1.0f)) {
        // Rows never mix: every pass across runs in the band that filled them.
        each_on_bands(all, hb * w, extra, [&](std::size_t bi, std::span<float> band) {
            fill(bi * hb, band);
            for (std::uint8_t pass = 0; pass < passes; ++pass) row_step(level, 1, band, w, rx);
            done(whole_rows(bi, band));
        });
        return;
    }
    if (passes == 1) {
        one_pass_bands(level, plane, w, h, rx, ry, extra, fill, done);
        return;
    }
    // The first pass across runs with the filling; the sweep has to finish before any pass down,
    // which reads rows of neighbouring bands.
    each_on_bands(all, hb * w, extra, [&](std::size_t bi, std::span<float> band) {
        fill(bi * hb, band);
        if (across) row_step(level, 1, band, w, rx);
    });
    if (passes > 1) {
        // Each pass down but the last goes into the other plane in bands of
        // whole rows, and the next pass across runs on those rows at once.
        scratch::Held<float> held(scratch::planes(w * h));  // written whole by every pass down
        std::vector<float>& t = *held;
        const BoxParams box = box_params(ry);
        const std::size_t vb = (vertical_rows(h, extra + 1, box) + 7) / 8 * 8;
        // Each turn does a pass down and the next pass across, so the last pass down is left over:
        // for 3 passes there are 2 turns, and vertical_blocks does the third.
        for (std::uint8_t pass = 0; pass + 1 < passes; ++pass) {
            each_on_bands(std::span<float>(t.data(), w * h), vb * w, extra, [&](std::size_t i, std::span<float> band) {
                blur_simd::columns(level, plane, w, band, w, h, i * vb, box);
                if (across) row_step(level, 1, band, w, rx);
            });
            // After this `all` still points to the old storage and must not be used.
            std::swap(plane, t);
        }
    }
    vertical_blocks(level, plane, w, h, ry, extra, done);
}

namespace {

// What the bands of the growing step share, read only. The pointers refer to locals of
// blur_reduced_four, which outlive the bands. rows_per_band has to equal the band height given to
// each_on_bands, as grow_band finds its place in `rows` by it.
struct GrowJob {
    Level level;
    std::size_t rw, rh;
    const std::vector<float>* planes;  // four
    bool periodic;
    std::size_t x0, w, bitmap_width;
    std::uint32_t fx;
    const std::vector<GrowEntry>* cols;
    const std::vector<float>* fracs;
    const std::vector<GrowEntry>* rows;
    std::size_t rows_per_band;
    const ColorMatrix* matrix;
};

// Padded row a of every plane, enlarged to w columns.
void grow_row(const GrowJob& j, std::size_t a, std::vector<float>* out, std::vector<float>& padded,
              std::vector<float>& lo, std::vector<float>& hi) {
    for (int p = 0; p < 4; ++p) {
        std::vector<float>& o = out[p];
        if (a == 0 || a == j.rh + 1) {
            std::fill(o.begin(), o.end(), 0.0f);
            continue;
        }
        std::copy_n(j.planes[p].data() + (a - 1) * j.rw, j.rw, padded.data() + 1);
        const auto& cols = *j.cols;
        if (j.level == Level::None) {
            for (std::size_t k = 0; k < j.w; ++k) {
                const std::size_t i = cols[k].index;
                o[k] = padded[i] + (padded[i + 1] - padded[i]) * cols[k].frac;
            }
        } else if (j.periodic) {
            blur_simd::grow_across(j.level, padded.data(), j.fx, j.fracs->data(), o.data(), j.w);
        } else {
            for (std::size_t k = 0; k < j.w; ++k) {
                lo[k] = padded[cols[k].index];
                hi[k] = padded[cols[k].index + 1];
            }
            blur_simd::lerp(j.level, lo.data(), hi.data(), j.fracs->data(), o.data(), j.w);
        }
    }
}

// Keeps the two enlarged rows around the current output row. Row indices never fall from one
// output row to the next, so a step down turns `next` into `top` and one new row is enlarged. At
// factor 4, output rows 2 to 5 all lie between padded rows 1 and 2.
void grow_band(const GrowJob& j, std::size_t band, std::span<std::uint8_t> bytes) {
    const std::size_t row_bytes = j.bitmap_width * 4;
    std::vector<float> top[4], next[4], out[4];
    for (int p = 0; p < 4; ++p) {
        top[p].assign(j.w, 0.0f);
        next[p].assign(j.w, 0.0f);
        out[p].assign(j.w, 0.0f);
    }
    std::vector<float> padded(j.rw + 2, 0.0f), lo(j.w, 0.0f), hi(j.w, 0.0f);
    constexpr std::size_t none = SIZE_MAX;
    std::size_t t_row = none, n_row = none;
    const std::size_t count = (bytes.size() + row_bytes - 1) / row_bytes;
    for (std::size_t r = 0; r < count; ++r) {
        const GrowEntry e = (*j.rows)[band * j.rows_per_band + r];
        const std::size_t row = e.index;
        if (t_row != row) {
            if (n_row == row) {
                for (int p = 0; p < 4; ++p) std::swap(top[p], next[p]);
                n_row = none;
            } else {
                grow_row(j, row, top, padded, lo, hi);
            }
            t_row = row;
        }
        if (e.frac != 0.0f && n_row != row + 1) {
            grow_row(j, row + 1, next, padded, lo, hi);
            n_row = row + 1;
        }
        // With frac 0 `next` was not loaded and may hold another row, so `top` stands in for it.
        const std::vector<float>* lower = e.frac == 0.0f ? top : next;
        for (int p = 0; p < 4; ++p) {
            blur_simd::lerp_whole(j.level, top[p].data(), lower[p].data(), e.frac, out[p].data(), j.w);
        }
        std::uint8_t* dst = bytes.data() + r * row_bytes + j.x0 * 4;
        blur_simd::planes_out(j.level, out[0].data(), out[1].data(), out[2].data(), out[3].data(), j.w, dst);
        // The matrix is applied while the row is still at hand. Clear pixels at both ends are
        // skipped, which holds because blur_reduced_four lets through only matrices that keep them
        // clear.
        if (j.matrix != nullptr) {
            std::span<std::uint8_t> written(dst, j.w * 4);
            if (auto first = first_not_clear(written)) {
                auto last = last_not_clear(written);
                color_matrix_line(*j.matrix, written.subspan(*first * 4, (*last - *first + 1) * 4), j.level);
            }
        }
    }
}

bool blur_reduced_four(const BitmapView& bitmap, const Region& region, std::uint8_t passes, float rx, float ry,
                       Level level, std::size_t extra, const ColorMatrix* matrix) {
    // Entry 19 is added to alpha. Above 0 it would turn clear pixels visible, so the matrix is
    // dropped here, false is answered and the caller runs it as its own step. Written with a
    // negation, the test drops NaN as well.
    if (matrix != nullptr && !((*matrix)[19] <= 0.0f)) matrix = nullptr;
    const AxisReduction ax = axis_reduction(rx, passes), ay = axis_reduction(ry, passes);
    const std::size_t fx = ax.factor, fy = ay.factor;
    const std::size_t w = region.width, h = region.height, x0 = region.x, y0 = region.y;
    const std::size_t stride = bitmap.width;
    const std::size_t rw = ceil_div(w, fx), rh = ceil_div(h, fy);
    const float area = 1.0f / static_cast<float>(fx * fy);
    // Written whole by the shrinking before anything reads them.
    HeldPlanes held(4, rw * rh);
    std::vector<std::vector<float>>& planes = held.planes;

    shrink_rows(bitmap, region, static_cast<std::uint32_t>(fx), static_cast<std::uint32_t>(fy), area, planes, rw, rh,
                extra);

    blur_planes_full_at(level, planes, static_cast<std::uint32_t>(rw), static_cast<std::uint32_t>(rh), passes, ax.width,
                        ay.width, extra + 1);

    const auto cols = grow_table(w, static_cast<std::uint32_t>(fx));
    std::vector<float> fracs(w);
    for (std::size_t k = 0; k < w; ++k) fracs[k] = cols[k].frac;
    const auto rows = grow_table(h, static_cast<std::uint32_t>(fy));
    const std::size_t gb = band_rows(h, extra);
    GrowJob job{level,
                rw,
                rh,
                planes.data(),
                grow_periodic(cols, static_cast<std::uint32_t>(fx)),
                x0,
                w,
                stride,
                static_cast<std::uint32_t>(fx),
                &cols,
                &fracs,
                &rows,
                gb,
                matrix};
    std::span<std::uint8_t> bytes(bitmap.pixels + y0 * stride * 4, h * stride * 4);
    each_on_bands(bytes, gb * stride * 4, extra,
                  [&](std::size_t bi, std::span<std::uint8_t> band) { grow_band(job, bi, band); });
    if (matrix == nullptr) return false;
    // The region had its matrix in grow_band; this gives it to the rest of the bitmap, and true
    // tells the caller not to apply it again.
    color_matrix_except_at(bitmap, *matrix, level, Rect{x0, y0, w, h});
    return true;
}

// Every pass between two outputs holds whole numbers 0..255, so the bitmap's
// own bytes carry them from one direction to the next: each direction reads and
// writes the region's bytes once and keeps its floats in cache-sized pieces.
// `capped` marks the last step, which writes pixels (colour capped by alpha).
void across_in_bytes(Level level, std::uint8_t* first, std::size_t row_bytes, std::size_t w, std::size_t h, float rx,
                     bool capped, std::size_t extra) {
    const std::size_t row_len = w * 4, hb = band_rows(h, extra);
    const BoxParams box = box_params(rx);
    run_tasks(ceil_div(h, hb), extra, [&](std::size_t bi) {
        std::vector<float> padded, line, row(row_len);
        const std::size_t y0 = bi * hb, n = std::min(h, y0 + hb) - y0;
        std::uint8_t* src = first + y0 * row_bytes;
        // Whole groups of rows go bytes to bytes; a last odd row through a float row.
        for (std::size_t j = blur_simd::rows_bytes(level, src, row_bytes, n, w, padded, line, box, capped); j < n;
             ++j) {
            blur_simd::quads_in(level, src + j * row_bytes, row_len, row.data(), row_len);
            row_step(level, 4, row, row_len, rx);
            // Capping colours by alpha before the last step would change the numbers the next
            // direction adds up, so earlier steps write plain bytes.
            if (capped) {
                blur_simd::quads_out(level, row.data(), row_len, src + j * row_bytes);
            } else {
                blur_simd::bytes_out(level, row.data(), row_len, src + j * row_bytes);
            }
        }
    });
}

// Column strips of 64 pixels, blurred down in blocks of rows: a block's rows
// are read into floats (with the rows around it it reads, kept from the block
// before, whose bytes are already written over), then written back as bytes.
void down_in_bytes(Level level, std::uint8_t* first, std::size_t row_bytes, std::size_t w, std::size_t h, float ry,
                   bool capped, std::size_t extra) {
    const std::size_t row_len = w * 4;
    const BoxParams box = box_params(ry);
    const std::size_t halo = static_cast<std::size_t>(std::max<std::int64_t>(box.radius, 0)) + 1;
    constexpr std::size_t kStrip = 256, kBlock = 64;
    run_tasks(ceil_div(row_len, kStrip), extra, [&](std::size_t k) {
        const std::size_t c = k * kStrip, s = std::min(kStrip, row_len - c);
        std::vector<float> rows((kBlock + 2 * halo) * s), block(kBlock * s);
        std::size_t lo = 0, hi = 0;  // rows lo .. hi - 1 held, row lo first
        for (std::size_t y = 0; y < h; y += kBlock) {
            const std::size_t n = std::min(kBlock, h - y);
            // hi never goes back, so each row is read from the bitmap once, before a block writes
            // over it. With a halo of 5 in a tall region, the first block reads rows 0 to 68 and
            // writes 0 to 63; the second adds rows 69 to 132.
            for (const std::size_t want = std::min(h, y + n + halo); hi < want; ++hi) {
                blur_simd::quads_in(level, first + hi * row_bytes + c, s, rows.data() + (hi - lo) * s, s);
            }
            blur_simd::columns(level, std::span<const float>(rows.data(), (hi - lo) * s), s,
                               std::span<float>(block).first(n * s), s, hi - lo, y - lo, box);
            for (std::size_t r = 0; r < n; ++r) {
                std::uint8_t* dst = first + (y + r) * row_bytes + c;
                if (capped) {
                    blur_simd::quads_out(level, block.data() + r * s, s, dst);
                } else {
                    blur_simd::bytes_out(level, block.data() + r * s, s, dst);
                }
            }
            // The next block starts at y + n and needs `halo` rows above it: after that first
            // block, rows 59 to 68 move to the front. Taking the maximum first keeps the
            // subtraction from wrapping below 0 for a large halo.
            const std::size_t next = std::max(y + n, halo) - halo;
            std::copy(rows.begin() + static_cast<std::ptrdiff_t>((next - lo) * s),
                      rows.begin() + static_cast<std::ptrdiff_t>((hi - lo) * s), rows.begin());
            lo = next;
        }
    });
}

}  // namespace

// Answers true only when the matrix was applied as well; on false, whether the blur ran or not,
// the caller still has to apply it.
bool blur_then_at(const BitmapView& bitmap, const BlurParams& blur, Level level, const ColorMatrix* matrix) {
    const std::uint8_t passes = blur.flags >> 3;
    if (passes == 0) return false;
    const float rx = box_width(blur.blur_x), ry = box_width(blur.blur_y);
    if (!(rx > 1.0f) && !(ry > 1.0f)) return false;
    const FilterBounds fb = bounds_and_drawn(bitmap, passes * reach(rx), passes * reach(ry), false, std::nullopt);
    if (!fb.region) return false;
    const Region region = *fb.region;
    ExtraThreads extra(wanted_extra(region.width * region.height));
    const std::size_t e = extra.count();
    if (axis_reduction(rx, passes).factor > 1 || axis_reduction(ry, passes).factor > 1) {
        return blur_reduced_four(bitmap, region, passes, rx, ry, level, e, matrix);
    }

    const std::size_t w = region.width, h = region.height, x0 = region.x, y0 = region.y, stride = bitmap.width;
    if (w == 0 || h == 0) return false;
    if (level != Level::None) {
        std::uint8_t* first = bitmap.pixels + (y0 * stride + x0) * 4;
        for (std::uint8_t pass = 0; pass < passes; ++pass) {
            const bool last = pass + 1 == passes;
            // The pixels are written by the last direction that runs: the pass down if there is
            // one, else the pass across.
            if (rx > 1.0f) across_in_bytes(level, first, stride * 4, w, h, rx, last && !(ry > 1.0f), e);
            if (ry > 1.0f) down_in_bytes(level, first, stride * 4, w, h, ry, last, e);
        }
        return false;
    }
    const std::size_t hb = band_rows(h, e);
    const std::size_t row_len = w * 4;
    // The scalar form keeps a float plane between the directions. Every float
    // is written from the bitmap first: a kept plane needs no clearing.
    scratch::Held<float> held(scratch::planes(row_len * h));
    std::vector<float>& lanes = *held;
    each_on_bands(std::span<float>(lanes), hb * row_len, e, [&](std::size_t bi, std::span<float> band) {
        const std::uint8_t* first = bitmap.pixels + ((y0 + bi * hb) * stride + x0) * 4;
        for (std::size_t j = 0; j * row_len < band.size(); ++j) {
            blur_simd::quads_in(level, first + j * stride * 4, row_len, band.data() + j * row_len,
                                std::min(row_len, band.size() - j * row_len));
        }
    });
    const BytesOut out{bitmap.pixels + (y0 * stride + x0) * 4, stride * 4};
    for (std::uint8_t pass = 0; pass < passes; ++pass) {
        if (rx > 1.0f) {
            each_on_bands(std::span<float>(lanes), hb * row_len, e,
                          [&](std::size_t, std::span<float> band) { row_step(level, 4, band, row_len, rx); });
        }
        // `out` is passed only for the last pass, which then leaves its result in the bitmap and
        // not in the plane.
        if (ry > 1.0f) vertical_strips(level, lanes, row_len, h, ry, e, pass + 1 == passes ? &out : nullptr);
    }
    if (ry > 1.0f) return false;  // the last pass wrote the pixels
    // Reached with passes across only: the result is still in the float plane and is written out
    // here.
    std::span<std::uint8_t> bytes(bitmap.pixels + y0 * stride * 4, h * stride * 4);
    each_on_bands(bytes, hb * stride * 4, e, [&](std::size_t bi, std::span<std::uint8_t> band) {
        for (std::size_t j = 0; j * stride * 4 < band.size(); ++j) {
            const float* src = lanes.data() + (bi * hb + j) * row_len;
            blur_simd::quads_out(level, src, row_len, band.data() + j * stride * 4 + x0 * 4);
        }
    });
    return false;
}

}  // namespace pennon_render_software::filters

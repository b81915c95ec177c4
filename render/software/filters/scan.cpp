/*
 * Finds two bounding boxes in a bitmap: the pixels with non-zero alpha and the pixels with any
 * non-zero byte. bounds_and_drawn clamps the known drawn box to the bitmap, scans it through
 * scan_rows in one go or in bands across threads, and turns the alpha box into the region a filter
 * can change. Bands share the result list, which a mutex guards, and their boxes combine by min
 * and max, so the order in which bands finish does not matter.
 */
#include "render/software/filters/scan.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/log.hpp"
#include "memory/cpu_budget.hpp"
#include "render/software/backend/cpus.hpp"

namespace pennon_render_software::filters {

namespace {

// memcpy keeps the read defined for a byte pointer of any alignment.
inline std::uint32_t word_at(const std::uint8_t* p, std::size_t i) {
    std::uint32_t w;
    std::memcpy(&w, p + i * 4, 4);
    return w;  // little-endian: A is the top byte
}

// mask selects the bits that count as a hit (whole word, or the alpha byte).
template <std::uint32_t Mask>
std::optional<std::size_t> first_hit(std::span<const std::uint8_t> row) {
    const std::uint8_t* p = row.data();
    const std::size_t n = row.size() / 4;
    // Sixteen words are ORed so that a clear group costs one test. With 35 pixels, 0 to 31 go in
    // two groups and 32 to 34 one by one below.
    const std::size_t groups = n / 16;
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint32_t any = 0;
        for (std::size_t k = 0; k < 16; ++k) any |= word_at(p, g * 16 + k);
        if ((any & Mask) == 0) continue;
        for (std::size_t k = 0; k < 16; ++k) {
            if (word_at(p, g * 16 + k) & Mask) return g * 16 + k;
        }
    }
    for (std::size_t i = groups * 16; i < n; ++i) {
        if (word_at(p, i) & Mask) return i;
    }
    return std::nullopt;
}

// Mirror of first_hit, walking backwards. The groups are aligned to the end of the run, so the odd
// pixels are left at its start: with 35 pixels the groups begin at 19 and 3, and pixels 2 to 0 are
// tested last.
template <std::uint32_t Mask>
std::optional<std::size_t> last_hit(std::span<const std::uint8_t> row) {
    const std::uint8_t* p = row.data();
    const std::size_t n = row.size() / 4;
    const std::size_t groups = n / 16;
    const std::size_t rest = n - groups * 16;  // at the start of the run
    for (std::size_t g = groups; g-- > 0;) {
        const std::size_t base = rest + g * 16;
        std::uint32_t any = 0;
        for (std::size_t k = 0; k < 16; ++k) any |= word_at(p, base + k);
        if ((any & Mask) == 0) continue;
        for (std::size_t k = 16; k-- > 0;) {
            if (word_at(p, base + k) & Mask) return base + k;
        }
    }
    for (std::size_t i = rest; i-- > 0;) {
        if (word_at(p, i) & Mask) return i;
    }
    return std::nullopt;
}

constexpr std::uint32_t kAll = 0xffffffffu;
constexpr std::uint32_t kAlpha = 0xff000000u;

// An inverted box is the neutral value for min and max: the first grow or merge replaces it, and
// x0 < x1 fails until something was found.
ScanBox empty_box(const ScanWindow& w) { return {w.stride, w.height, 0, 0}; }

// first and last are both inclusive, while the box keeps exclusive ends, hence the + 1.
void grow(ScanBox& box, std::uint64_t y, std::uint64_t first, std::uint64_t last) {
    box.x1 = std::max(box.x1, last + 1);
    box.y1 = std::max(box.y1, y + 1);
    box.y0 = std::min(box.y0, y);
    box.x0 = std::min(box.x0, first);
}

void merge(ScanBox& into, const ScanBox& b) {
    into.x0 = std::min(into.x0, b.x0);
    into.y0 = std::min(into.y0, b.y0);
    into.x1 = std::max(into.x1, b.x1);
    into.y1 = std::max(into.y1, b.y1);
}

}  // namespace

std::optional<std::size_t> first_not_clear(std::span<const std::uint8_t> row) { return first_hit<kAll>(row); }
std::optional<std::size_t> last_not_clear(std::span<const std::uint8_t> row) { return last_hit<kAll>(row); }
std::optional<std::size_t> first_with_alpha(std::span<const std::uint8_t> row) { return first_hit<kAlpha>(row); }
std::optional<std::size_t> last_with_alpha(std::span<const std::uint8_t> row) { return last_hit<kAlpha>(row); }

std::pair<ScanBox, ScanBox> scan_rows(const ScanWindow& w, std::uint64_t a, std::uint64_t b) {
    ScanBox alpha = empty_box(w);
    ScanBox clear = empty_box(w);
    // Returning early keeps the unsigned width below from wrapping around.
    if (w.x_end <= w.x_start) return {alpha, clear};
    for (std::uint64_t y = a; y < b; ++y) {
        std::span<const std::uint8_t> row(w.pixels + (y * w.stride + w.x_start) * 4, (w.x_end - w.x_start) * 4);
        if (!w.want_drawn) {
            auto first = first_with_alpha(row);
            if (!first) continue;
            // A hit from the left guarantees one from the right, so last is dereferenced untested.
            auto last = last_with_alpha(row);
            grow(alpha, y, w.x_start + *first, w.x_start + *last);
        } else {
            auto first = first_not_clear(row);
            if (!first) continue;
            auto last = last_not_clear(row);
            grow(clear, y, w.x_start + *first, w.x_start + *last);
            // A pixel with alpha is also not clear, so the alpha search can stay inside the
            // not-clear run. Its indexes then count from that run: x_start 10, first 2 and fa 1
            // give column 13.
            auto span = row.subspan(*first * 4, (*last - *first + 1) * 4);
            if (auto fa = first_with_alpha(span)) {
                auto la = last_with_alpha(span);
                grow(alpha, y, w.x_start + *first + *fa, w.x_start + *first + *la);
            }
        }
    }
    return {alpha, clear};
}

bool beside_allowed() { return engine::beside_allowed(filter_threads()); }

FilterBounds bounds_and_drawn(const BitmapView& bitmap, std::uint32_t grow_x, std::uint32_t grow_y, bool want_drawn,
                              std::optional<DrawnBox> drawn) {
    const std::uint64_t width = bitmap.width, height = bitmap.height;
    std::uint64_t left = 0, top = 0, right = width, bottom = height;
    // A box reaching past the bitmap is cut to it, and right and bottom are held at or above left
    // and top, so the unsigned differences below cannot wrap.
    if (drawn) {
        left = std::min<std::uint64_t>(drawn->left, width);
        top = std::min<std::uint64_t>(drawn->top, height);
        right = std::max(left, std::min<std::uint64_t>(drawn->right, width));
        bottom = std::max(top, std::min<std::uint64_t>(drawn->bottom, height));
    }
    ScanWindow window{width, height, bitmap.pixels, left, right, want_drawn};
    const std::uint64_t rows = bottom - top;
    std::size_t t = 1;
    // Below 65536 pixels, such as 256 by 256, the scan stays on the calling thread.
    if ((right - left) * rows >= 65536 && beside_allowed()) t = filter_threads();

    ScanBox alpha = empty_box(window);
    ScanBox clear = empty_box(window);
    if (t <= 1 || rows == 0) {
        std::tie(alpha, clear) = scan_rows(window, top, bottom);
    } else {
        const std::uint64_t per = 4 * t;
        // About four bands per thread, at least 16 rows high. With 1080 rows and 4 threads a band
        // has 68 rows, which gives 16 bands, the last of 60 rows.
        const std::uint64_t band = std::max<std::uint64_t>(16, (rows + per - 1) / per);
        const std::size_t bands = static_cast<std::size_t>((rows + band - 1) / band);
        std::mutex lock;
        std::vector<std::pair<ScanBox, ScanBox>> results;
        run_tasks(bands, t - 1, [&](std::size_t k) {
            const std::uint64_t a = top + k * band;
            const std::uint64_t b = std::min(a + band, bottom);
            auto r = scan_rows(window, a, b);
            std::lock_guard guard(lock);
            results.push_back(r);
        });
        for (const auto& [a, c] : results) {
            merge(alpha, a);
            merge(clear, c);
        }
    }

    FilterBounds out;
    // False when no alpha was found, which leaves the region unset.
    if (alpha.x0 < alpha.x1) {
        Region r;
        // Testing before subtracting clips at 0: x0 = 5 with a margin of 8 gives x = 0. With x1 =
        // 20 and a bitmap width of 100, the region is then 28 wide.
        r.x = alpha.x0 > grow_x ? alpha.x0 - grow_x : 0;
        r.y = alpha.y0 > grow_y ? alpha.y0 - grow_y : 0;
        r.width = std::min(width, alpha.x1 + grow_x) - r.x;
        r.height = std::min(height, alpha.y1 + grow_y) - r.y;
        out.region = r;
    }
    out.has_drawn = want_drawn && clear.x0 < clear.x1;
    out.drawn = clear;
    return out;
}

}  // namespace pennon_render_software::filters

// Sorting the tiles of one path into row-major order: a two-pass counting sort
// over the tiles' bounding box when it is small against the tile count, else a
// comparison sort.
#include <algorithm>
#include <array>
#include <new>

#include "strata/common/tile.hpp"

namespace strata_common {
namespace {

// A type, not a function: std::sort inlines it (through a function pointer it
// did not, and the sort's speed hung on where the linker put `less`).
struct Less {
    bool operator()(const Tile& a, const Tile& b) const { return a.key() < b.key(); }
};
constexpr Less less{};

void insertion_sort(Tile* t, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
        const Tile v = t[i];
        std::size_t j = i;
        while (j > 0 && less(v, t[j - 1])) {
            t[j] = t[j - 1];
            --j;
        }
        t[j] = v;
    }
}

void full_sort(std::vector<Tile>& t) {
    if (t.size() <= 20) insertion_sort(t.data(), t.size());
    else std::sort(t.begin(), t.end(), less);
}

// Stable scatter of src into dst by key(tile) - base (0..range).
template <class KeyFn>
void counting_pass(const Tile* src, Tile* dst, std::size_t n, std::uint32_t* counts, std::size_t range, KeyFn key) {
    std::fill(counts, counts + range + 2, 0u);
    for (std::size_t i = 0; i < n; ++i) ++counts[key(src[i]) + 1];
    for (std::size_t k = 1; k < range + 2; ++k) counts[k] += counts[k - 1];
    for (std::size_t i = 0; i < n; ++i) dst[counts[key(src[i])]++] = src[i];
}

// Insertion sort with a budget of n displaced positions; false when abandoned.
bool finishing_pass(Tile* t, std::size_t n) {
    std::size_t budget = n;
    for (std::size_t i = 1; i < n; ++i) {
        const Tile v = t[i];
        std::size_t j = i;
        while (j > 0 && less(v, t[j - 1])) --j;
        const std::size_t moves = i - j;
        if (moves == 0) continue;
        if (moves >= budget) return false;
        budget -= moves;
        std::copy_backward(t + j, t + i, t + i + 1);
        t[j] = v;
    }
    return true;
}

}  // namespace

void Tiles::sort_tiles(simd::Level) {
    sorted = true;
    auto& buf = tile_buf;
    const std::size_t n = buf.size();
    if (n < 32 || n > 65536) {
        if (n >= 2) full_sort(buf);
        return;
    }
    std::uint16_t x_min = 0xffff, x_max = 0, y_min = 0xffff, y_max = 0;
    for (const Tile& t : buf) {
        x_min = std::min(x_min, t.x);
        x_max = std::max(x_max, t.x);
        y_min = std::min(y_min, t.y);
        y_max = std::max(y_max, t.y);
    }
    const std::size_t x_range = static_cast<std::uint16_t>(x_max - x_min);
    const std::size_t y_range = static_cast<std::uint16_t>(y_max - y_min);
    if (4 * n < x_range + y_range + 2) {
        std::sort(buf.begin(), buf.end(), less);
        return;
    }
    if (x_range != 0 || y_range != 0) {
        auto& scratch = row_scratch;
        std::array<std::uint32_t, 257> cx{}, cy{};
        std::uint32_t* counts_x = cx.data();
        std::uint32_t* counts_y = cy.data();
        try {
            if (scratch.tiles.size() < n) scratch.tiles.resize(n);
            if (x_range >= 256 || y_range >= 256) {
                const std::size_t need = std::max(x_range, y_range) + 2;
                if (scratch.counts.size() < need) scratch.counts.resize(need);
                counts_x = counts_y = scratch.counts.data();
            }
        } catch (const std::bad_alloc&) {
            std::sort(buf.begin(), buf.end(), less);
            return;
        }
        Tile* tmp = scratch.tiles.data();
        auto kx = [x_min](const Tile& t) { return static_cast<std::size_t>(t.x - x_min); };
        auto ky = [y_min](const Tile& t) { return static_cast<std::size_t>(t.y - y_min); };
        if (x_range == 0) {
            counting_pass(buf.data(), tmp, n, counts_y, y_range, ky);
            std::copy(tmp, tmp + n, buf.data());
        } else if (y_range == 0) {
            counting_pass(buf.data(), tmp, n, counts_x, x_range, kx);
            std::copy(tmp, tmp + n, buf.data());
        } else {
            counting_pass(buf.data(), tmp, n, counts_x, x_range, kx);
            counting_pass(tmp, buf.data(), n, counts_y, y_range, ky);
        }
    }
    if (!finishing_pass(buf.data(), n)) full_sort(buf);
}

}  // namespace strata_common

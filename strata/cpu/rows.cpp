/*
 * Draws a range of bands from a detached recording into the caller's memory, in float or 8-bit
 * arithmetic as the recording asks. Every call builds its own Fine and id list and only reads the
 * Rows, and the destructor hands the alphas and the bucketer back for reuse.
 */
#include "strata/cpu/rows.hpp"

#include <algorithm>

#include "base/panic.hpp"
#include "strata/cpu/keep.hpp"
#include "strata/cpu/region.hpp"

namespace strata_cpu {

Rows::~Rows() {
    if (alphas.capacity() > 0) keep::pool::give({}, std::move(alphas));
    coarse::give_bucketer(std::move(bucketer));
}

namespace {
template <class T>
void run_bands(const Rows& rows, std::size_t start, std::size_t end, std::span<std::uint8_t> dst) {
    const auto& b = *rows.bucketer;
    if (b.clip_bboxes.empty()) pennon::panic("the bucketer's clip box stack is empty");
    const std::uint16_t w_all = b.clip_bboxes[0].x1;
    const std::uint32_t bw = coarse::depth::bucket_width();
    fine::Fine<T> f(rows.level, w_all, 0, w_all);
    // One id per bucket, rounded up: width 100 with buckets of 32 would need 4.
    std::vector<std::uint32_t> ids((std::uint32_t{w_all} + bw - 1) / bw, 0u);
    const std::span<const std::uint8_t> alphas[1] = {rows.alphas};
    const fine::FineInputs in{alphas, rows.paints, b.filter_paints, &rows.images};
    const std::size_t last = std::min({end, (std::size_t{rows.height} + 3) / 4, b.rows.len});
    const std::size_t stride = std::size_t{4} * rows.width;
    std::size_t pos = 0;
    for (std::size_t i = start; i < last; ++i) {
        // The bottom band may be short: height 10 makes 3 bands, the last with 2 rows.
        const std::size_t k = std::min<std::size_t>(rows.height - 4 * i, 4);
        const std::size_t n = k * stride;
        // Checked before drawing, so a band is written whole or not at all.
        if (dst.size() - pos < n) break;
        fine::Region reg;
        for (std::size_t j = 0; j < k; ++j) reg.rows[j] = dst.subspan(pos + j * stride, stride);
        reg.y = static_cast<std::uint16_t>(i);
        reg.width = rows.width;
        reg.height = static_cast<std::uint16_t>(k);
        region::fill_region(f, ids, reg, b, in, rows.load_target, 0, rows.width);
        f.pack(reg, 0, rows.width);
        pos += n;
    }
}
}  // namespace

void Rows::rasterize(std::size_t start, std::size_t end, std::span<std::uint8_t> dst) const {
    // A default-constructed or moved-from Rows has no bucketer and draws nothing.
    if (!bucketer || start >= end) return;
    if (high_precision) run_bands<float>(*this, start, end, dst);
    else run_bands<std::uint8_t>(*this, start, end, dst);
}

}  // namespace strata_cpu

#include "strata/common/strip_union.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace strata_common {

namespace {

// A span of one tile row: coverage bytes from `alpha` (4 per pixel column), or
// wholly covered.
struct Region {
    std::uint32_t x0 = 0, x1 = 0;
    bool fill = false;
    std::uint32_t alpha = 0;
};

std::uint32_t row_of(const Strip& s) { return s.y / 4u; }

// The regions of the row that starts at strip i; gives the first strip past it.
std::size_t regions_of_row(std::span<const Strip> strips, std::size_t i, std::uint32_t row, std::vector<Region>& out) {
    out.clear();
    while (i < strips.size() && !strips[i].is_sentinel() && row_of(strips[i]) == row) {
        if (i + 1 >= strips.size()) return strips.size();
        const Strip& s = strips[i];
        const Strip& n = strips[i + 1];
        const std::uint32_t w = ((n.alpha_idx() - s.alpha_idx()) / 4u) & 0xffffu;
        const std::uint32_t end = s.x + w;
        if (w > 0) out.push_back({s.x, end, false, s.alpha_idx()});
        if (n.fill_gap() && !n.is_sentinel() && row_of(n) == row && n.x > end) out.push_back({end, n.x, true, 0});
        ++i;
    }
    return i;
}

// Writes one tile row of strips: coverage spans and covered spans, each
// joined to the pending strip when it starts where that one ends.
class RowWriter {
public:
    RowWriter(StripStorage& t, std::uint16_t y) : t_(t), y_(y) {}

    // Opens or extends a strip for columns starting at x; the caller appends
    // their coverage bytes.
    void columns_at(std::uint32_t x) {
        if (state_ != State::None && pending_end() == x) return;
        flush();
        state_ = State::Plain;
        px_ = x;
        pidx_ = t_.alphas.size();
    }

    void covered(std::uint32_t s, std::uint32_t e) {
        const bool joined = state_ != State::None && pending_end() == s;
        if (joined && state_ == State::FillGap && pidx_ == t_.alphas.size()) {
            px_ = e;  // one covered span after another
            return;
        }
        flush();
        // A covered span runs from the end of the strip before it: when none
        // ends at s, a strip of no width marks where it starts.
        if (!joined) write(s, t_.alphas.size(), false);
        state_ = State::FillGap;
        px_ = e;
        pidx_ = t_.alphas.size();
    }

    void flush() {
        if (state_ == State::None) return;
        write(px_, pidx_, state_ == State::FillGap);
        state_ = State::None;
    }

private:
    enum class State { None, Plain, FillGap };

    std::uint32_t pending_end() const { return px_ + static_cast<std::uint32_t>((t_.alphas.size() - pidx_) / 4u); }
    void write(std::uint32_t x, std::uint64_t idx, bool gap) {
        t_.strips.push_back(Strip::make(static_cast<std::uint16_t>(x), y_, idx, gap));
    }

    StripStorage& t_;
    std::uint16_t y_;
    State state_ = State::None;
    std::uint32_t px_ = 0;
    std::uint64_t pidx_ = 0;
};

// The region of `list` over [x, ...), advancing `at` past regions that end before x.
const Region* covering(const std::vector<Region>& list, std::size_t& at, std::uint32_t x) {
    while (at < list.size() && list[at].x1 <= x) ++at;
    return at < list.size() && list[at].x0 <= x ? &list[at] : nullptr;
}

}  // namespace

void unite(PathDataRef a, PathDataRef b, StripStorage& target) {
    const std::size_t strips_before = target.strips.size();
    std::vector<Region> ra, rb;
    std::vector<std::uint32_t> cuts;
    std::size_t ia = 0, ib = 0;
    std::uint32_t last_row = 0;
    auto live = [](std::span<const Strip> s, std::size_t i) { return i < s.size() && !s[i].is_sentinel(); };
    while (live(a.strips, ia) || live(b.strips, ib)) {
        std::uint32_t row = UINT32_MAX;
        if (live(a.strips, ia)) row = row_of(a.strips[ia]);
        if (live(b.strips, ib)) row = std::min(row, row_of(b.strips[ib]));
        ra.clear();
        rb.clear();
        if (live(a.strips, ia) && row_of(a.strips[ia]) == row) ia = regions_of_row(a.strips, ia, row, ra);
        if (live(b.strips, ib) && row_of(b.strips[ib]) == row) ib = regions_of_row(b.strips, ib, row, rb);

        cuts.clear();
        for (const auto* list : {&ra, &rb})
            for (const Region& r : *list) {
                cuts.push_back(r.x0);
                cuts.push_back(r.x1);
            }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

        RowWriter out(target, static_cast<std::uint16_t>(row * 4u));
        std::size_t pa = 0, pb = 0;
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            const std::uint32_t s = cuts[k], e = cuts[k + 1];
            const Region* x = covering(ra, pa, s);
            const Region* y = covering(rb, pb, s);
            if (!x && !y) continue;
            if ((x && x->fill) || (y && y->fill)) {
                out.covered(s, e);
                continue;
            }
            out.columns_at(s);
            for (std::uint32_t col = s; col < e; ++col)
                for (std::uint32_t r = 0; r < 4; ++r) {
                    const unsigned va = x ? a.alphas[x->alpha + (col - x->x0) * 4u + r] : 0u;
                    const unsigned vb = y ? b.alphas[y->alpha + (col - y->x0) * 4u + r] : 0u;
                    target.alphas.push_back(static_cast<std::uint8_t>(std::min(va + vb, 255u)));
                }
        }
        out.flush();
        last_row = row;
    }
    if (target.strips.size() != strips_before)
        target.strips.push_back(sentinel_strip(static_cast<std::uint16_t>(last_row * 4u), target.alphas.size()));
}

}  // namespace strata_common

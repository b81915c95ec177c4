/*
 * Splits the drawing of a small path into strips that do not depend on the tile it lands on, and a
 * move to that tile. Each draw starts with `ask`, whose Query carries the rounded phase, the
 * path's own frame and the hash that `find` looks up. On a miss the path has to be stripped under
 * `local_transform`, and `keep` can store the result; `place` then shifts the strips onto the
 * target. Entries are only appended, and `index_` refers to them by position until `clear` empties
 * both.
 */
#include "strata/cpu/path_memo.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "base/switches.hpp"

namespace strata_cpu {

namespace sc = strata_common;
using sc::curve::PathEl;
using sc::curve::PathElKind;

namespace {

// -1 leaves the decision to the environment switch; 0 forces the memo off and 1 forces it on.
std::atomic<int> g_override{-1};

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

// Hashing goes by bit pattern, so 0.0 and -0.0 get different keys although `match` would call them
// equal; that costs a reuse, not a wrong picture.
std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

int points_of(PathElKind k) {
    switch (k) {
        case PathElKind::MoveTo:
        case PathElKind::LineTo: return 1;
        case PathElKind::QuadTo: return 2;
        case PathElKind::CurveTo: return 3;
        case PathElKind::ClosePath: return 0;
    }
    return 0;
}

bool same_path(std::span<const PathEl> a, std::span<const PathEl> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The translation in t.c[4] and t.c[5] takes no part, only its phase `fx`, `fy`, which lets one
// entry serve positions whole tiles apart.
std::uint64_t key(std::span<const PathEl> path, const sc::curve::Affine& t, double fx, double fy, sc::FillRule rule,
                  std::optional<std::uint8_t> aliasing) {
    std::uint64_t h = mix(0, path.size());
    for (const PathEl& el : path) {
        h = mix(h, static_cast<std::uint64_t>(el.kind));
        for (int i = 0, n = points_of(el.kind); i < n; ++i) h = mix(mix(h, bits(el.p[i].x)), bits(el.p[i].y));
    }
    for (int i = 0; i < 4; ++i) h = mix(h, bits(t.c[i]));
    h = mix(mix(h, bits(fx)), bits(fy));
    // Bit 0x100 tells an aliasing value of 0 from none: after the shift the first gives 0x10000
    // and the second 0, beside the rule in the low bits.
    return mix(h, static_cast<std::uint64_t>(rule) | (aliasing ? 0x100u | *aliasing : 0u) << 8);
}

}  // namespace

namespace path_memo_testing {
void override_enabled(std::optional<bool> on) { g_override = on ? (*on ? 1 : 0) : -1; }
}  // namespace path_memo_testing

bool path_memo_enabled() {
    static const bool from_env = [] {
        const char* v = pennon::read_switch("PENNON_PATH_MEMO");
        return !(v && std::strcmp(v, "0") == 0);
    }();
    const int o = g_override.load(std::memory_order_relaxed);
    return o < 0 ? from_env : o == 1;
}

PathMemo::Query PathMemo::ask(std::span<const PathEl> path, const sc::curve::Affine& t, sc::FillRule rule,
                              std::optional<std::uint8_t> aliasing, std::uint16_t width, std::uint16_t height,
                              std::array<std::int32_t, 2> origin, bool keyed) const {
    Query q;
    // Each early return hands back a Query with `usable` still false. The origin has to be a
    // multiple of 4 both ways, or the target's tiles would not line up with the picture's.
    if (path.empty() || path.size() > kMaxElements || origin[0] % 4 != 0 || origin[1] % 4 != 0) return q;
    // The control points' box, its corners under the linear map alone: a
    // bound of the path wherever it is moved.
    double px0 = INFINITY, py0 = INFINITY, px1 = -INFINITY, py1 = -INFINITY;
    bool finite = std::isfinite(t.c[4]) && std::isfinite(t.c[5]);
    for (const PathEl& el : path)
        for (int i = 0, n = points_of(el.kind); i < n; ++i) {
            const double px = el.p[i].x, py = el.p[i].y;
            finite = finite && std::isfinite(px) && std::isfinite(py);
            px0 = std::min(px0, px);
            px1 = std::max(px1, px);
            py0 = std::min(py0, py);
            py1 = std::max(py1, py);
        }
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const double px : {px0, px1})
        for (const double py : {py0, py1}) {
            const double dx = t.c[0] * px + t.c[2] * py, dy = t.c[1] * px + t.c[3] * py;
            finite = finite && std::isfinite(dx) && std::isfinite(dy);
            x0 = std::min(x0, dx);
            x1 = std::max(x1, dx);
            y0 = std::min(y0, dy);
            y1 = std::max(y1, dy);
        }
    // A path holding NaN is dropped whole by the flattening.
    if (!finite || !(x0 <= x1 && y0 <= y1)) return q;
    // Written as a negated `<=` so that a NaN would refuse the path too.
    if (!(x1 - x0 <= kMaxExtent && y1 - y0 <= kMaxExtent)) return q;
    // The transform is the target's; the place within the tile is the picture's.
    const double tx = t.c[4] + origin[0], ty = t.c[5] + origin[1];
    double kx = std::floor(tx / 4), ky = std::floor(ty / 4);
    if (!(std::fabs(kx) < 1e8 && std::fabs(ky) < 1e8)) return q;
    // The place within the tile to 1/4096 pixel, so that places one tile
    // apart, whose remainders differ in their last bits, share a key.
    auto phase = [](double v, double& k) {
        // Rounding can reach a full tile: v = 7.9999 with k = 1 leaves 3.9999, which rounds to
        // 16384 / 4096 = 4, so k becomes 2 and the phase 0.
        const double f = std::round((v - 4 * k) * kPhaseSteps) / kPhaseSteps;
        if (f < 4) return f;
        k += 1;
        return 0.0;
    };
    q.fx = phase(tx, kx);
    q.fy = phase(ty, ky);
    q.tile_x = static_cast<std::int32_t>(kx) - origin[0] / 4;
    q.tile_y = static_cast<std::int32_t>(ky) - origin[1] / 4;
    // The own frame keeps a tile of room on every side, so that nothing of
    // the path is culled there.
    const double ax = std::floor((x0 + q.fx) / 4) - 1, ay = std::floor((y0 + q.fy) / 4) - 1;
    // For a box from x0 = 0 to x1 = 10 and fx = 1, ax is -1 and cols is 2 + 2 + 1 = 5: the frame
    // is 20 pixels wide, local_x is 5, and the path spans 5 to 15 with the first and last tile
    // empty.
    const double cols = std::floor((x1 + q.fx) / 4) + 2 - ax, rows = std::floor((y1 + q.fy) / 4) + 2 - ay;
    q.local_x = q.fx - 4 * ax;
    q.local_y = q.fy - 4 * ay;
    q.width = static_cast<std::uint16_t>(4 * cols);
    q.height = static_cast<std::uint16_t>(4 * rows);
    q.col0 = q.tile_x + static_cast<std::int32_t>(ax);
    q.row0 = q.tile_y + static_cast<std::int32_t>(ay);
    // Columns must fit the target, its width rounded up to tiles, while rows may hang over, since
    // `place` drops rows but never columns.
    if (q.col0 < 0 || q.col0 + static_cast<std::int32_t>(cols) > (std::int32_t{width} + 3) / 4) return q;
    const std::int32_t target_rows = (std::int32_t{height} + 3) / 4;
    q.outside = q.row0 >= target_rows || q.row0 + static_cast<std::int32_t>(rows) <= 0;
    q.keyed = keyed;
    if (keyed) q.hash = key(path, t, q.fx, q.fy, rule, aliasing);
    q.usable = true;
    return q;
}

sc::curve::Affine PathMemo::local_transform(const Query& q, const sc::curve::Affine& t) {
    return sc::curve::Affine{{t.c[0], t.c[1], t.c[2], t.c[3], q.local_x, q.local_y}};
}

// The hash only finds a candidate. The path and the other inputs are then compared in full,
// because two different draws may share a hash and would otherwise get each other's shape.
const PathMemo::Entry* PathMemo::match(const Query& q, std::span<const PathEl> path, const sc::curve::Affine& t,
                                       sc::FillRule rule, std::optional<std::uint8_t> aliasing) const {
    if (!q.usable || !q.keyed) return nullptr;
    const auto it = index_.find(q.hash);
    if (it == index_.end()) return nullptr;
    const Entry& e = entries_[it->second];
    if (e.fx == q.fx && e.fy == q.fy && e.rule == rule && e.aliasing == aliasing && e.linear[0] == t.c[0] &&
        e.linear[1] == t.c[1] && e.linear[2] == t.c[2] && e.linear[3] == t.c[3] && same_path(e.path, path))
        return &e;
    return nullptr;
}

// Counts hits although const, as `found_now_` feeds `worth_asking`; the counters are plain fields,
// so concurrent calls on one memo need a lock outside.
std::optional<sc::PathDataRef> PathMemo::find(const Query& q, std::span<const PathEl> path, const sc::curve::Affine& t,
                                              sc::FillRule rule, std::optional<std::uint8_t> aliasing) const {
    const Entry* e = match(q, path, t, rule, aliasing);
    if (!e) return std::nullopt;
    ++found_;
    ++found_now_;
    return sc::PathDataRef{e->strips, e->alphas};
}

void PathMemo::keep(const Query& q, std::span<const PathEl> path, const sc::curve::Affine& t, sc::FillRule rule,
                    std::optional<std::uint8_t> aliasing, sc::PathDataRef local) {
    if (!q.usable || !q.keyed || local.strips.empty() || entries_.size() >= kMaxEntries) return;
    const std::size_t bytes =
        path.size() * sizeof(PathEl) + local.strips.size() * sizeof(sc::Strip) + local.alphas.size();
    if (bytes_ + bytes > kMaxBytes) return;
    // One entry per hash: a colliding key is drawn anew each time.
    if (index_.contains(q.hash)) return;
    Entry e;
    e.hash = q.hash;
    std::copy(t.c, t.c + 4, e.linear);
    e.fx = q.fx;
    e.fy = q.fy;
    e.rule = rule;
    e.aliasing = aliasing;
    e.path.assign(path.begin(), path.end());
    e.strips.assign(local.strips.begin(), local.strips.end());
    e.alphas.assign(local.alphas.begin(), local.alphas.end());
    bytes_ += bytes;
    ++kept_now_;
    // The position is taken before the push, while size() is still the new entry's index.
    index_.emplace(q.hash, static_cast<std::uint32_t>(entries_.size()));
    entries_.push_back(std::move(e));
}

// Relies on strips sorted by y, so that the rows on the target form one run [i, j). With row0 =
// -1, dy is -4: a strip at y 0 lands at -4 and is skipped, one at y 4 lands on row 0 and is kept.
void PathMemo::place(const Query& q, sc::PathDataRef local, std::uint32_t rows, std::vector<sc::Strip>& strips,
                     std::vector<std::uint8_t>& alphas) {
    const auto& in = local.strips;
    if (in.size() < 2) return;
    const std::size_t last = in.size() - 1;  // the sentinel
    const std::int64_t dx = 4 * std::int64_t{q.col0}, dy = 4 * std::int64_t{q.row0};
    std::size_t i = 0;
    while (i < last && dy + in[i].y < 0) ++i;
    std::size_t j = i;
    while (j < last && (dy + in[j].y) / 4 < std::int64_t{rows}) ++j;
    if (i == j) return;
    // A strip's coverage runs to the next strip's: the first left out ends the last kept.
    const std::uint32_t a0 = in[i].alpha_idx(), a1 = in[j].alpha_idx();
    // Alpha indices are rebased: with 100 bytes already in `alphas` and a0 = 32, a strip at 48
    // becomes 100 + 16 = 116.
    const std::uint64_t base = alphas.size();
    alphas.insert(alphas.end(), local.alphas.begin() + a0, local.alphas.begin() + a1);
    for (std::size_t k = i; k < j; ++k) {
        const sc::Strip& s = in[k];
        strips.push_back(sc::Strip::make(static_cast<std::uint16_t>(s.x + dx), static_cast<std::uint16_t>(s.y + dy),
                                         base + (s.alpha_idx() - a0), s.fill_gap()));
    }
    // The new sentinel ends the last kept strip's coverage at the end of the copied bytes and
    // takes that strip's row.
    strips.push_back(sc::sentinel_strip(strips.back().y, base + (a1 - a0)));
}

void PathMemo::clear() {
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

}  // namespace strata_cpu

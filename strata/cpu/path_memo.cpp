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

std::atomic<int> g_override{-1};

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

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
                              std::optional<std::uint8_t> aliasing, sc::RectU16 cull,
                              std::array<std::int32_t, 2> origin) const {
    Query q;
    if (path.empty() || path.size() > kMaxElements || origin[0] % 4 != 0 || origin[1] % 4 != 0) return q;
    // The control points' box bounds the path under the map.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool finite = true;
    for (const PathEl& el : path)
        for (int i = 0, n = points_of(el.kind); i < n; ++i) {
            const double px = el.p[i].x, py = el.p[i].y;
            const double dx = t.c[0] * px + t.c[2] * py + t.c[4], dy = t.c[1] * px + t.c[3] * py + t.c[5];
            finite = finite && std::isfinite(dx) && std::isfinite(dy);
            x0 = std::fmin(x0, dx);
            x1 = std::fmax(x1, dx);
            y0 = std::fmin(y0, dy);
            y1 = std::fmax(y1, dy);
        }
    // A path holding NaN is dropped whole by the flattening.
    if (!finite || !(x0 <= x1 && y0 <= y1)) return q;
    if (!(x0 >= cull.x0 && y0 >= cull.y0 && x1 <= cull.x1 && y1 <= cull.y1)) return q;
    if (!(x1 - x0 <= kMaxExtent && y1 - y0 <= kMaxExtent)) return q;
    // The transform is the target's; the flattening works in the picture's.
    const double tx = t.c[4] + origin[0], ty = t.c[5] + origin[1];
    double kx = std::floor(tx / 4), ky = std::floor(ty / 4);
    if (!(std::fabs(kx) < 1e8 && std::fabs(ky) < 1e8)) return q;
    // The place within the tile to 1/4096 pixel, so that places one tile
    // apart, whose remainders differ in their last bits, share a key.
    auto phase = [](double v, double& k) {
        const double f = std::round((v - 4 * k) * kPhaseSteps) / kPhaseSteps;
        if (f < 4) return f;
        k += 1;
        return 0.0;
    };
    q.fx = phase(tx, kx);
    q.fy = phase(ty, ky);
    q.tile_x = static_cast<std::int32_t>(kx) - origin[0] / 4;
    q.tile_y = static_cast<std::int32_t>(ky) - origin[1] / 4;
    q.x_end = static_cast<std::int32_t>(std::ceil(x1)) + 4;
    std::uint64_t h = mix(0, path.size());
    for (const PathEl& el : path) {
        h = mix(h, static_cast<std::uint64_t>(el.kind));
        for (int i = 0, n = points_of(el.kind); i < n; ++i) h = mix(mix(h, bits(el.p[i].x)), bits(el.p[i].y));
    }
    for (int i = 0; i < 4; ++i) h = mix(h, bits(t.c[i]));
    h = mix(mix(h, bits(q.fx)), bits(q.fy));
    h = mix(h, static_cast<std::uint64_t>(rule) | (aliasing ? 0x100u | *aliasing : 0u) << 8);
    q.hash = h;
    q.usable = true;
    return q;
}

const PathMemo::Entry* PathMemo::match(const Query& q, std::span<const PathEl> path, const sc::curve::Affine& t,
                                       sc::FillRule rule, std::optional<std::uint8_t> aliasing) const {
    if (!q.usable) return nullptr;
    const auto it = index_.find(q.hash);
    if (it == index_.end()) return nullptr;
    const Entry& e = entries_[it->second];
    if (e.fx == q.fx && e.fy == q.fy && e.rule == rule && e.aliasing == aliasing && e.linear[0] == t.c[0] &&
        e.linear[1] == t.c[1] && e.linear[2] == t.c[2] && e.linear[3] == t.c[3] && same_path(e.path, path))
        return &e;
    return nullptr;
}

bool PathMemo::find(const Query& q, std::span<const PathEl> path, const sc::curve::Affine& t, sc::FillRule rule,
                    std::optional<std::uint8_t> aliasing, std::vector<sc::Strip>& strips,
                    std::vector<std::uint8_t>& alphas) const {
    const Entry* e = match(q, path, t, rule, aliasing);
    if (!e) return false;
    const std::int32_t dx = 4 * (q.tile_x - e->tile_x), dy = 4 * (q.tile_y - e->tile_y);
    const std::uint64_t base = alphas.size();
    alphas.insert(alphas.end(), e->alphas.begin(), e->alphas.end());
    for (const sc::Strip& s : e->strips) {
        const bool sentinel = s.is_sentinel();
        // In range: the path lies inside the cull rectangle here too.
        const auto x = static_cast<std::uint16_t>(sentinel ? s.x : s.x + dx);
        const auto y = static_cast<std::uint16_t>(s.y + dy);
        strips.push_back(sc::Strip::make(x, y, base + s.alpha_idx(), s.fill_gap()));
    }
    ++found_;
    ++found_now_;
    return true;
}

void PathMemo::keep(const Query& q, std::span<const PathEl> path, const sc::curve::Affine& t, sc::FillRule rule,
                    std::optional<std::uint8_t> aliasing, std::span<const sc::Strip> strips,
                    std::span<const std::uint8_t> alphas, std::size_t alpha_base) {
    if (!q.usable || strips.empty() || entries_.size() >= kMaxEntries) return;
    const std::size_t bytes = path.size() * sizeof(PathEl) + strips.size() * sizeof(sc::Strip) + alphas.size();
    if (bytes_ + bytes > kMaxBytes) return;
    // One entry per hash: a colliding key is drawn anew each time.
    if (index_.contains(q.hash)) return;
    // Strips reaching past the path's columns (a row end held open) are not
    // the path's alone.
    for (const sc::Strip& s : strips) {
        if (s.is_sentinel()) continue;
        if (s.alpha_idx() < alpha_base || std::int32_t{s.x} > q.x_end) return;
    }
    Entry e;
    e.hash = q.hash;
    std::copy(t.c, t.c + 4, e.linear);
    e.fx = q.fx;
    e.fy = q.fy;
    e.rule = rule;
    e.aliasing = aliasing;
    e.tile_x = q.tile_x;
    e.tile_y = q.tile_y;
    e.path.assign(path.begin(), path.end());
    e.strips.reserve(strips.size());
    for (const sc::Strip& s : strips)
        e.strips.push_back(sc::Strip::make(s.x, s.y, s.alpha_idx() - alpha_base, s.fill_gap()));
    e.alphas.assign(alphas.begin(), alphas.end());
    bytes_ += bytes;
    ++kept_now_;
    index_.emplace(q.hash, static_cast<std::uint32_t>(entries_.size()));
    entries_.push_back(std::move(e));
}

void PathMemo::clear() {
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

}  // namespace strata_cpu

// The render's memo of walked subtree bounds.
#include "core/render_display/bounds_memo.hpp"

#include <algorithm>
#include <bit>

#include "core/display/ops.hpp"
#include "core/render_display/render_bounds.hpp"

namespace pennon_render_display {

// Joins a child's facts to its parent's: one inexact part makes the whole inexact. An empty range
// has its minimum at INT32_MAX and its maximum at INT32_MIN, so merging it changes nothing.
void ShiftFacts::merge(const ShiftFacts& o) {
    exact = exact && o.exact;
    tx_min = std::min(tx_min, o.tx_min), tx_max = std::max(tx_max, o.tx_max);
    ty_min = std::min(ty_min, o.ty_min), ty_max = std::max(ty_max, o.ty_max);
}

// Bit patterns: a matrix that is not the very same walks differently.
BoundsMemo::Key BoundsMemo::key_of(const pennon_display::DisplayObject& o, const pennon_render::Matrix& m, float sx,
                                   float sy) {
    // The translation is left out on purpose, so that find() can meet the same object at another
    // place. Comparing bits means 0.0 and -0.0 count as different, which costs a fresh walk at
    // worst.
    return Key{&o.base(),
               std::bit_cast<std::uint32_t>(m.a),
               std::bit_cast<std::uint32_t>(m.b),
               std::bit_cast<std::uint32_t>(m.c),
               std::bit_cast<std::uint32_t>(m.d),
               std::bit_cast<std::uint32_t>(sx),
               std::bit_cast<std::uint32_t>(sy)};
}

std::size_t BoundsMemo::KeyHash::operator()(const Key& k) const noexcept {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.object);
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x9E3779B97F4A7C15ull, h ^= h >> 29; };
    mix(k.a), mix(k.b), mix(k.c), mix(k.d);
    mix(k.sx), mix(k.sy);
    return static_cast<std::size_t>(h);
}

std::optional<WalkedBounds> BoundsMemo::find(const pennon_display::DisplayObject& o, const pennon_render::Matrix& m,
                                             float sx, float sy) const {
    if (kept_.empty()) return std::nullopt;
    const auto it = kept_.find(key_of(o, m, sx, sy));
    if (it == kept_.end()) return std::nullopt;
    const Kept& k = it->second;
    // Widened to 64 bits, since the difference of two 32-bit translations can overflow. Kept at
    // 100 and asked for at 160, dx is 60 and bounds from 100 to 300 come back as 160 to 360.
    const std::int64_t dx = std::int64_t{m.tx.get()} - k.tx, dy = std::int64_t{m.ty.get()} - k.ty;
    if (dx == 0 && dy == 0) return k.walked;
    const ShiftFacts& f = k.walked.inner;
    // The kept translation is one the walk's corners were computed with.
    const BoundsShift shift{f.exact, std::min(f.tx_min, k.tx), std::max(f.tx_max, k.tx), std::min(f.ty_min, k.ty),
                            std::max(f.ty_max, k.ty)};
    // Decides whether the shifted answer may stand in for a walk; the narrowing casts below rest
    // on it.
    if (!shift.holds_for(dx, dy, k.walked.bounds)) return std::nullopt;
    auto by = [](std::int32_t v, std::int64_t d) { return static_cast<std::int32_t>(v + d); };
    WalkedBounds moved = k.walked;
    if (pennon_display::is_valid(moved.bounds))
        moved.bounds = Rect{swf::Twips{by(moved.bounds.x_min.get(), dx)}, swf::Twips{by(moved.bounds.x_max.get(), dx)},
                            swf::Twips{by(moved.bounds.y_min.get(), dy)}, swf::Twips{by(moved.bounds.y_max.get(), dy)}};
    // An empty range stays empty.
    if (f.tx_min <= f.tx_max) moved.inner.tx_min = by(f.tx_min, dx), moved.inner.tx_max = by(f.tx_max, dx);
    if (f.ty_min <= f.ty_max) moved.inner.ty_min = by(f.ty_min, dy), moved.inner.ty_max = by(f.ty_max, dy);
    return moved;
}

void BoundsMemo::keep(const pennon_display::DisplayObject& o, const pennon_render::Matrix& m, float sx, float sy,
                      const WalkedBounds& w) {
    // One entry per key: a walk at another translation replaces the earlier one.
    kept_.insert_or_assign(key_of(o, m, sx, sy), Kept{m.tx.get(), m.ty.get(), w});
}

}  // namespace pennon_render_display

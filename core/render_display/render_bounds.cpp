// Render bounds over a subtree with an explicit stack: scripts nest clips
// deeper than the native stack would allow a recursive walk.
#include "core/render_display/render_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/display/interactive.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {

using pennon_display::DisplayObject;
using pennon_display::Kind;
using pennon_render::Matrix;

namespace {

std::int32_t round_saturating(float v) {
    if (std::isnan(v)) return 0;
    const float r = std::nearbyint(v);
    if (r >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (r < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// Whole numbers of twips this far from 0 add to translations of the same
// range exactly in 32-bit floats.
constexpr float kShiftRange = 8388608.0f;  // 2^23

bool whole_in_range(float v) { return std::fabs(v) < kShiftRange && v == std::nearbyint(v); }

void note_translation(ShiftFacts* shift, const Matrix& m) {
    if (!shift) return;
    const std::int32_t x = m.tx.get(), y = m.ty.get();
    shift->tx_min = std::min(shift->tx_min, x), shift->tx_max = std::max(shift->tx_max, x);
    shift->ty_min = std::min(shift->ty_min, y), shift->ty_max = std::max(shift->ty_max, y);
    if (!whole_in_range(static_cast<float>(x)) || !whole_in_range(static_cast<float>(y))) shift->exact = false;
}

// l × r with the translation mapped and rounded as a rectangle's corners are.
Matrix product_saturating(const Matrix& l, const Matrix& r, ShiftFacts* shift) {
    Matrix out = l * r;
    const float rtx = static_cast<float>(r.tx.get()), rty = static_cast<float>(r.ty.get());
    const float mx = l.a * rtx + l.c * rty, my = l.b * rtx + l.d * rty;
    out.tx = swf::Twips{round_saturating(mx + static_cast<float>(l.tx.get()))};
    out.ty = swf::Twips{round_saturating(my + static_cast<float>(l.ty.get()))};
    if (shift) {
        if (!whole_in_range(mx) || !whole_in_range(my)) shift->exact = false;
        note_translation(shift, out);
    }
    return out;
}

// map_rect_saturating, noting whether the corners shift exactly.
Rect map_rect_noting(const Matrix& m, const Rect& r, ShiftFacts* shift) {
    if (shift && pennon_display::is_valid(r) && shift->exact) {
        const float xs[2] = {static_cast<float>(r.x_min.get()), static_cast<float>(r.x_max.get())};
        const float ys[2] = {static_cast<float>(r.y_min.get()), static_cast<float>(r.y_max.get())};
        for (float x : xs)
            for (float y : ys)
                if (!whole_in_range(m.a * x + m.c * y) || !whole_in_range(m.b * x + m.d * y)) shift->exact = false;
    }
    return map_rect_saturating(m, r);
}

// A clip-depth mask or the mask of another object draws nothing of its own.
bool serves_as_mask(const DisplayObject& child) {
    const auto& b = child.base();
    return (b.clip_depth >= 1 && pennon_display::allow_as_mask(child)) || b.maskee.has_value();
}

Rect with_filters(Rect r, const std::vector<pennon_render::Filter>& filters, float sx, float sy) {
    if (filters.empty()) return r;
    for (const auto& f : filters) {
        auto scaled = f;
        scaled.scale(sx, sy);
        r = scaled.calculate_dest_rect(r);
    }
    return r;
}

}  // namespace

Rect map_rect_saturating(const Matrix& m, const Rect& r) {
    if (!pennon_display::is_valid(r)) return r;
    const float xs[2] = {static_cast<float>(r.x_min.get()), static_cast<float>(r.x_max.get())};
    const float ys[2] = {static_cast<float>(r.y_min.get()), static_cast<float>(r.y_max.get())};
    const float tx = static_cast<float>(m.tx.get()), ty = static_cast<float>(m.ty.get());
    std::int32_t x0 = std::numeric_limits<std::int32_t>::max(), y0 = x0;
    std::int32_t x1 = std::numeric_limits<std::int32_t>::min(), y1 = x1;
    for (float x : xs)
        for (float y : ys) {
            const std::int32_t px = round_saturating(m.a * x + m.c * y + tx);
            const std::int32_t py = round_saturating(m.b * x + m.d * y + ty);
            x0 = std::min(x0, px), x1 = std::max(x1, px);
            y0 = std::min(y0, py), y1 = std::max(y1, py);
        }
    return Rect{swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
}

namespace {

// Subtrees smaller than this are walked again rather than kept.
constexpr std::uint32_t kKeptFrom = 8;

// A child's walk joins its parent's: bounds through the child's filters.
void join(WalkedBounds& parent, const DisplayObject& child, const WalkedBounds& walked, float sx, float sy) {
    parent.bounds =
        pennon_display::rect_union(parent.bounds, with_filters(walked.bounds, child.base().filters, sx, sy));
    parent.inner.merge(walked.inner);
    parent.objects += walked.objects;
}

// A container or button on the walk's path: its own bounds so far and the
// children still to join, taken from the back so that they join in the same
// order whatever the path.
struct Open {
    DisplayObject obj;
    Matrix m;
    WalkedBounds walked;
    const DisplayObject* children = nullptr;
    std::size_t left = 0;
};

Open open(const DisplayObject& o, const Matrix& m) {
    Open f{o, m, {}};
    f.walked.bounds =
        map_rect_noting(m, pennon_display::self_bounds(o, pennon_display::BoundsMode::Content), &f.walked.inner);
    if (o.is_container()) {
        if (const auto* c = pennon_display::container_of(o)) {
            const auto& list = c->render_list_ref();
            f.children = list.data(), f.left = list.size();
        }
    } else if (o.kind() == Kind::Avm2Button) {
        const auto& button = *o.as<pennon_display::Avm2ButtonRecord>();
        if (const auto& state = button.states[button.current_state]) f.children = &*state, f.left = 1;
    }
    return f;
}

// Deeper paths than this give their room back after the walk.
constexpr std::size_t kKeptPath = 1024;

// The walk of `o` under `m` without its own filters, depth first: only the
// path from `o` is held, so the walk's room grows with the tree's depth, not
// its size. With a memo, subtrees it holds under the same matrix are taken
// from it and the larger ones walked are kept in it; their shift facts are
// tracked for whoever asks later.
WalkedBounds walk_bounds(const DisplayObject& o, const Matrix& m, float sx, float sy, BoundsMemo* memo) {
    if (memo)
        if (auto kept = memo->find(o, m, sx, sy)) return *kept;
    thread_local std::vector<Open> path;
    path.clear();
    path.push_back(open(o, m));
    for (;;) {
        Open& top = path.back();
        if (top.left != 0) {
            const DisplayObject& child = top.children[--top.left];
            if (serves_as_mask(child)) continue;
            ShiftFacts* facts = &top.walked.inner;
            if (!child.base().filters.empty()) facts->exact = false;
            const Matrix cm = product_saturating(top.m, child.base().matrix, facts);
            // Only containers and buttons are kept: a leaf is not looked for.
            if (!child.is_container() && child.kind() != Kind::Avm2Button) {
                WalkedBounds leaf;
                leaf.bounds = map_rect_noting(
                    cm, pennon_display::self_bounds(child, pennon_display::BoundsMode::Content), &leaf.inner);
                join(top.walked, child, leaf, sx, sy);
                continue;
            }
            if (memo)
                if (auto kept = memo->find(child, cm, sx, sy)) {
                    join(top.walked, child, *kept, sx, sy);
                    continue;
                }
            path.push_back(open(child, cm));  // `top` is stale from here
            continue;
        }
        if (path.size() == 1) break;
        const Open done = path.back();
        path.pop_back();
        if (memo && done.walked.objects >= kKeptFrom) memo->keep(done.obj, done.m, sx, sy, done.walked);
        join(path.back().walked, done.obj, done.walked, sx, sy);
    }
    const WalkedBounds walked = path.front().walked;
    path.clear();
    if (path.capacity() > kKeptPath) path.shrink_to_fit();
    if (memo && walked.objects >= kKeptFrom) memo->keep(o, m, sx, sy, walked);
    return walked;
}

}  // namespace

Rect render_bounds_with_transform(const DisplayObject& o, const Matrix& m, bool include_filters, float sx, float sy,
                                  BoundsMemo* memo) {
    const Rect r = walk_bounds(o, m, sx, sy, memo).bounds;
    return include_filters ? with_filters(r, o.base().filters, sx, sy) : r;
}

Rect render_bounds_with_transform(const DisplayObject& o, const Matrix& m, bool include_filters, float sx, float sy,
                                  BoundsShift& shift, BoundsMemo* memo) {
    ShiftFacts facts;
    note_translation(&facts, m);
    const WalkedBounds walked = walk_bounds(o, m, sx, sy, memo);
    facts.merge(walked.inner);
    Rect r = walked.bounds;
    if (include_filters) {
        if (!o.base().filters.empty()) facts.exact = false;
        r = with_filters(r, o.base().filters, sx, sy);
    }
    shift = BoundsShift{facts.exact, facts.tx_min, facts.tx_max, facts.ty_min, facts.ty_max};
    return r;
}

bool BoundsShift::holds_for(std::int64_t dx, std::int64_t dy, const Rect& bounds) const {
    if (!exact) return false;
    constexpr std::int64_t kRange = 8388608;  // 2^23
    auto inside = [](std::int64_t v) { return v > -kRange && v < kRange; };
    if (!inside(tx_min + dx) || !inside(tx_max + dx) || !inside(ty_min + dy) || !inside(ty_max + dy)) return false;
    if (!pennon_display::is_valid(bounds)) return true;
    return inside(bounds.x_min.get() + dx) && inside(bounds.x_max.get() + dx) && inside(bounds.y_min.get() + dy) &&
           inside(bounds.y_max.get() + dy);
}

std::pair<double, double> filter_reach(const std::vector<pennon_render::Filter>& filters, float sx, float sy) {
    if (filters.empty()) return {0.0, 0.0};
    const Rect r = with_filters(Rect{swf::Twips{0}, swf::Twips{20}, swf::Twips{0}, swf::Twips{20}}, filters, sx, sy);
    // A NaN inner maximum gives its first operand.
    auto reach = [](double lo, double hi) {
        const double a = -lo / swf::Twips::kTwipsPerPixel, b = hi / swf::Twips::kTwipsPerPixel - 1.0;
        const double inner = (b > a) ? b : a;
        return std::max(0.0, inner);
    };
    return {reach(r.x_min.get(), r.x_max.get()), reach(r.y_min.get(), r.y_max.get())};
}

Rect debug_rect_bounds(const DisplayObject& o) {
    Rect highlight = pennon_display::invalid_rect();
    if (o.is_interactive())
        if (auto io = pennon_display::InteractiveObject::from(o)) highlight = pennon_display::highlight_bounds(*io);
    const Rect own = pennon_display::bounds_with_transform(
        o, pennon_display::local_to_global_matrix_without_own_scroll_rect(o), pennon_display::BoundsMode::Content);
    return pennon_display::rect_union(highlight, own);
}

}  // namespace pennon_render_display

// Bounds, coordinate spaces and point hit tests. Walks over a subtree keep
// their own stack, so a script that nests clips thousands deep costs memory,
// not native stack.
#include <atomic>
#include <cmath>
#include <memory>

#include "base/log.hpp"
#include "core/display/drawing.hpp"
#include "core/display/interactive.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"
#include "core/display/static_text.hpp"
#include "core/display/subtree_walk.hpp"
#include "core/scripting/stack_guard.hpp"
#include "render/hit_test.hpp"

namespace pennon_display {

using pennon_render::Matrix;

namespace {

constexpr const char* kBoundsTarget = "pennon_display::bounds";
// The spacing of floats just above 1, used by invert() as the smallest determinant it accepts.
constexpr float kEpsilon = 1.1920929e-7f;

Matrix translation(std::int32_t x, std::int32_t y) {
    Matrix m;
    m.tx = swf::Twips{x};
    m.ty = swf::Twips{y};
    return m;
}

Matrix scale_matrix(float sx, float sy) {
    Matrix m;
    m.a = sx;
    m.d = sy;
    return m;
}
Matrix scale_matrix(float s) { return scale_matrix(s, s); }

// Pixels to twips, 20 to a pixel, clamped to the largest 32-bit signed value: 107374182 px gives
// 2147483640, while 107374183 px would give 2147483660 and becomes 2147483647.
std::int32_t saturating_twips(std::uint64_t px) {
    std::uint64_t t = px * 20u;
    return t > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(t);
}

// Button states and masks reach other subtrees through calls, not through
// the walks; those calls stop past the stack guard's soft line.
bool too_deep() {
    if (!pennon_core::stack_guard::below_soft_line(pennon_core::stack_guard::position())) return false;
    // One flag for the whole process: exchange() lets a single caller log, even when several
    // threads pass the line together.
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        PENNON_WARN(kBoundsTarget,
                    "Masks or button states are nested too deeply for the native stack; the test stops there");
    return true;
}

bool visible(const DisplayObject& o) { return o.base().has(flag::VISIBLE); }

// `bounds_without_own_scroll`: the object's bounds under its local-to-global
// matrix without its own scroll rectangle; without a scroll rectangle that is
// also the shape's bounds under `m`.
bool graphic_hit(const DisplayObject& o, Point p, const Matrix& m, const Rect& bounds_without_own_scroll) {
    const auto& b = o.base();
    Rect r;
    if (b.has(flag::HAS_SCROLL_RECT) || !(b.rare && b.rare->scroll_rect)) {
        r = bounds_without_own_scroll;
    } else {
        Rect local = graphic_bounds(o, BoundsMode::Content);
        if (b.rare && b.rare->scroll_rect) {
            const Rect& s = *b.rare->scroll_rect;
            local = Rect{swf::Twips{0}, swf::Twips{s.x_max.get() - s.x_min.get()}, swf::Twips{0},
                         swf::Twips{s.y_max.get() - s.y_min.get()}};
        }
        r = is_valid(local) ? m * local : invalid_rect();
    }
    // The cheap rectangle test comes first, so the inverse and the exact shape test are paid for
    // only by points inside the bounds.
    if (!rect_contains(r, p)) return false;
    // A matrix without an inverse, such as one with zero scale, flattens the shape to a line or a
    // point, so nothing can be hit.
    auto inv = invert(m);
    if (!inv) return false;
    Point local = *inv * p;
    return graphic_local_hit(o, local, *inv);
}

// Follows the button's current state until it is no longer a button, then tests that object. A
// button without a state misses. The loop spends no native stack on a chain of buttons, but
// hit_test_shape may come back here through content, hence the depth check.
bool avm2_button_hit(UpdateContext& ctx, const DisplayObject& button, Point p, std::uint8_t options) {
    if (too_deep()) return false;
    DisplayObject cur = button;
    while (cur.kind() == Kind::Avm2Button) {
        if ((options & hit::SKIP_INVISIBLE) && !visible(cur)) return false;
        auto state = cur.as<Avm2ButtonRecord>()->current();
        if (!state) return false;
        // A state without a parent ends its own chain of matrices, so its "global" space is the
        // button's local space. The point is moved there first: for an unscaled button at x = 200
        // in global space, 250 becomes 50.
        if (!state->base().parent) {
            auto local = global_to_local(cur, p);
            if (!local) return false;
            p = *local;
        }
        cur = *state;
    }
    return hit_test_shape(ctx, cur, p, options);
}

// Bounds of an object that has a scroll rectangle: the rectangle's size placed at the local
// origin, whatever the content measures. An x range of 200 to 1200 gives 0 to 1000 before `m` is
// applied. The caller must have checked has_scroll(), as `rare` is dereferenced. Subtracting as
// unsigned makes extreme coordinates wrap, where signed overflow would be undefined.
Rect own_scroll_bounds(const DisplayObjectBase& b, const Matrix& m) {
    const Rect& s = *b.rare->scroll_rect;
    Rect r{swf::Twips{0},
           swf::Twips{static_cast<std::int32_t>(static_cast<std::uint32_t>(s.x_max.get()) -
                                                static_cast<std::uint32_t>(s.x_min.get()))},
           swf::Twips{0},
           swf::Twips{static_cast<std::int32_t>(static_cast<std::uint32_t>(s.y_max.get()) -
                                                static_cast<std::uint32_t>(s.y_min.get()))}};
    return m * r;
}

bool has_scroll(const DisplayObjectBase& b) { return b.rare && b.rare->scroll_rect.has_value(); }

}  // namespace

// --- the subtree walk ---

namespace {
// Per thread, one walk per nesting level; only memory is kept.
struct WalkPool {
    // Held by pointer so that a walk keeps its address when a nested one makes the vector grow.
    std::vector<std::unique_ptr<SubtreeWalk>> walks;
    std::size_t in_use = 0;
};
// Being per thread, the pool needs no lock.
thread_local WalkPool t_pool;
}  // namespace

SubtreeWalk::Scratch::Scratch() {
    auto& pool = t_pool;
    // A new walk is made only when nesting goes deeper than this thread has been before; otherwise
    // an earlier one is reused with its capacity.
    if (pool.in_use == pool.walks.size()) pool.walks.push_back(std::make_unique<SubtreeWalk>());
    walk_ = pool.walks[pool.in_use++].get();
}

// Clearing drops the display objects but keeps the vectors' memory. Scratches must end in the
// reverse order of their creation, as nested locals do, because `in_use` names the next free slot
// by count alone.
SubtreeWalk::Scratch::~Scratch() {
    walk_->entries.clear();
    walk_->todo.clear();
    --t_pool.in_use;
}

// Flattens the subtree into `entries` in render order, each parent before its children, then folds
// sizes and bounds upward. `m` must already include the root's own matrix, but not its scroll
// shift. With `for_hit_test`, scrolled content is listed too and matrices carry the scroll shifts.
void SubtreeWalk::build(const DisplayObject& root, const Matrix& m, BoundsMode mode, bool for_hit_test) {
    entries.clear();
    todo.clear();
    todo.push_back(Todo{root, m, kNoParent});
    while (!todo.empty()) {
        Todo t = todo.back();
        todo.pop_back();
        auto index = static_cast<std::uint32_t>(entries.size());
        const auto& b = t.obj.base();
        Entry e{t.obj, t.m, invalid_rect(), t.parent, 1, false};
        bool scroll = has_scroll(b);
        if (scroll) {
            e.bounds = own_scroll_bounds(b, t.m);
        } else if (t.obj.is_container()) {
            // Marks the entry to take in its children's bounds in the pass at the end. A container
            // with a scroll rectangle is not marked, so its bounds stay the rectangle even when
            // its children are listed.
            e.unites = true;
            if (t.obj.kind() == Kind::MovieClip) {
                // A clip's own drawing counts as well, so its bounds start from that and the
                // children are added later.
                Rect own = self_bounds(t.obj, mode);
                if (is_valid(own)) e.bounds = t.m * own;
            }
        } else if (t.obj.kind() == Kind::Avm2Button) {
            // The state is measured by a separate call, not by this walk, so nested buttons use
            // native stack. Past the guard's line the button keeps invalid bounds.
            if (auto s = t.obj.as<Avm2ButtonRecord>()->current(); s && !too_deep())
                e.bounds = bounds_with_transform(*s, t.m * s->base().matrix, mode);
        } else {
            Rect self = self_bounds(t.obj, mode);
            e.bounds = is_valid(self) ? t.m * self : invalid_rect();
        }
        entries.push_back(e);
        const auto* c = container_of(t.obj);
        // Past a scroll rectangle the content does not count for bounds, but
        // the children's own hit tests still need their bounds.
        if (!c || (scroll && !for_hit_test)) continue;
        // Children start from the parent's matrix. In hit-test walks a scroll rectangle also
        // shifts them, so that content at its x_min, y_min lands on the parent's origin. Bounds
        // walks have left scrolled entries above and need no shift.
        Matrix base = t.m;
        if (for_hit_test) {
            if (t.obj.kind() == Kind::Stage) base = Matrix::identity();  // the stage's own matrix is never applied
            else if (scroll)
                base = t.m * translation(-b.rare->scroll_rect->x_min.get(), -b.rare->scroll_rect->y_min.get());
        }
        const auto& list = c->render_list_ref();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            todo.push_back(Todo{*it, base * it->base().matrix, index});
    }
    // Going backwards, an entry is complete before it is added to its parent, since descendants
    // have higher indexes. For a root with children A and B, where A holds A1, the order is root,
    // A, A1, B and the sizes become 4, 2, 1, 1. Index 0 is left out as it has no parent.
    for (std::size_t i = entries.size(); i-- > 1;) {
        Entry& child = entries[i];
        Entry& parent = entries[child.parent];
        parent.size += child.size;
        if (parent.unites) parent.bounds = rect_union(parent.bounds, child.bounds);
    }
}

// --- bounds ---

Rect self_bounds(const DisplayObject& o, BoundsMode mode) {
    // Bounds in the object's own space, with neither its matrix nor its children nor its scroll
    // rectangle applied.
    switch (o.kind()) {
        case Kind::Bitmap: {
            const auto& l = *o.as<LeafRecord>();
            return Rect{swf::Twips{0}, swf::Twips{saturating_twips(l.width_px)}, swf::Twips{0},
                        swf::Twips{saturating_twips(l.height_px)}};
        }
        case Kind::Video: {
            const auto& l = *o.as<LeafRecord>();
            return Rect{swf::Twips{0}, swf::Twips{static_cast<std::int32_t>(l.width_px * 20u)}, swf::Twips{0},
                        swf::Twips{static_cast<std::int32_t>(l.height_px * 20u)}};
        }
        case Kind::EditText:
        case Kind::TextLine:
        case Kind::MorphShape: return o.as<LeafRecord>()->bounds;
        case Kind::Text: return o.as<StaticTextRecord>()->shared->bounds;
        case Kind::Graphic: return graphic_bounds(o, mode);
        // Only what was drawn on the clip itself; SubtreeWalk::build() adds the children.
        case Kind::MovieClip: {
            const Drawing* d = drawing_of(o);
            if (!d) return invalid_rect();
            return mode == BoundsMode::Edges ? d->edge_bounds() : d->shape_bounds();
        }
        // Kinds with no extent of their own, such as buttons, get theirs from children or states.
        default: return invalid_rect();
    }
}

// Bounds under `m`, which takes the place of the object's matrix: callers multiply that in
// themselves. Objects with a scroll rectangle and plain leaves are answered without a walk.
Rect bounds_with_transform(const DisplayObject& o, const Matrix& m, BoundsMode mode) {
    const auto& b = o.base();
    if (has_scroll(b)) return own_scroll_bounds(b, m);
    if (!o.is_container() && o.kind() != Kind::Avm2Button) {
        Rect self = self_bounds(o, mode);
        return is_valid(self) ? m * self : invalid_rect();
    }
    SubtreeWalk::Scratch walk;
    walk->build(o, m, mode, false);
    // The root is the first entry, and after build() its bounds cover the whole subtree.
    return walk->entries.front().bounds;
}

// --- coordinate spaces ---

Matrix local_to_global_matrix_without_own_scroll_rect(const DisplayObject& o) {
    Matrix m = o.base().matrix;
    // Climbs to the stage, whose own matrix is left out. Each ancestor's scroll shift applies
    // before its matrix, as the multiplication order shows: an object at x = 100 in an unscaled
    // parent at x = 1000 that scrolls by 40 lands at 100 - 40 + 1000 = 1060.
    for (auto a = o.base().parent; a && a->kind() != Kind::Stage; a = a->base().parent) {
        const auto& ab = a->base();
        if (has_scroll(ab)) m = translation(-ab.rare->scroll_rect->x_min.get(), -ab.rare->scroll_rect->y_min.get()) * m;
        m = ab.matrix * m;
    }
    return m;
}

Matrix local_to_global_matrix(const DisplayObject& o) {
    if (o.kind() == Kind::Stage) return Matrix::identity();
    Matrix m = local_to_global_matrix_without_own_scroll_rect(o);
    const auto& b = o.base();
    // The object's own shift is multiplied on the right, so it acts on local points before any
    // matrix does. Bounds from a scroll rectangle must not have it, which is why the variant
    // without it exists.
    if (has_scroll(b)) m = m * translation(-b.rare->scroll_rect->x_min.get(), -b.rare->scroll_rect->y_min.get());
    return m;
}

// Same result as local_to_global_matrix() without the climb, provided `parent` is the parent's
// full matrix, its scroll shift included.
Matrix local_to_global_matrix_under(const DisplayObject& o, const Matrix& parent) {
    Matrix m = parent * o.base().matrix;
    const auto& b = o.base();
    if (has_scroll(b)) m = m * translation(-b.rare->scroll_rect->x_min.get(), -b.rare->scroll_rect->y_min.get());
    return m;
}

std::optional<Matrix> invert(const Matrix& m) {
    float det = m.a * m.d - m.b * m.c;
    // Written as a negated comparison so that a NaN determinant is refused too. Very small scales
    // also count as singular: 0.0003 on both axes gives about 9e-8, below the limit.
    if (!(std::abs(det) > kEpsilon)) return std::nullopt;
    float tx = static_cast<float>(m.tx.get()), ty = static_cast<float>(m.ty.get());
    Matrix r;
    r.a = m.d / det;
    r.b = -m.b / det;
    r.c = -m.c / det;
    r.d = m.a / det;
    // The translation is undone through the inverse of the linear part. With a = d = 2, b = c = 0
    // and tx = 40, det is 4 and the new tx is (0 - 80) / 4 = -20, so 2x + 40 is taken back to x.
    r.tx = swf::Twips{pennon_render::twips_from_f32((m.c * ty - m.d * tx) / det)};
    r.ty = swf::Twips{pennon_render::twips_from_f32((m.b * tx - m.a * ty) / det)};
    return r;
}

std::optional<Point> global_to_local(const DisplayObject& o, Point global) {
    auto inv = invert(local_to_global_matrix(o));
    if (!inv) return std::nullopt;
    return *inv * global;
}

// Each axis by its own scale: with the horizontal one for both, an exact-fit
// stage snapped y to pixels of the wrong size, up to half of one off.
Point local_mouse_position(const DisplayObject& o, const Matrix& view_matrix, Point mouse) {
    const float ex = view_matrix.a, ey = view_matrix.d;
    // The position goes to device pixels and back, and storing it as a Point of whole units is
    // what snaps it. With a view scale of 1 and an object at the origin, 105 twips is 5.25 pixels,
    // is kept as 5 and comes back as 100 twips.
    Point device_twips = scale_matrix(ex, ey) * mouse;
    Point device_px = scale_matrix(0.05f) * device_twips;
    Matrix l = scale_matrix(ex * 0.05f, ey * 0.05f) * local_to_global_matrix(o);
    // The matrix maps local twips to device pixels, so its inverse gives local twips. Without an
    // inverse the result stays in device pixels.
    if (auto inv = invert(l)) return *inv * device_px;
    return device_px;
}

Rect bounds_in_space_of(const Rect& r, const DisplayObject& from, const DisplayObject& to) {
    if (!is_valid(r)) return invalid_rect();
    Matrix f = local_to_global_matrix(from);
    // If the target space can't be inverted, identity is used and the result stays in global
    // coordinates.
    Matrix t = invert(local_to_global_matrix(to)).value_or(Matrix::identity());
    // All four corners are needed: under rotation or skew, any of them can become an extreme of
    // the new rectangle.
    Point corners[4] = {{r.x_min, r.y_min}, {r.x_max, r.y_min}, {r.x_min, r.y_max}, {r.x_max, r.y_max}};
    Rect out = invalid_rect();
    for (auto& c : corners) {
        Point q = t * (f * c);
        Rect one{q.x, q.x, q.y, q.y};
        out = rect_union(out, one);
    }
    return out;
}

// --- hit tests ---

namespace {

// Descend means the entry alone can't decide, and SubtreeWalk::hit() goes on to its children.
enum class Start : std::uint8_t { Miss, Hit, Descend };

// A clip's own drawing, under the clip's matrix and its own scroll rectangle.
bool clip_drawing_hit(const SubtreeWalk::Entry& e, Point p) {
    const Drawing* d = drawing_of(e.obj);
    if (!d) return false;
    Matrix m = e.m;
    const auto& b = e.obj.base();
    // Entries carry matrices without their own scroll shift, to match their bounds, so exact tests
    // add it here and in start_entry().
    if (has_scroll(b)) m = m * translation(-b.rare->scroll_rect->x_min.get(), -b.rare->scroll_rect->y_min.get());
    return drawing_hit_under(*d, p, m);
}

// The test of one entry that needs nothing of its children.
Start start_entry(UpdateContext& ctx, const SubtreeWalk::Entry& e, Point p, std::uint8_t o) {
    // `p` is global for a walk that began with a global matrix. Bounds are checked before the
    // exact tests, so most of the cost falls on points that are near the object.
    const DisplayObject& d = e.obj;
    bool skip_invisible = (o & hit::SKIP_INVISIBLE) != 0;
    switch (d.kind()) {
        case Kind::Avm2Button: return avm2_button_hit(ctx, d, p, o) ? Start::Hit : Start::Miss;
        // An ActionScript 2 style button is decided by its children alone; neither its visibility
        // nor its bounds are looked at here.
        case Kind::Avm1Button: return Start::Descend;
        case Kind::Graphic: {
            if (skip_invisible && !visible(d)) return Start::Miss;
            Matrix m = e.m;
            const auto& b = d.base();
            if (has_scroll(b))
                m = m * translation(-b.rare->scroll_rect->x_min.get(), -b.rare->scroll_rect->y_min.get());
            return graphic_hit(d, p, m, e.bounds) ? Start::Hit : Start::Miss;
        }
        case Kind::MorphShape: {
            if (skip_invisible && !visible(d)) return Start::Miss;
            auto* morph = display_kinds(ctx).morph_shape.get();
            if (!morph || !rect_contains(e.bounds, p)) return Start::Miss;
            Matrix m = e.m;
            const auto& b = d.base();
            if (has_scroll(b))
                m = m * translation(-b.rare->scroll_rect->x_min.get(), -b.rare->scroll_rect->y_min.get());
            auto inv = invert(m);
            return inv && morph->local_hit(d, *inv * p, *inv) ? Start::Hit : Start::Miss;
        }
        case Kind::Text: {
            if (skip_invisible && !visible(d)) return Start::Miss;
            if (!rect_contains(e.bounds, p)) return Start::Miss;
            // Advanced rendering is hit anywhere inside the bounds.
            if (d.as<StaticTextRecord>()->render_settings.use_advanced_rendering) return Start::Hit;
            Matrix m = e.m;
            const auto& b = d.base();
            if (has_scroll(b))
                m = m * translation(-b.rare->scroll_rect->x_min.get(), -b.rare->scroll_rect->y_min.get());
            return static_text_glyph_hit(ctx, d, p, m) ? Start::Hit : Start::Miss;
        }
        case Kind::MovieClip: {
            const auto& b = d.base();
            // A hidden clip that has a maskee is still tested, because the masker test below
            // passes SKIP_INVISIBLE and would otherwise miss every hidden mask.
            if (skip_invisible && !visible(d) && !b.maskee) return Start::Miss;
            if ((o & hit::SKIP_MASK) && b.maskee) return Start::Miss;
            if (!rect_contains(e.bounds, p)) return Start::Miss;
            // The masker may sit anywhere in the tree, so it gets a walk of its own from the same
            // point. That call uses native stack; past the guard's line the masked clip misses.
            if (b.masker && (too_deep() || !hit_test_shape(ctx, *b.masker, p, hit::SKIP_INVISIBLE))) return Start::Miss;
            // Without children only the clip's own drawing counts, though the bounds tested above
            // cover the children too.
            if (o & hit::SKIP_CHILDREN) return clip_drawing_hit(e, p) ? Start::Hit : Start::Miss;
            return Start::Descend;
        }
        default:
            if (skip_invisible && !visible(d)) return Start::Miss;
            return rect_contains(e.bounds, p) ? Start::Hit : Start::Miss;
    }
}

}  // namespace

// Answers from the entries made by build() with `for_hit_test` set, using frames on a heap stack
// in place of recursion. Children are tried first, and a clip's own drawing only when none of them
// is hit.
bool SubtreeWalk::hit(UpdateContext& ctx, Point p, std::uint8_t options) const {
    // The clip-depth masks in force in a clip: children up to a layer's clip
    // depth count only where its mask is hit.
    struct Layer {
        std::int32_t clip_depth;
        bool hit;
    };
    // Each frame is a clip or button whose children are tried in render order.
    struct Frame {
        std::uint32_t index;
        std::uint32_t next;
        std::uint32_t end;
        bool clip;
        std::uint8_t options;  // for its children: a mask's subtree skips masks only
        std::vector<Layer> layers = {};
        bool testing_layer = false;  // the child being tested is the top layer's mask
    };
    std::vector<Frame> stack;
    auto push = [&](std::uint32_t i, std::uint8_t o) {
        // An entry's descendants follow it directly, so its children lie in i + 1 up to i + size;
        // a size of 1 gives an empty range.
        stack.push_back(Frame{i, i + 1, i + entries[i].size, entries[i].obj.kind() == Kind::MovieClip, o});
    };
    switch (start_entry(ctx, entries[0], p, options)) {
        case Start::Hit: return true;
        case Start::Miss: return false;
        case Start::Descend: push(0, options); break;
    }
    // A child of the top frame finished with r; a hit finishes its parent too.
    // Gives the whole answer once the stack is empty.
    auto deliver = [&](bool r) -> std::optional<bool> {
        while (!stack.empty()) {
            Frame& f = stack.back();
            // The finished child was a mask: its result decides the layer and goes no further up,
            // as a mask doesn't make its clip hit.
            if (f.testing_layer) {
                f.layers.back().hit = r;
                f.testing_layer = false;
                return std::nullopt;
            }
            // A miss leaves the parent to try its next child, while a hit completes the parent and
            // climbs on.
            if (!r) return std::nullopt;
            stack.pop_back();
        }
        return r;
    };
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.end) {
            // No child hit: a clip's own drawing decides.
            bool own = f.clip && clip_drawing_hit(entries[f.index], p);
            stack.pop_back();
            if (auto done = deliver(own)) return *done;
            continue;
        }
        std::uint32_t i = f.next;
        // Steps over the child's whole subtree to its next sibling. This must happen before a
        // push, which may move the frames and leave `f` dangling.
        f.next += entries[i].size;
        const auto& cb = entries[i].obj.base();
        bool under_missed_layer = false;
        // A mask with clip depth 5 governs the following siblings up to depth 5; one at depth 6
        // drops the layer. Looking at the top layer is enough, because a mask under a missed layer
        // is recorded as missed itself.
        if (f.clip) {
            while (!f.layers.empty() && f.layers.back().clip_depth < cb.depth) f.layers.pop_back();
            under_missed_layer = !f.layers.empty() && !f.layers.back().hit;
            if (cb.clip_depth > 0 && allow_as_mask(entries[i].obj)) {
                // A mask is never hit itself; under a missed layer it misses too.
                f.layers.push_back(Layer{cb.clip_depth, false});
                if (under_missed_layer) continue;
                // Set before push() for the same reason as the advance above: `f` can't be used
                // after it. The cases that need no descent clear it again.
                f.testing_layer = true;
                switch (start_entry(ctx, entries[i], p, hit::SKIP_MASK)) {
                    case Start::Hit: f.layers.back().hit = true, f.testing_layer = false; break;
                    case Start::Miss: f.testing_layer = false; break;
                    case Start::Descend: push(i, hit::SKIP_MASK); break;
                }
                continue;
            }
        }
        if (under_missed_layer) continue;
        std::uint8_t o = f.options;
        switch (start_entry(ctx, entries[i], p, o)) {
            case Start::Hit:
                if (auto done = deliver(true)) return *done;
                break;
            case Start::Miss: break;
            case Start::Descend: push(i, o); break;
        }
    }
    return false;
}

// Tests a global point against the object and its subtree. An ActionScript 3 button goes to its
// state, an ActionScript 1 button is hit when any child is, each with its own walk, and the rest
// use one walk from the object.
bool hit_test_shape(UpdateContext& ctx, const DisplayObject& o, Point global, std::uint8_t options) {
    if (o.kind() == Kind::Avm2Button) return avm2_button_hit(ctx, o, global, options);
    if (o.kind() == Kind::Avm1Button) {
        const auto* c = container_of(o);
        auto list = c->render_list();
        for (const auto& child : *list)
            if (hit_test_shape(ctx, child, global, options)) return true;
        return false;
    }
    SubtreeWalk::Scratch walk;
    // The own scroll shift is left out because bounds need the matrix without it; build() and the
    // entry tests add the shift where content is concerned.
    walk->build(o, local_to_global_matrix_without_own_scroll_rect(o), BoundsMode::Content, true);
    return walk->hit(ctx, global, options);
}

// A mouse-pick test for a caller that already has the parent's full matrix. Graphics use it to
// save the climb to the stage; the other kinds work out their matrices themselves.
bool hit_test_shape_under(UpdateContext& ctx, const DisplayObject& o, Point global, const Matrix& parent) {
    switch (o.kind()) {
        case Kind::Avm1Button:
        case Kind::MorphShape:
        case Kind::MovieClip:
        case Kind::Text: return hit_test_shape(ctx, o, global, hit::MOUSE_PICK);
        case Kind::Avm2Button: return visible(o) && avm2_button_hit(ctx, o, global, hit::MOUSE_PICK);
        case Kind::Graphic: {
            if (!visible(o)) return false;
            Matrix without = o.base().has(flag::HAS_SCROLL_RECT) ? local_to_global_matrix_without_own_scroll_rect(o)
                                                                 : parent * o.base().matrix;
            return graphic_hit(o, global, local_to_global_matrix_under(o, parent),
                               bounds_with_transform(o, without, BoundsMode::Content));
        }
        default:
            // The remaining kinds have no finer shape here: a visible one is hit anywhere inside
            // its bounds.
            if (!visible(o)) return false;
            return rect_contains(
                bounds_with_transform(o, local_to_global_matrix_without_own_scroll_rect(o), BoundsMode::Content),
                global);
    }
}

// An object refused here is treated by SubtreeWalk::hit() as an ordinary child, even with a clip
// depth, and so hides nothing. Empty clips and buttons with no drawing are refused, as are edit
// texts.
bool allow_as_mask(const DisplayObject& o) {
    switch (o.kind()) {
        case Kind::Avm1Button:
        case Kind::MovieClip: return container_of(o)->num_children() > 0 || drawing_of(o) != nullptr;
        case Kind::EditText: return false;
        case Kind::Avm2Button: {
            auto s = o.as<Avm2ButtonRecord>()->current();
            // The state must itself be a container with children: a single shape as the state
            // doesn't qualify.
            if (!s || !s->is_container()) return false;
            return container_of(*s)->num_children() > 0;
        }
        default: return true;
    }
}

}  // namespace pennon_display

/*
 * Exchanges the definition behind an object that stays in place on the display list, and judges
 * whether motion between the old and the new picture would be misleading. The judgement works on a
 * snapshot of id, content bounds and matrix, which has to be taken before the object changes, and
 * compares the centres of the old and new content.
 */
#include "core/timeline/character_swap.hpp"

#include <cmath>

#include "core/display/ops.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/morph_shape_object.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {

void swap_character(UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child, std::uint16_t id) {
    switch (child.kind()) {
        case Kind::Graphic:
            // The object itself stays and only its shared definition is replaced. An id with no
            // graphic definition leaves the old shape showing.
            if (auto g = graphic_definition(ctx, clip, id))
                child.as<pennon_display::GraphicRecord>().write(ctx.mc).shared = std::move(g);
            break;
        case Kind::MorphShape: {
            auto library = movie_library(ctx, clip);
            const auto* c = library ? (*library)->character_by_id(id) : nullptr;
            std::optional<DisplayObject> entry;
            // The entry stays empty when there is no library, the id is unknown or it names
            // something other than a morph shape; the replace is still called with the new id.
            if (const auto* m = c ? std::get_if<pennon_display::character::MorphShape>(c) : nullptr) entry = m->object;
            replace_morph_with(ctx, child, id, entry);
            break;
        }
        // Other kinds keep their character.
        default: break;
    }
}

// Stage and loader objects share one fixed id and text lines another, so two occupants of such a
// kind compare as the same character.
std::uint16_t swap_character_id(const DisplayObject& o) {
    switch (o.kind()) {
        case Kind::Stage:
        case Kind::LoaderDisplay: return 65535;
        case Kind::TextLine: return 0;
        default: return character_id(o).value_or(o.base().character_id);
    }
}

// The three values are copied out, so later changes to the child do not reach the snapshot.
SwapBefore SwapBefore::of(const DisplayObject& child) {
    return {swap_character_id(child), pennon_display::self_bounds(child, pennon_display::BoundsMode::Content),
            child.base().matrix};
}

namespace {

// A box of zero width or height counts as empty too, since it has no content whose centre could be
// compared.
bool is_empty(const pennon_display::Rect& r) {
    return !pennon_display::is_valid(r) || r.x_min.get() >= r.x_max.get() || r.y_min.get() >= r.y_max.get();
}

struct Centre {
    double x = 0, y = 0;
};

// The centre of the box around the rectangle's corners mapped by `m`, each
// coordinate rounded to the twip (halves to even) before the translation.
Centre mapped_centre(const pennon_display::Rect& r, const pennon_render::Matrix& m) {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The first corner seeds all four limits. Starting from the zeros instead would pull the
    // origin into every box.
    bool first = true;
    for (const std::int32_t x : {r.x_min.get(), r.x_max.get()})
        for (const std::int32_t y : {r.y_min.get(), r.y_max.get()}) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const double px = static_cast<double>(std::nearbyint(m.a * fx + m.c * fy)) + m.tx.get();
            const double py = static_cast<double>(std::nearbyint(m.b * fx + m.d * fy)) + m.ty.get();
            if (first) x0 = x1 = px, y0 = y1 = py, first = false;
            x0 = std::min(x0, px), x1 = std::max(x1, px);
            y0 = std::min(y0, py), y1 = std::max(y1, py);
        }
    // For a box from 0 to 100 by 0 to 40 under a matrix that only moves by 20 in x, the limits are
    // 20 to 120 and 0 to 40, so the centre is (70, 20).
    return {(x0 + x1) / 2, (y0 + y1) / 2};
}

double distance(Centre a, Centre b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

bool SwapBefore::slides(const DisplayObject& x) const {
    if (swap_character_id(x) == id) return false;
    const auto own = pennon_display::self_bounds(x, pennon_display::BoundsMode::Content);
    // With no content on one side there is no distance to measure, so a changed id alone decides.
    if (is_empty(own) || is_empty(bounds)) return true;
    const Centre a = mapped_centre(bounds, matrix);
    const Centre b = mapped_centre(own, matrix);
    const Centre c = mapped_centre(own, x.base().matrix);
    // Say the old content spans x 0 to 100 unmoved, and the new spans 200 to 300 with a matrix
    // moving it by -200. Then a is 50, b is 250 and c is 50, and 200 > 0 reports a slide. If both
    // span 0 to 100 and the new matrix moves by 30, b is 50 and c is 80, and 0 > 30 does not.
    return distance(a, b) > distance(a, c);
}

}  // namespace pennon_timeline

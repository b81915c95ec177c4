/*
 * Works out where drawing commands can land, in twips, and from that how much room a blend group
 * needs. Each command's matrix gives a rectangle, and reach_of() joins these while following the
 * masks. blend_room() then picks the cheapest way: draw straight onto the target, use a small
 * atlas place, use a layer of its own, or do nothing. Results must err on the large side, since
 * drawing outside a chosen region would be lost; where no bound is known, the functions return
 * nullopt.
 */
#include "render/damage/blend_geometry.hpp"
#include "swf/value_types.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace pennon_render::damage {

namespace {

using swf::Twips;

// One pixel in twips, as x_min, x_max, y_min, y_max. Draw matrices scale this square up to the
// drawn size, so matrix * PIXEL_SQUARE is the area drawn.
constexpr TwipsRect PIXEL_SQUARE{Twips{0}, Twips{20}, Twips{0}, Twips{20}};

// Converting an out-of-range double or NaN to an integer is undefined in C++, so those cases are
// settled first. Anything else is truncated towards zero.
std::int32_t saturate_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// A double holds the sum of two 32-bit integers exactly, so only the final conversion can
// saturate.
std::int32_t sat_add(std::int32_t a, std::int32_t b) {
    return saturate_i32(static_cast<double>(a) + static_cast<double>(b));
}

// Moves all four edges outwards by `by` twips. Callers test is_valid() first, so that an invalid
// rectangle isn't turned into one that looks real.
TwipsRect grown(const TwipsRect& r, std::int32_t by) {
    return {Twips{sat_add(r.x_min.get(), -by)}, Twips{sat_add(r.x_max.get(), by)}, Twips{sat_add(r.y_min.get(), -by)},
            Twips{sat_add(r.y_max.get(), by)}};
}

// Whole twips, halves away from zero.
Twips snap_to_pixel(Twips t) { return Twips{saturate_i32(std::round(t.to_pixels()) * swf::Twips::kTwipsPerPixel)}; }

// Drawing lasts from PushMask to ActivateMask, Active until DeactivateMask, and Removing until
// PopMask.
enum class MaskPhase : std::uint8_t { Drawing, Active, Removing };

// `rect` grows as the mask's shape is drawn and then clips what is drawn while the mask is active.
struct OpenMask {
    TwipsRect rect = INVALID_TWIPS_RECT;
    MaskPhase phase = MaskPhase::Drawing;
};

// Commands that draw directly, with no nested list, mask step or Stage3D picture.
bool simple_draw(const Command& c) {
    return std::holds_alternative<cmd::RenderBitmap>(c) || std::holds_alternative<cmd::RenderShape>(c) ||
           std::holds_alternative<cmd::DrawRect>(c) || std::holds_alternative<cmd::DrawLine>(c) ||
           std::holds_alternative<cmd::DrawLineRect>(c);
}

}  // namespace

// Always rounds just the position. Auto acts only on an unrotated bitmap whose scale is within
// 0.001 of 1, and then also sets the scale to exactly 1. A tx of 30 twips is 1.5 pixels and
// becomes 40.
Matrix snapped_matrix(const Matrix& m, PixelSnapping snapping) {
    Matrix out = m;
    bool snap = snapping == PixelSnapping::Always;
    if (snapping == PixelSnapping::Auto && m.b == 0.0f && m.c == 0.0f && m.a >= 0.999f && m.a <= 1.001f &&
        m.d >= 0.999f && m.d <= 1.001f) {
        out.a = 1.0f;
        out.d = 1.0f;
        snap = true;
    }
    if (snap) {
        out.tx = snap_to_pixel(m.tx);
        out.ty = snap_to_pixel(m.ty);
    }
    return out;
}

Matrix bitmap_draw_matrix(const Matrix& m, PixelSnapping snapping, const PixelRegion& region) {
    // Snapping has to come before the size is multiplied in, because Auto looks for a scale near
    // 1. A 64 by 32 region at scale 1 ends with a = 64 and d = 32, which maps the pixel square to
    // 1280 by 640 twips.
    Matrix out = snapped_matrix(m, snapping);
    const auto w = static_cast<float>(region.width());
    const auto h = static_cast<float>(region.height());
    out.a *= w;
    out.b *= w;
    out.c *= h;
    out.d *= h;
    return out;
}

TwipsRect shape_reach_by(const ShapeExtent& shape, const Matrix& m) {
    TwipsRect local = shape.bounds;
    // Once the shape is built, its vertices may reach past the declared bounds, so both are
    // joined.
    if (shape.built && shape.vertex_bounds) local = twips_union(local, *shape.vertex_bounds);
    if (!is_valid(local)) return INVALID_TWIPS_RECT;
    TwipsRect r = m * local;
    if (shape.stroke_reach && is_valid(r)) {
        const float g = shape.stroke_reach->pixels(m.a, m.b, m.c, m.d);
        if (g > 0.0f) {
            // Rounded up to whole twips: 1.5 pixels of stroke add 30. The cap of 1000000 pixels
            // keeps the result at 20000000 twips, well inside 32 bits.
            const double l = std::ceil(std::min(static_cast<double>(g), 1000000.0) * swf::Twips::kTwipsPerPixel);
            r = grown(r, saturate_i32(l));
        }
    }
    return r;
}

// Gives the bounds of a command known not to paint a pixel twice by itself, or nullopt if that
// can't be told. Lines, nested lists, shapes with more than a single fill and anything with a tz
// fall in the second group.
std::optional<TwipsRect> bounds_of_draw_without_overlap(const Command& command, const ShapeExtents& shapes) {
    if (const auto* bitmap = std::get_if<cmd::RenderBitmap>(&command)) {
        if (bitmap->transform.tz != 0.0) return std::nullopt;
        return bitmap_draw_matrix(bitmap->transform.matrix, bitmap->pixel_snapping, bitmap->region) * PIXEL_SQUARE;
    }
    if (const auto* rect = std::get_if<cmd::DrawRect>(&command)) return rect->matrix * PIXEL_SQUARE;
    if (const auto* shape = std::get_if<cmd::RenderShape>(&command)) {
        if (shape->transform.tz != 0.0) return std::nullopt;
        const ShapeExtent extent = shapes.extent(shape->shape);
        if (!extent.single_fill) return std::nullopt;
        return shape_reach_by(extent, shape->transform.matrix);
    }
    return std::nullopt;
}

// If two draws of a group overlapped, blending them one by one would apply the mode twice there,
// so only groups proved apart may skip the layer.
bool draws_without_overlap(std::span<const Command> commands, const ShapeExtents& shapes) {
    // The limit matches the array below and keeps the pairwise test to 28 comparisons.
    if (commands.empty() || commands.size() > 8) return false;
    TwipsRect rects[8];
    for (std::size_t i = 0; i < commands.size(); ++i) {
        auto r = bounds_of_draw_without_overlap(commands[i], shapes);
        if (!r) return false;
        // A pixel of margin on each side leaves room for soft edges. Squares at x 0 to 20 and 50
        // to 70 grow to 40 and 30 on their facing sides, so they count as overlapping.
        rects[i] = is_valid(*r) ? grown(*r, 20) : *r;
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const TwipsRect& a = rects[i];
        if (!is_valid(a)) continue;
        for (std::size_t j = i + 1; j < commands.size(); ++j) {
            const TwipsRect& b = rects[j];
            // Edges that merely touch count as an overlap.
            if (a.x_min <= b.x_max && a.x_max >= b.x_min && a.y_min <= b.y_max && a.y_max >= b.y_min) return false;
        }
    }
    return true;
}

// An invalid rectangle means that nothing is drawn; nullopt means that the reach is unknown. The
// case numbers are positions in the Command variant, so a change to its order must be made here
// too.
std::optional<TwipsRect> reach_of(std::span<const Command> commands, const ShapeExtents& shapes) {
    TwipsRect reach = INVALID_TWIPS_RECT;
    std::vector<OpenMask> masks;
    for (const Command& c : commands) {
        TwipsRect r = INVALID_TWIPS_RECT;
        switch (c.index()) {
            case 0: {  // RenderBitmap
                // A bitmap covers just its own rectangle, so the helper's bounds serve as its
                // reach; it fails only for a tz.
                auto b = bounds_of_draw_without_overlap(c, shapes);
                if (!b) return std::nullopt;
                r = *b;
                break;
            }
            case 1:  // RenderStage3D
                return std::nullopt;
            case 2: {  // RenderShape
                const auto& shape = std::get<cmd::RenderShape>(c);
                if (shape.transform.tz != 0.0) return std::nullopt;
                r = shape_reach_by(shapes.extent(shape.shape), shape.transform.matrix);
                break;
            }
            case 3: {  // RenderAlphaMask: only the maskee can show
                auto inner = reach_of(commands_of(std::get<cmd::RenderAlphaMask>(c).maskee), shapes);
                if (!inner) return std::nullopt;
                r = *inner;
                break;
            }
            case 4: r = std::get<cmd::DrawRect>(c).matrix * PIXEL_SQUARE; break;
            case 5:
            case 6: {
                const Matrix& m =
                    c.index() == 5 ? std::get<cmd::DrawLine>(c).matrix : std::get<cmd::DrawLineRect>(c).matrix;
                r = m * PIXEL_SQUARE;
                // Lines get a pixel more on each side, since their thickness isn't in the matrix.
                if (is_valid(r)) r = grown(r, 20);
                break;
            }
            // Mask steps draw nothing themselves, so they go straight on to the next command.
            case 7: masks.push_back({}); continue;
            case 8:
                if (!masks.empty()) masks.back().phase = MaskPhase::Active;
                continue;
            case 9:
                if (!masks.empty()) masks.back().phase = MaskPhase::Removing;
                continue;
            case 10:
                if (!masks.empty()) masks.pop_back();
                continue;
            default: {  // Blend
                const auto& blend = std::get<cmd::Blend>(c);
                if (blend.mode.is_shader()) return std::nullopt;
                auto inner = reach_of(commands_of(blend.commands), shapes);
                if (!inner) return std::nullopt;
                // Joined with the recorded bounds, so the result covers whichever of the two
                // reaches further.
                r = twips_union(*inner, blend.bounds);
                break;
            }
        }
        bool dropped = false;
        // Goes from the innermost mask outwards. Active masks clip the draw; the first one still
        // being drawn takes what is left into its own rectangle and ends the walk. So a draw under
        // an active mask inside an outer masker is clipped, widens the outer mask and doesn't
        // count as visible. Draws that remove a mask are dropped.
        for (auto it = masks.rbegin(); it != masks.rend(); ++it) {
            if (it->phase == MaskPhase::Active) {
                r = twips_intersection(r, it->rect);
                continue;
            }
            if (it->phase == MaskPhase::Drawing) it->rect = twips_union(it->rect, r);
            dropped = true;
            break;
        }
        if (!dropped) reach = twips_union(reach, r);
    }
    return reach;
}

// Turns the reach into whole pixels relative to the target, or nullopt if none of it lies on the
// target.
std::optional<Rect> layer_region(const TwipsRect& reach, const TargetPlace& target) {
    if (!is_valid(reach)) return std::nullopt;
    struct Axis {
        std::int64_t start, size;
    };
    auto axis = [](std::int32_t lo_twips, std::int32_t hi_twips, std::int32_t origin,
                   std::uint32_t extent) -> std::optional<Axis> {
        const double size = extent;
        const double lo = std::max(std::floor(swf::Twips{lo_twips}.to_pixels()) - origin, 0.0);
        const double hi = std::min(std::ceil(swf::Twips{hi_twips}.to_pixels()) - origin, size);
        if (hi <= lo) return std::nullopt;
        const auto e = static_cast<std::int64_t>(hi - lo);
        // Sizes are rounded up to a power of two of at least 64, so reaches of 65 to 128 pixels
        // all ask for 128. The target's extent is the upper limit.
        auto s = static_cast<std::int64_t>(std::bit_ceil(static_cast<std::uint64_t>(std::max<std::int64_t>(e, 64))));
        s = std::min<std::int64_t>(s, extent);
        auto start = static_cast<std::int64_t>(lo);
        // Spare room allows a pixel before the reach. On an 800-pixel target, 100 to 200 gives
        // size 128 from 99 to 227.
        if (s != e) start = std::max<std::int64_t>(start - 1, 0);
        // Pulls the region back inside the target: 750 to 800 gets size 64 and starts at 736, not
        // 749.
        start = std::min<std::int64_t>(start, std::int64_t{extent} - s);
        return Axis{start, s};
    };
    auto x = axis(reach.x_min.get(), reach.x_max.get(), target.x, target.width);
    auto y = axis(reach.y_min.get(), reach.y_max.get(), target.y, target.height);
    if (!x || !y) return std::nullopt;
    auto edge = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX)); };
    return Rect{edge(x->start), edge(y->start), edge(x->start + x->size), edge(y->start + y->size)};
}

// `reach` has to cover all that the group can draw, because the region for a layer or atlas place
// is cut from it.
BlendRoom blend_room(const RenderBlendMode& mode, std::span<const Command> commands, const TwipsRect& reach,
                     const BlendSwitches& switches, const TargetPlace& target, const ShapeExtents& shapes) {
    auto whole = [&] {
        auto edge = [](std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, INT32_MAX)); };
        return Rect{0, 0, edge(target.width), edge(target.height)};
    };
    // A shader's result isn't bounded by what the group draws, so it gets the whole target.
    if (mode.is_shader()) return {BlendRoom::Kind::Layer, whole()};

    const bool complex_direct = switches.direct_exists || (target.opaque && switches.advanced_usable);
    bool try_direct = false;
    switch (mode.builtin) {
        case BlendMode::Normal:
        case BlendMode::Layer:
        case BlendMode::Screen:
        case BlendMode::Add:
        case BlendMode::Subtract: try_direct = true; break;
        case BlendMode::Multiply:
            // On an opaque target multiply is a plain blend equation.
            try_direct = target.opaque || complex_direct;
            break;
        case BlendMode::Lighten:
        case BlendMode::Darken:
        case BlendMode::Difference:
        case BlendMode::Overlay:
        case BlendMode::HardLight: try_direct = complex_direct; break;
        case BlendMode::Invert: try_direct = switches.direct_exists; break;
        case BlendMode::Alpha:
        case BlendMode::Erase: try_direct = false; break;
    }
    // Tried before the region is worked out, as direct drawing needs none.
    if (try_direct && draws_without_overlap(commands, shapes)) return {BlendRoom::Kind::Direct, {}};

    auto r = layer_region(reach, target);
    if (!r) return {BlendRoom::Kind::Nothing, {}};
    // The atlas takes only groups of plain draws up to 256 pixels a side, and only modes that
    // could have gone direct; here overlap no longer matters, since the group is put together
    // before it is blended.
    if (try_direct && switches.layer_atlas && r->x_max - r->x_min <= 256 && r->y_max - r->y_min <= 256 &&
        std::all_of(commands.begin(), commands.end(), simple_draw))
        return {BlendRoom::Kind::Atlas, *r};
    return {BlendRoom::Kind::Layer, *r};
}

}  // namespace pennon_render::damage

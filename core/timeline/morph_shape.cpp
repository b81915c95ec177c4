/*
 * Blends a morph's start and end shapes into the shape of one ratio and keeps the results in a
 * bounded cache, least recently used out first. A request for a frame either finds it or builds it
 * from blended fills, lines and edge records; the renderer's meshes are then stored in that frame.
 * Hit tests only read the cache, so a frame must have been requested before it can be hit. The
 * frame table and the order list must hold the same ratios at all times.
 */
#include "core/timeline/morph_shape.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/hit_test.hpp"
#include "render/shape_distill.hpp"
#include "swf/value_types.hpp"

namespace pennon_timeline {

namespace {

constexpr const char* kMorphShapeTarget = "pennon::timeline::morph";

using swf::Twips;
using namespace swf::types;

// Casting an out-of-range float to an integer is undefined in C++, so the limits are tested first.
// The upper constant rounds to 2147483648 as a float, which is the first value that does not fit.
std::int32_t saturate_trunc(float x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

std::string fill_debug(const FillStyle& f) {
    if (auto c = f.get_if<swf::Color>()) return fmt::format("Color({}, {}, {}, {})", c->r, c->g, c->b, c->a);
    if (f.is<LinearGradient>()) return "LinearGradient";
    if (f.is<RadialGradient>()) return "RadialGradient";
    if (f.is<FocalGradient>()) return "FocalGradient";
    // A bitmap is the one kind left here; a new fill kind would need its own test above, or this
    // would dereference null.
    return fmt::format("Bitmap({})", f.get_if<BitmapFill>()->id);
}

// The four scale and skew terms blend in fixed point, while the translation is in twips and rounds
// like any other point.
swf::types::Matrix blend_matrix(const swf::types::Matrix& p, const swf::types::Matrix& q, MorphWeights w) {
    swf::types::Matrix m;
    m.a = swf::Fixed16::from_bits(blend_fixed(p.a.get(), q.a.get(), w));
    m.b = swf::Fixed16::from_bits(blend_fixed(p.b.get(), q.b.get(), w));
    m.c = swf::Fixed16::from_bits(blend_fixed(p.c.get(), q.c.get(), w));
    m.d = swf::Fixed16::from_bits(blend_fixed(p.d.get(), q.d.get(), w));
    m.tx = Twips{blend_point(p.tx.get(), q.tx.get(), w)};
    m.ty = Twips{blend_point(p.ty.get(), q.ty.get(), w)};
    return m;
}

struct Pen {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The control point and anchor an edge takes part with; a straight edge
// bends at its midpoint (halves toward zero).
struct Curve {
    Pen control;
    Pen anchor;
};

Curve as_curve(const ShapeRecord& r, Pen pen) {
    if (auto s = r.get_if<StraightEdge>()) {
        std::int32_t dx = s->delta.dx.get(), dy = s->delta.dy.get();
        return {{pen.x + dx / 2, pen.y + dy / 2}, {pen.x + dx, pen.y + dy}};
    }
    // Whatever is not a straight edge is read as a curve, so callers must have ruled out style
    // changes. The anchor's delta counts from the control point, not from the pen.
    auto c = r.get_if<CurvedEdge>();
    Pen control{pen.x + c->control_delta.dx.get(), pen.y + c->control_delta.dy.get()};
    return {control, {control.x + c->anchor_delta.dx.get(), control.y + c->anchor_delta.dy.get()}};
}

Pen blend_pen(Pen p, Pen q, MorphWeights w) { return {blend_point(p.x, q.x, w), blend_point(p.y, q.y, w)}; }

// Blending works on absolute positions but edge records store offsets, so results are turned back
// into deltas here.
PointDelta<Twips> delta(Pen from, Pen to) { return {Twips{to.x - from.x}, Twips{to.y - from.y}}; }

void move_pen(const StyleChangeData& d, Pen& pen) {
    // A move is an absolute position, so it replaces the pen rather than adding to it.
    if (d.move_to) pen = {d.move_to->x.get(), d.move_to->y.get()};
}

void advance_pen(const ShapeRecord& r, Pen& pen) {
    if (auto s = r.get_if<StraightEdge>()) {
        pen.x += s->delta.dx.get();
        pen.y += s->delta.dy.get();
    } else if (auto c = r.get_if<CurvedEdge>()) {
        pen.x += c->control_delta.dx.get() + c->anchor_delta.dx.get();
        pen.y += c->control_delta.dy.get() + c->anchor_delta.dy.get();
    }
}

ShapeRecord style_copy(const StyleChange& from, bool moved, Pen start_pen, Pen end_pen, MorphWeights w) {
    // All other fields come from the given record, so its style choices carry over and only the
    // move is replaced.
    StyleChangeData d = *from.data;
    if (moved) {
        Pen p = blend_pen(start_pen, end_pen, w);
        d.move_to = swf::Point<Twips>{Twips{p.x}, Twips{p.y}};
    } else {
        d.move_to.reset();
    }
    return ShapeRecord(StyleChange{Box<StyleChangeData>(std::move(d))});
}

}  // namespace

MorphWeights MorphWeights::of(std::uint16_t ratio) {
    // Ratio 65535 gives exactly 1, so the start's weight becomes exactly 0 and the end shape shows
    // unmixed.
    float r = static_cast<float>(ratio) / 65535.0f;
    return {1.0f - r, r};
}

std::int32_t blend_point(std::int32_t p, std::int32_t q, MorphWeights w) {
    float x = static_cast<float>(p) * w.w0 + static_cast<float>(q) * w.w1;
    // The offset is the largest float below 0.5, with the sign of x: 2.5 becomes 3 and -2.5
    // becomes -3. A full 0.5 would push 0.49999997 up to 1 through float rounding.
    return saturate_trunc(std::trunc(x + std::copysign(0.49999997f, x)));
}

std::int32_t blend_fixed(std::int32_t p, std::int32_t q, MorphWeights w) {
    // Weights become 16.16 as well, so 0.5 is 32768. Blending 65536 (1.0) with 131072 (2.0) at
    // half gives 32768 + 65536 = 98304, which is 1.5.
    std::int64_t w0 = saturate_trunc(w.w0 * 65536.0f);
    std::int64_t w1 = saturate_trunc(w.w1 * 65536.0f);
    // The product needs 64 bits before the shift. The halves are added unsigned because that
    // wraps, where signed overflow would be undefined.
    auto a = static_cast<std::uint32_t>((std::int64_t{p} * w0) >> 16);
    auto b = static_cast<std::uint32_t>((std::int64_t{q} * w1) >> 16);
    return static_cast<std::int32_t>(a + b);
}

std::uint8_t blend_byte(std::uint8_t p, std::uint8_t q, MorphWeights w) {
    float x = static_cast<float>(p) * w.w0 + static_cast<float>(q) * w.w1;
    // The fraction is dropped, not rounded: 10 and 15 at equal weights give 12.5, stored as 12.
    return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f));
}

Gradient lerp_gradient(const Gradient& start, const Gradient& end, float w0, float w1) {
    MorphWeights w{w0, w1};
    Gradient g;
    g.matrix = blend_matrix(start.matrix, end.matrix, w);
    g.spread = start.spread;
    g.interpolation = start.interpolation;
    // Records pair by position and the longer list's extra ones are dropped. Spread and
    // interpolation are not blended; the start's are used.
    std::size_t n = std::min(start.records.size(), end.records.size());
    g.records.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = start.records[i];
        const auto& b = end.records[i];
        g.records.push_back(
            GradientRecord{blend_byte(a.ratio, b.ratio, w),
                           swf::Color{blend_byte(a.color.r, b.color.r, w), blend_byte(a.color.g, b.color.g, w),
                                      blend_byte(a.color.b, b.color.b, w), blend_byte(a.color.a, b.color.a, w)}});
    }
    return g;
}

FillStyle lerp_fill(const FillStyle& start, const FillStyle& end, float w0, float w1) {
    MorphWeights w{w0, w1};
    if (auto a = start.get_if<swf::Color>(); a && end.is<swf::Color>()) {
        auto b = end.get_if<swf::Color>();
        return FillStyle(swf::Color{blend_byte(a->r, b->r, w), blend_byte(a->g, b->g, w), blend_byte(a->b, b->b, w),
                                    blend_byte(a->a, b->a, w)});
    }
    if (auto a = start.get_if<LinearGradient>(); a && end.is<LinearGradient>())
        return FillStyle(LinearGradient{lerp_gradient(a->gradient, end.get_if<LinearGradient>()->gradient, w0, w1)});
    if (auto a = start.get_if<RadialGradient>(); a && end.is<RadialGradient>())
        return FillStyle(RadialGradient{lerp_gradient(a->gradient, end.get_if<RadialGradient>()->gradient, w0, w1)});
    if (auto a = start.get_if<FocalGradient>(); a && end.is<FocalGradient>()) {
        auto b = end.get_if<FocalGradient>();
        // Turns a weight into 8.8 fixed point, clamped to what 16 bits hold. At equal weights both
        // are 128, so focal points of 128 (0.5) and 256 (1.0) give 64 + 128 = 192, or 0.75.
        auto f = [](float x) {
            return static_cast<std::int32_t>(static_cast<std::int16_t>(std::clamp(x * 256.0f, -32768.0f, 32767.0f)));
        };
        auto focal =
            static_cast<std::int16_t>(static_cast<std::uint16_t>((std::int32_t{a->focal_point.get()} * f(w0)) >> 8) +
                                      static_cast<std::uint16_t>((std::int32_t{b->focal_point.get()} * f(w1)) >> 8));
        return FillStyle(FocalGradient{lerp_gradient(a->gradient, b->gradient, w0, w1), swf::Fixed8::from_bits(focal)});
    }
    if (auto a = start.get_if<BitmapFill>(); a && end.is<BitmapFill>()) {
        // The bitmap id and the other settings are the start's; only the matrix is blended.
        BitmapFill out = *a;
        out.matrix = blend_matrix(a->matrix, end.get_if<BitmapFill>()->matrix, w);
        return FillStyle(out);
    }
    PENNON_WARN(kMorphShapeTarget, "Unexpected morph shape fill style combination: {}, {}", fill_debug(start),
                fill_debug(end));
    return start;
}

std::vector<ShapeRecord> blend_records(const std::vector<ShapeRecord>& start, const std::vector<ShapeRecord>& end,
                                       MorphWeights w) {
    std::vector<ShapeRecord> out;
    out.reserve(std::max(start.size(), end.size()));
    std::size_t i = 0, j = 0;
    // The pens hold each side's own unblended position; blending is done only when a record is
    // written.
    Pen sp, ep;
    while (i < start.size() && j < end.size()) {
        const ShapeRecord& s = start[i];
        const ShapeRecord& e = end[j];
        auto ss = s.get_if<StyleChange>();
        auto es = e.get_if<StyleChange>();
        if (ss && es) {
            move_pen(*ss->data, sp);
            move_pen(*es->data, ep);
            // A move on either side is enough to write one. The side without a move adds its pen's
            // present position to the blend.
            out.push_back(style_copy(*ss, ss->data->move_to || es->data->move_to, sp, ep, w));
            ++i, ++j;
        } else if (ss) {
            move_pen(*ss->data, sp);
            out.push_back(style_copy(*ss, ss->data->move_to.has_value(), sp, ep, w));
            ++i;
        } else if (es) {
            move_pen(*es->data, ep);
            out.push_back(style_copy(*es, es->data->move_to.has_value(), sp, ep, w));
            ++j;
        } else {
            Pen p = blend_pen(sp, ep, w);
            auto sl = s.get_if<StraightEdge>();
            auto el = e.get_if<StraightEdge>();
            if (sl && el) {
                // End points are blended as absolute positions, and the next edge starts from the
                // same blended point. Rounding therefore never adds up along the outline, and
                // joined edges stay joined.
                Pen q = blend_pen({sp.x + sl->delta.dx.get(), sp.y + sl->delta.dy.get()},
                                  {ep.x + el->delta.dx.get(), ep.y + el->delta.dy.get()}, w);
                out.push_back(ShapeRecord(StraightEdge{delta(p, q)}));
            } else {
                // If either side is curved, the straight one is treated as a curve so that control
                // points and anchors can pair.
                Curve a = as_curve(s, sp);
                Curve b = as_curve(e, ep);
                Pen c = blend_pen(a.control, b.control, w);
                Pen an = blend_pen(a.anchor, b.anchor, w);
                out.push_back(ShapeRecord(CurvedEdge{delta(p, c), delta(c, an)}));
            }
            // Each pen moves by its own side's unblended delta, and only after the blend above has
            // used the old positions.
            advance_pen(s, sp);
            advance_pen(e, ep);
            ++i, ++j;
        }
    }
    return out;
}

std::shared_ptr<MorphShapeShared> MorphShapeShared::from_tag(DefineMorphShape tag) {
    // The constructor is private and std::make_shared could not reach it, hence the plain new.
    return std::shared_ptr<MorphShapeShared>(new MorphShapeShared(std::move(tag)));
}

std::shared_ptr<MorphFrame> MorphShapeShared::build(std::uint16_t ratio) const {
    MorphWeights w = MorphWeights::of(ratio);
    const auto& s = tag_.start;
    const auto& e = tag_.end;
    auto frame = std::make_shared<MorphFrame>();
    Shape& shape = frame->shape;
    shape.version = 4;
    shape.id = 0;
    shape.flags = ShapeFlag{ShapeFlag::HAS_SCALING_STROKES};
    // Styles pair by position and the excess is dropped, so the kept ones stay at the index the
    // records use for them.
    std::size_t fills = std::min(s.fill_styles.size(), e.fill_styles.size());
    for (std::size_t k = 0; k < fills; ++k)
        shape.styles.fill_styles.push_back(lerp_fill(s.fill_styles[k], e.fill_styles[k], w.w0, w.w1));
    std::size_t lines = std::min(s.line_styles.size(), e.line_styles.size());
    for (std::size_t k = 0; k < lines; ++k) {
        // Starts as a copy of the start's line, so everything but width, fill and the fill flag is
        // taken from there.
        LineStyle l = s.line_styles[k];
        l.width = Twips{blend_point(s.line_styles[k].width.get(), e.line_styles[k].width.get(), w)};
        l.fill_style = lerp_fill(s.line_styles[k].fill_style, e.line_styles[k].fill_style, w.w0, w.w1);
        // The flag has to agree with the blended fill: cleared for a plain colour, set for
        // gradients and bitmaps.
        if (l.fill_style.is<swf::Color>()) l.flags.bits &= static_cast<std::uint16_t>(~LineStyleFlag::HAS_FILL);
        else l.flags.bits |= LineStyleFlag::HAS_FILL;
        shape.styles.line_styles.push_back(std::move(l));
    }
    shape.shape = blend_records(s.shape, e.shape, w);
    // Needs the blended records from the line above, since the bounds are measured from them and
    // not blended from the tag's bounds.
    shape.shape_bounds = pennon_render::calculate_shape_bounds(shape.shape);
    shape.edge_bounds = shape.shape_bounds;
    return frame;
}

std::shared_ptr<const MorphFrame> MorphShapeShared::get_frame(std::uint16_t ratio) {
    if (auto it = frames_.find(ratio); it != frames_.end()) {
        // Splicing moves the list node to the front without invalidating the iterator stored in
        // the slot.
        order_.splice(order_.begin(), order_, it->second.order);
        return it->second.frame;
    }
    // Room is made before the new ratio goes in, so the count never passes the bound. The table
    // entry is erased first because its key is read from the list's last node.
    if (frames_.size() >= MAX_FRAMES) {
        frames_.erase(order_.back());
        order_.pop_back();
    }
    order_.push_front(ratio);
    auto frame = build(ratio);
    // The slot remembers the node just pushed to the front, so a later hit can move it without
    // searching the list.
    frames_.emplace(ratio, Slot{frame, order_.begin()});
    return frame;
}

std::shared_ptr<const MorphFrame> MorphShapeShared::find_frame(std::uint16_t ratio) const {
    // The order list is left alone, so looking a frame up this way does not protect it from
    // eviction.
    auto it = frames_.find(ratio);
    return it == frames_.end() ? nullptr : it->second.frame;
}

pennon_render::ShapeHandle MorphShapeShared::make(pennon_render::RenderBackend& backend,
                                                  pennon_render::BitmapSource& bitmaps, const MorphFrame& frame,
                                                  float scale, std::uint32_t clock) const {
    auto distilled = pennon_render::DistilledShape::from(frame.shape);
    // Stays infinite when the backend draws stroke widths itself or the shape has no strokes.
    // Otherwise it ends as the smallest width in pixels: strokes of 40 and 10 twips give 0.5.
    float thinnest = std::numeric_limits<float>::infinity();
    if (!backend.draws_stroke_widths()) {
        for (const auto& path : distilled.paths) {
            if (path.kind != pennon_render::DistilledPath::Kind::Stroke || !path.line_style) continue;
            float px = static_cast<float>(path.line_style->width.get()) / swf::Twips::kTwipsPerPixel;
            if (!std::isnan(px)) thinnest = std::min(thinnest, px);
        }
    }
    auto handle = backend.register_shape_with_scale(distilled, bitmaps, scale);
    // A mesh with missing bitmaps is still returned to the caller but not kept, so a later call
    // can register the shape again once they are there.
    if (handle && !handle->is_missing_bitmaps()) frame.meshes.insert(handle, scale, clock, thinnest);
    return handle;
}

std::size_t MorphShapeShared::release_unused() {
    std::size_t dropped = 0;
    // Only meshes are dropped; the blended shapes stay cached and can be registered again without
    // a rebuild.
    for (auto& [ratio, slot] : frames_) dropped += slot.frame->meshes.release_unused();
    return dropped;
}

bool morph_local_hit(const MorphShapeShared& shared, std::uint16_t ratio, swf::Point<std::int32_t> point,
                     const pennon_render::Matrix& local) {
    // A ratio that was made but has since been evicted misses here too.
    auto frame = shared.find_frame(ratio);
    if (!frame) {
        PENNON_WARN(kMorphShapeTarget, "Missing ratio for morph shape");
        return false;
    }
    return pennon_render::shape_hit_test(frame->shape, point, local);
}

}  // namespace pennon_timeline

/*
 * Carries an SWF glyph from raw bytes or ready records to a white-filled shape. The two factories
 * set the starting form, and the first shape_and_hull call walks the remaining steps, emptying
 * each earlier form as the next is built. Later calls return the stored shape and hull as they
 * are, so only the bounds passed to that first call count.
 */
#include "core/font/glyph.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "render/shape_distill.hpp"
#include "swf/error.hpp"
#include "swf/read.hpp"

namespace pennon_font {
namespace {

namespace sw = swf::types;

// A pen at 2147483647 moved by 1 stays there instead of overflowing.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

SwfGlyphOrShape SwfGlyphOrShape::compact(SwfSlice bytes) {
    SwfGlyphOrShape g;
    g.state_ = State::Compact;
    g.bytes_ = std::move(bytes);
    return g;
}

SwfGlyphOrShape SwfGlyphOrShape::parsed(std::vector<sw::ShapeRecord> records) {
    SwfGlyphOrShape g;
    g.state_ = State::Glyph;
    g.records_ = std::move(records);
    return g;
}

swf::Rectangle<swf::Twips> glyph_hull(const std::vector<sw::ShapeRecord>& records, swf::Rectangle<swf::Twips> start) {
    std::int32_t x0 = start.x_min.get(), x1 = start.x_max.get(), y0 = start.y_min.get(), y1 = start.y_max.get();
    std::int32_t x = 0, y = 0;
    auto add = [&](std::int32_t px, std::int32_t py) {
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
    };
    for (const auto& rec : records) {
        if (const auto* sc = rec.get_if<sw::StyleChange>()) {
            // A move is absolute while edges count from the pen; a style change without one leaves
            // the pen alone.
            if (sc->data->move_to) {
                x = sc->data->move_to->x.get();
                y = sc->data->move_to->y.get();
                add(x, y);
            }
        } else if (const auto* e = rec.get_if<sw::StraightEdge>()) {
            x = saturate(std::int64_t{x} + e->delta.dx.get());
            y = saturate(std::int64_t{y} + e->delta.dy.get());
            add(x, y);
        } else if (const auto* c = rec.get_if<sw::CurvedEdge>()) {
            // The anchor delta counts from the control point, not the curve's start: from (0, 0),
            // control (10, 0) and anchor (0, 10) end at (10, 10).
            x = saturate(std::int64_t{x} + c->control_delta.dx.get());
            y = saturate(std::int64_t{y} + c->control_delta.dy.get());
            add(x, y);
            x = saturate(std::int64_t{x} + c->anchor_delta.dx.get());
            y = saturate(std::int64_t{y} + c->anchor_delta.dy.get());
            add(x, y);
        }
    }
    return {swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
}

// The returned pointer leads into this object, so it must not outlive it.
ShapeAndHull SwfGlyphOrShape::shape_and_hull(const std::optional<swf::Rectangle<swf::Twips>>& record_bounds) {
    if (state_ == State::Compact) {
        auto records = swf::read::Reader(bytes_.data(), bytes_.swf_version).read_glyph_shape();
        if (records) {
            records_ = std::move(*records);
        } else {
            PENNON_ERROR("pennon_core::font", "Glyph shape no longer parses: {}", records.error());
            // A failed parse still moves on to Glyph, so the error is logged once and the glyph
            // becomes a shape without records.
            records_.clear();
        }
        bytes_ = SwfSlice{};
        state_ = State::Glyph;
    }
    if (state_ == State::Glyph) {
        swf::Rectangle<swf::Twips> bounds;
        // Bounds that shrink to a point count as missing and are computed from the records; a box
        // flat on one axis, such as x 0 to 100 with y 5 to 5, is kept.
        const bool point = record_bounds && record_bounds->x_min == record_bounds->x_max &&
                           record_bounds->y_min == record_bounds->y_max;
        if (record_bounds && !point) bounds = *record_bounds;
        else bounds = pennon_render::calculate_shape_bounds(records_);
        shape_.version = 2;
        shape_.id = 0;
        shape_.shape_bounds = bounds;
        shape_.edge_bounds = bounds;
        shape_.flags.bits = sw::ShapeFlag::HAS_SCALING_STROKES | sw::ShapeFlag::NON_ZERO_WINDING_RULE;
        shape_.styles.fill_styles = {sw::FillStyle(swf::Color{255, 255, 255, 255})};
        shape_.styles.line_styles.clear();
        // Must run before the records are moved into the shape below.
        hull_ = glyph_hull(records_, bounds);
        shape_.shape = std::move(records_);
        records_.clear();
        state_ = State::Shape;
    }
    return {&shape_, hull_};
}

}  // namespace pennon_font

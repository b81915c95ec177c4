/*
 * Walks a SWF shape's edge and style records to build fill and stroke paths, and works out the
 * bounds of outlines and single curves. The converter follows a pen and keeps three open runs of
 * points, two for the fill selections and one for the line. A run is flushed to its style's
 * pending list when the selection changes or the pen jumps. Fill runs are joined end to end there,
 * and each style layer ends by turning the lists into paths. Lists and point buffers are
 * per-thread scratch that must be empty when a conversion starts.
 */
#include "render/shape_distill.hpp"
#include "swf/value_types.hpp"

#include <algorithm>
#include <cmath>

namespace pennon_render {

namespace sw = swf::types;

const char* fill_rule_name(FillRule r) { return r == FillRule::NonZero ? "NonZero" : "EvenOdd"; }
const char* line_scale_mode_name(LineScaleMode m) {
    switch (m) {
        case LineScaleMode::None: return "None";
        case LineScaleMode::Horizontal: return "Horizontal";
        case LineScaleMode::Vertical: return "Vertical";
        case LineScaleMode::Both: return "Both";
    }
    // Reached only by a value outside the enum, since each named mode returns above.
    return "?";
}

namespace {
// One template serves both overloads, so 8-bit and 16-bit text accept the same two spellings.
template <class S>
std::expected<FillRule, FillRuleParseError> parse_fill_rule(S text) {
    // Units are compared as widened numbers, so a 16-bit unit is not cut down to a byte: 0x0165
    // does not pass for 'e' (0x65). The length test comes first and keeps the loop inside the
    // text.
    auto eq = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (static_cast<std::uint32_t>(text[i]) != static_cast<unsigned char>(word[i])) return false;
        return true;
    };
    if (eq("evenOdd")) return FillRule::EvenOdd;
    if (eq("nonZero")) return FillRule::NonZero;
    return std::unexpected(FillRuleParseError{});
}
}  // namespace

std::expected<FillRule, FillRuleParseError> fill_rule_from_units(std::u16string_view t) { return parse_fill_rule(t); }
std::expected<FillRule, FillRuleParseError> fill_rule_from_units(std::string_view t) { return parse_fill_rule(t); }

std::int32_t round_twips_saturating(double v) {
    // NaN fails both limit tests below and would reach the cast, so it leaves here.
    if (std::isnan(v)) return 0;
    double r = std::round(v);  // half away from zero
    // The limits are tested while the value is still a double, because casting one outside the
    // int32 range is undefined. Infinities end here too.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(r);
}

namespace {

using Points = std::vector<ShapePoint>;
using Pending = std::vector<Points>;

// Adds with wraparound by way of unsigned, since signed overflow is undefined: INT32_MAX + 1 gives
// INT32_MIN. Pen positions are sums of file deltas and can get that far.
std::int32_t wadd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Reused per thread so that a conversion doesn't allocate in the common case;
// trimmed after each conversion so that one huge shape doesn't pin memory.
struct Scratch {
    // One list per fill style of the current layer, at the style number minus one; `strokes` does
    // the same for line styles.
    std::vector<Pending> fills;
    std::vector<Pending> strokes;
    // Emptied point buffers that keep their capacity until take() hands them out again.
    std::vector<Points> pool;

    Points take() {
        if (pool.empty()) {
            Points p;
            p.reserve(4);
            return p;
        }
        Points p = std::move(pool.back());
        pool.pop_back();
        p.clear();
        return p;
    }
    void give(Points&& p) {
        // A buffer refused here is not moved from, so it is freed by its owner.
        if (p.capacity() > 1024 || pool.size() >= 64) return;
        p.clear();
        pool.push_back(std::move(p));
    }
    void give_all(Pending& list) {
        for (auto& seg : list) give(std::move(seg));
        list.clear();
    }
    // Emptying the lists matters beyond memory: the next shape on this thread starts with these
    // same lists and would draw leftovers with its own styles.
    void trim() {
        auto trim_lists = [&](std::vector<Pending>& lists) {
            for (auto& l : lists) give_all(l);
            if (lists.size() > 64) lists.resize(64);
            // Clearing a vector keeps its capacity; swapping it with an empty one releases it.
            for (auto& l : lists)
                if (l.capacity() > 256) Pending().swap(l);
        };
        trim_lists(fills);
        trim_lists(strokes);
    }
};

// One per thread, so conversions on different threads share nothing and need no lock.
thread_local Scratch SCRATCH;

// `points` starts with the place the run began. `style` is 1-based, as in the records, and 0 means
// nothing is selected.
struct ActivePath {
    Points points;
    std::uint32_t style = 0;
};

// Good for one run() only, which moves out both the result and the point buffers.
class ShapeConverter {
public:
    ShapeConverter(const sw::Shape& shape, Scratch& s) : shape_(shape), s_(s) {
        rule_ = shape.flags.contains(sw::ShapeFlag::NON_ZERO_WINDING_RULE) ? FillRule::NonZero : FillRule::EvenOdd;
        fill_styles_ = &shape.styles.fill_styles;
        line_styles_ = &shape.styles.line_styles;
        // Reads the sizes of the style arrays, so the two pointers have to be set first.
        resize_pending();
        // Runs start at the origin, so an edge that comes before any move still has a starting
        // point.
        for (ActivePath* p : {&fill0_, &fill1_, &stroke_}) {
            p->points = s_.take();
            p->points.push_back({0, 0, false});
        }
        out_.reserve(512);
    }

    std::vector<DistilledPath> run() {
        for (const auto& rec : shape_.shape) {
            if (const auto* e = rec.get_if<sw::StraightEdge>()) {
                x_ = wadd(x_, e->delta.dx.get());
                y_ = wadd(y_, e->delta.dy.get());
                visit(false);
            } else if (const auto* c = rec.get_if<sw::CurvedEdge>()) {
                // The anchor delta counts from the control point, not from the curve's start. From
                // (0,0), a control delta of (10,0) and an anchor delta of (0,10) give control
                // (10,0) and anchor (10,10).
                x_ = wadd(x_, c->control_delta.dx.get());
                y_ = wadd(y_, c->control_delta.dy.get());
                visit(true);
                x_ = wadd(x_, c->anchor_delta.dx.get());
                y_ = wadd(y_, c->anchor_delta.dy.get());
                visit(false);
            } else if (const auto* sc = rec.get_if<sw::StyleChange>()) {
                const sw::StyleChangeData& d = *sc->data;
                if (d.move_to) {
                    // The pen moves before the flushes: the finished runs already hold their
                    // points, and the flushes restart each run at the new position.
                    x_ = d.move_to->x.get();
                    y_ = d.move_to->y.get();
                    flush_fill(fill1_, false);
                    flush_fill(fill0_, true);
                    flush_stroke();
                }
                if (d.new_styles) {
                    // The old layer must be written out before the pointers change, because its
                    // paths take their styles through them and its lists are numbered by the old
                    // arrays.
                    flush_layer();
                    fill_styles_ = &d.new_styles->fill_styles;
                    line_styles_ = &d.new_styles->line_styles;
                    resize_pending();
                    // The old selections index the old arrays (possibly past the new ones' end).
                    for (ActivePath* p : {&fill0_, &fill1_, &stroke_}) p->style = 0;
                }
                // Selections come after new styles, so the number is checked against the arrays
                // now in force. With 3 styles, 3 is the last valid number and 4 selects nothing.
                if (d.fill_style_1) {
                    flush_fill(fill1_, false);
                    fill1_.style = *d.fill_style_1 <= fill_styles_->size() ? *d.fill_style_1 : 0;
                }
                // This fill lies on the other side of the edge from fill 1. Reversing its runs
                // makes both wind the same way around the filled area, so they can be joined.
                if (d.fill_style_0) {
                    flush_fill(fill0_, true);
                    fill0_.style = *d.fill_style_0 <= fill_styles_->size() ? *d.fill_style_0 : 0;
                }
                if (d.line_style) {
                    flush_stroke();
                    stroke_.style = *d.line_style <= line_styles_->size() ? *d.line_style : 0;
                }
            }
        }
        flush_layer();
        for (ActivePath* p : {&fill0_, &fill1_, &stroke_}) s_.give(std::move(p->points));
        // A member is not moved on return by itself; without std::move the paths would be copied.
        return std::move(out_);
    }

private:
    // The resize destroys lists past the new count, so their buffers return to the pool first.
    // Lists that stay must already be empty, which flush_layer() or the last trim() has seen to.
    void resize_pending() {
        for (std::size_t i = fill_styles_->size(); i < s_.fills.size(); ++i) s_.give_all(s_.fills[i]);
        for (std::size_t i = line_styles_->size(); i < s_.strokes.size(); ++i) s_.give_all(s_.strokes[i]);
        s_.fills.resize(fill_styles_->size());
        s_.strokes.resize(line_styles_->size());
    }

    void visit(bool control) {
        for (ActivePath* p : {&fill0_, &fill1_, &stroke_})
            if (p->style != 0) p->points.push_back({x_, y_, control});
    }

    // Needed for unselected runs too: visit() skips them, so their only point lags behind the pen
    // until it is reset here.
    void restart(ActivePath& p) {
        p.points.clear();
        p.points.push_back({x_, y_, false});
    }

    // Closes the current run and joins it to pending segments of the same style that touch its
    // ends. With A-B pending, a new run B-C-A becomes the closed A-B-C-A. A run can join one
    // segment at each end, and the search stops once both are found. A run with only its starting
    // point adds nothing.
    void flush_fill(ActivePath& path, bool reverse) {
        if (path.style != 0 && path.points.size() > 1) {
            if (reverse) std::reverse(path.points.begin(), path.points.end());
            Points n = std::move(path.points);
            path.points = s_.take();
            Pending& list = s_.fills[path.style - 1];
            bool joined_start = false, joined_end = false;
            std::size_t i = 0;
            while (i < list.size() && !(joined_start && joined_end)) {
                Points& seg = list[i];
                if (!joined_start && seg.back().same_place(n.front())) {
                    // The shared point is already the last of `seg`, so the copy starts at the
                    // second one.
                    seg.insert(seg.end(), n.begin() + 1, n.end());
                    s_.give(std::move(n));
                    n = std::move(seg);
                    take_out(list, i);
                    joined_start = true;
                    // take_out() has put another segment into slot i, so the index stays to
                    // examine that one.
                    continue;
                }
                if (!joined_end && n.back().same_place(seg.front())) {
                    n.insert(n.end(), seg.begin() + 1, seg.end());
                    s_.give(std::move(seg));
                    take_out(list, i);
                    joined_end = true;
                    continue;
                }
                ++i;
            }
            list.push_back(std::move(n));
        }
        restart(path);
    }

    // Constant-time removal that doesn't keep the order. The test avoids moving the last element
    // onto itself.
    static void take_out(Pending& list, std::size_t i) {
        if (i + 1 != list.size()) list[i] = std::move(list.back());
        list.pop_back();
    }

    // Strokes are not joined as fills are: each run stays its own segment, in the order drawn.
    void flush_stroke() {
        if (stroke_.style != 0 && stroke_.points.size() > 1) {
            s_.strokes[stroke_.style - 1].push_back(std::move(stroke_.points));
            stroke_.points = s_.take();
        }
        restart(stroke_);
    }

    // A control point and the point after it make one curve. A control with nothing after it
    // becomes a line, so no read goes past the end.
    static void append_commands(const Points& seg, std::vector<DrawCommand>& cmds) {
        cmds.push_back(DrawCommand::move_to(seg[0].x, seg[0].y));
        for (std::size_t i = 1; i < seg.size(); ++i) {
            const ShapePoint& p = seg[i];
            if (p.is_control && i + 1 < seg.size()) {
                cmds.push_back(DrawCommand::quad_to(p.x, p.y, seg[i + 1].x, seg[i + 1].y));
                ++i;
            } else {
                cmds.push_back(DrawCommand::line_to(p.x, p.y));
            }
        }
    }

    // Matches append_commands() for exact reserves: start, control, anchor, corner has three
    // points that aren't controls, giving a move, a curve and a line.
    static std::size_t command_count(const Points& seg) {
        std::size_t n = 0;
        for (const auto& p : seg) n += p.is_control ? 0 : 1;
        return n + (seg.back().is_control ? 1 : 0);
    }

    // Writes out the layer, fills before strokes and each in style order, so strokes are drawn
    // over the fills of their layer. The open runs are flushed first, or their edges would be
    // missing.
    void flush_layer() {
        flush_fill(fill1_, false);
        flush_fill(fill0_, true);
        flush_stroke();
        std::size_t nf = std::min(s_.fills.size(), fill_styles_->size());
        for (std::size_t i = 0; i < nf; ++i) {
            Pending& list = s_.fills[i];
            if (list.empty()) continue;
            DistilledPath path;
            path.kind = DistilledPath::Kind::Fill;
            path.fill_style = &(*fill_styles_)[i];
            path.winding_rule = rule_;
            std::size_t len = 0;
            for (const auto& seg : list) len += command_count(seg);
            path.commands.reserve(len);
            for (const auto& seg : list) append_commands(seg, path.commands);
            out_.push_back(std::move(path));
            s_.give_all(list);
        }
        std::size_t ns = std::min(s_.strokes.size(), line_styles_->size());
        for (std::size_t i = 0; i < ns; ++i) {
            Pending& list = s_.strokes[i];
            for (const auto& seg : list) {
                if (seg.size() < 2) continue;
                DistilledPath path;
                path.kind = DistilledPath::Kind::Stroke;
                path.line_style = &(*line_styles_)[i];
                // Closed means that the run came back to its starting point, even if it crossed
                // itself on the way.
                path.is_closed = seg.front().same_place(seg.back());
                path.commands.reserve(command_count(seg));
                append_commands(seg, path.commands);
                out_.push_back(std::move(path));
            }
            s_.give_all(list);
        }
    }

    const sw::Shape& shape_;
    Scratch& s_;
    FillRule rule_;
    const std::vector<sw::FillStyle>* fill_styles_;
    const std::vector<sw::LineStyle>* line_styles_;
    ActivePath fill0_, fill1_, stroke_;
    std::int32_t x_ = 0, y_ = 0;
    std::vector<DistilledPath> out_;
};

}  // namespace

DistilledShape DistilledShape::from(const sw::Shape& shape) {
    Scratch& s = SCRATCH;
    DistilledShape out;
    // The converter must finish before the trim, as its buffers return to the same scratch.
    out.paths = ShapeConverter(shape, s).run();
    s.trim();
    out.shape_bounds = shape.shape_bounds;
    out.edge_bounds = shape.edge_bounds;
    out.id = shape.id;
    return out;
}

swf::Rectangle<swf::Twips> quadratic_curve_bounds_general(swf::Point<std::int32_t> start, std::int32_t stroke_width,
                                                          swf::Point<std::int32_t> control,
                                                          swf::Point<std::int32_t> anchor) {
    // Integer division drops the odd twip: a width of 5 grows each side by 2.
    const std::int32_t half = stroke_width / 2;
    // An axis whose control lies between the ends has its extremes at the
    // ends, whole twips: the same as the round trip through pixels gives,
    // without it (most curves drawn, every arc of a circle).
    auto axis = [half](std::int32_t s, std::int32_t c, std::int32_t a, swf::Twips& lo, swf::Twips& hi) {
        const std::int32_t low = std::min(s, a), high = std::max(s, a);
        if (c >= low && c <= high) {
            lo = swf::Twips{wadd(low, -half)};
            hi = swf::Twips{wadd(high, half)};
            return;
        }
        const double sp = swf::Twips{s}.to_pixels(), cp = swf::Twips{c}.to_pixels(), ap = swf::Twips{a}.to_pixels();
        double l = std::min(sp, ap), h = std::max(sp, ap);
        // Where the curve turns, its derivative being zero. The divisor is (sp - cp) + (ap - cp),
        // whose parts share a sign when the control is outside the ends, so it isn't zero. For
        // ends 0 and control 5 pixels, t is 0.5 and the extreme 2.5 pixels, not 5.
        const double t = std::clamp((sp - cp) / (sp - 2 * cp + ap), 0.0, 1.0);
        const double v = (1 - t) * (1 - t) * sp + 2 * (1 - t) * t * cp + t * t * ap;
        l = std::min(l, v);
        h = std::max(h, v);
        lo = swf::Twips{wadd(round_twips_saturating(l * swf::Twips::kTwipsPerPixel), -half)};
        hi = swf::Twips{wadd(round_twips_saturating(h * swf::Twips::kTwipsPerPixel), half)};
    };
    swf::Rectangle<swf::Twips> out;
    axis(start.x, control.x, anchor.x, out.x_min, out.x_max);
    axis(start.y, control.y, anchor.y, out.y_min, out.y_max);
    return out;
}

swf::Rectangle<swf::Twips> calculate_shape_bounds(const std::vector<sw::ShapeRecord>& records) {
    constexpr std::int32_t kInvalid = 0x7FFFFFF;
    // Starts inside out, so the first point added sets all four sides.
    std::int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    std::int32_t x = 0, y = 0;
    auto add = [&](std::int32_t px, std::int32_t py) {
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
    };
    for (const auto& rec : records) {
        if (const auto* sc = rec.get_if<sw::StyleChange>()) {
            if (sc->data->move_to) {
                x = sc->data->move_to->x.get();
                y = sc->data->move_to->y.get();
                add(x, y);
            }
        } else if (const auto* e = rec.get_if<sw::StraightEdge>()) {
            x = wadd(x, e->delta.dx.get());
            y = wadd(y, e->delta.dy.get());
            add(x, y);
        } else if (const auto* c = rec.get_if<sw::CurvedEdge>()) {
            swf::Point<std::int32_t> ctl{wadd(x, c->control_delta.dx.get()), wadd(y, c->control_delta.dy.get())};
            swf::Point<std::int32_t> anc{wadd(ctl.x, c->anchor_delta.dx.get()), wadd(ctl.y, c->anchor_delta.dy.get())};
            // Takes the curve's true extent instead of its control point, which can lie well
            // outside. Width 0 leaves strokes out.
            auto b = quadratic_curve_bounds({x, y}, 0, ctl, anc);
            if (b.x_min.get() != kInvalid) {
                add(b.x_min.get(), b.y_min.get());
                add(b.x_max.get(), b.y_max.get());
            }
            x = anc.x;
            y = anc.y;
        }
    }
    // Still inside out, so no point was added.
    if (x1 < x0 || y1 < y0)
        return {swf::Twips{kInvalid}, swf::Twips{kInvalid}, swf::Twips{kInvalid}, swf::Twips{kInvalid}};
    return {swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
}

}  // namespace pennon_render

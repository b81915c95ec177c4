// Building a drawing: fills and lines in drawing order and the two bounds.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/display/display_object.hpp"
#include "core/display/drawing.hpp"
#include "swf/value_types.hpp"

namespace pennon_display {

using pennon_render::DrawCommand;
using Tag = pennon_render::DrawCommand::Tag;

namespace {

// Turns style changes and pen commands into finished paths, an open fill, an open line and lines
// waiting for that fill. Commands go to both the open fill and the open line, while the pen and
// the sub-path's start decide when a closing line is needed. Two bounds grow alongside: one
// widened by half the stroke, one for the bare edges. Changes drop the registered shapes, so the
// next render builds them again. Clearing hands the command buffers to a spare list, from which
// new fills and lines take theirs.
constexpr const char* kDrawingTarget = "pennon_display::drawing";

// Callers add in 64 bits and saturate here: an edge at 2147483647 widened by 10 stays at
// 2147483647 instead of wrapping to a negative value.
std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Pixels back to twips, truncated toward zero and saturating; NaN gives 0.
std::int32_t truncated_twips(double px) { return swf::Twips::from_pixels(px).get(); }

// The radius is half a stroke width in whole twips, so widths 0 and 1 both give 0 and a width of 5
// gives 2.
inline swf::Rectangle<swf::Twips> point_square(DrawPoint p, std::int32_t radius) {
    // Most points come without a stroke: nothing to widen or clamp.
    if (radius == 0) return {swf::Twips{p.x}, swf::Twips{p.x}, swf::Twips{p.y}, swf::Twips{p.y}};
    return {swf::Twips{clamp32(std::int64_t{p.x} - radius)}, swf::Twips{clamp32(std::int64_t{p.x} + radius)},
            swf::Twips{clamp32(std::int64_t{p.y} - radius)}, swf::Twips{clamp32(std::int64_t{p.y} + radius)}};
}

// The smallest and largest value of one axis of a cubic, in pixels.
std::pair<double, double> cubic_extent(double p0, double p1, double p2, double p3) {
    // These are the coefficients of the cubic's derivative, a*t*t + b*t + c. Its roots strictly
    // between 0 and 1 are the places where the curve may turn back. For 0, 10, 10, 0 this gives a
    // = 0, b = -60 and c = 30, so t = 0.5, where the value is 7.5, and the extent is 0 to 7.5.
    double a = 3 * (-p0 + 3 * p1 - 3 * p2 + p3);
    double b = 6 * (p0 - 2 * p1 + p2);
    double c = 3 * (p1 - p0);
    // Both ends are candidates from the start. A quadratic adds at most two roots, so four slots
    // are enough.
    double ts[4] = {0.0, 1.0, 0.0, 0.0};
    int n = 2;
    auto candidate = [&](double t) {
        if (t > 0.0 && t < 1.0) ts[n++] = t;
    };
    // With a at zero the derivative is a straight line, and the quadratic formula would divide by
    // zero. With b at zero too there is no single turning point, and the ends decide.
    if (a == 0.0) {
        if (b != 0.0) candidate(-c / b);
    } else {
        double d = b * b - 4 * a * c;
        if (d == 0.0) {
            candidate(-b / (2 * a));
        } else if (d > 0.0) {
            double r = std::sqrt(d);
            candidate((-b - r) / (2 * a));
            candidate((-b + r) / (2 * a));
        }
    }
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int i = 0; i < n; ++i) {
        double t = ts[i], u = 1 - t;
        double v = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

}  // namespace

swf::Rectangle<swf::Twips> cubic_curve_bounds(DrawPoint start, std::int32_t stroke_width, DrawPoint control_a,
                                              DrawPoint control_b, DrawPoint anchor) {
    auto [x0, x1] = cubic_extent(swf::Twips{start.x}.to_pixels(), swf::Twips{control_a.x}.to_pixels(),
                                 swf::Twips{control_b.x}.to_pixels(), swf::Twips{anchor.x}.to_pixels());
    auto [y0, y1] = cubic_extent(swf::Twips{start.y}.to_pixels(), swf::Twips{control_a.y}.to_pixels(),
                                 swf::Twips{control_b.y}.to_pixels(), swf::Twips{anchor.y}.to_pixels());
    // The extremes are truncated to twips before the half width is added, so the stroke grows the
    // box by whole twips: an extreme at 150 twips with a width of 41 reaches 170.
    std::int64_t r = stroke_width / 2;
    return {swf::Twips{clamp32(truncated_twips(x0) - r)}, swf::Twips{clamp32(truncated_twips(x1) + r)},
            swf::Twips{clamp32(truncated_twips(y0) - r)}, swf::Twips{clamp32(truncated_twips(y1) + r)}};
}

namespace {

// One segment's bounds from `from`, grown by half `stroke_width`.
swf::Rectangle<swf::Twips> segment_bounds(const DrawCommand& command, DrawPoint from, std::int32_t stroke_width) {
    switch (command.tag) {
        case Tag::MoveTo:
        case Tag::LineTo: return point_square(command.p[0], stroke_width / 2);
        case Tag::QuadraticCurveTo:
            return pennon_render::quadratic_curve_bounds(from, stroke_width, command.p[0], command.p[1]);
        case Tag::CubicCurveTo: return cubic_curve_bounds(from, stroke_width, command.p[0], command.p[1], command.p[2]);
    }
    // Reached only by a tag outside the four cases. The caller's Gathered::add skips an invalid
    // rectangle, so such a command leaves the bounds alone.
    return invalid_rect();
}

}  // namespace

// The buffer given last is taken first. It comes back empty but with its capacity, because give()
// clears it before keeping it.
std::vector<DrawCommand> SpareCommands::take() {
    if (kept_.empty()) return {};
    std::vector<DrawCommand> out = std::move(kept_.back());
    kept_.pop_back();
    return out;
}

void SpareCommands::give(std::vector<DrawCommand>&& commands) {
    // A buffer without capacity would save no allocation, so it isn't worth a slot.
    if (commands.capacity() == 0) return;
    commands.clear();
    kept_.push_back(std::move(commands));
}

// Callers pass a move to the pen, so a new fill or line can be read on its own without knowing
// what was drawn before it.
std::vector<DrawCommand> Drawing::commands_from(const DrawCommand& first) {
    std::vector<DrawCommand> out = spare_.take();
    out.push_back(first);
    return out;
}

// The bounds start out invalid rather than as a box at 0, 0, since the origin is not part of the
// picture until something is drawn there.
Drawing::Drawing() : shape_bounds_(invalid_rect()), edge_bounds_(invalid_rect()) {}

// Needed after each edit, or rendering would go on reusing a shape registered from the old
// commands. Setting a style counts as a change too, so is_empty_ can be false before a segment is
// drawn.
void Drawing::changed() {
    is_empty_ = false;
    render_handle_.reset();
    sliced_handle_.reset();
}

void Drawing::new_fill(std::optional<swf::types::FillStyle> style, std::optional<pennon_render::FillRule> rule) {
    close_path();
    if (current_fill_) {
        paths_.emplace_back(std::move(*current_fill_));
        current_fill_.reset();
    }
    for (auto& line : pending_lines_) paths_.emplace_back(std::move(line));
    pending_lines_.clear();
    if (current_line_) {
        // This must be worked out before fill_start_ moves to the pen below, after which the
        // comparison would hold for every line.
        current_line_->is_closed = cursor_ == fill_start_;
        // Built before the current line is moved out, because it copies that line's style.
        DrawingLine next{current_line_->style, commands_from(DrawCommand::move_to(cursor_.x, cursor_.y)), false};
        paths_.emplace_back(std::move(*current_line_));
        current_line_ = std::move(next);
    }
    if (style)
        current_fill_ = DrawingFill{std::move(*style), rule.value_or(default_winding_rule_),
                                    commands_from(DrawCommand::move_to(cursor_.x, cursor_.y))};
    // close_path doesn't move the pen, so the new sub-path begins where the last command ended,
    // not at the old fill's start.
    fill_start_ = cursor_;
    changed();
}

// While a fill is open, an ended line waits in pending_lines_. Put into paths_ at once, it would
// come before the fill and be covered by it. Without an open fill nothing has to go first.
void Drawing::set_line_style(std::optional<swf::types::LineStyle> style) {
    if (current_line_) {
        current_line_->is_closed = cursor_ == fill_start_;
        if (current_fill_) pending_lines_.push_back(std::move(*current_line_));
        else paths_.emplace_back(std::move(*current_line_));
        current_line_.reset();
    }
    if (style)
        current_line_ =
            DrawingLine{std::move(*style), commands_from(DrawCommand::move_to(cursor_.x, cursor_.y)), false};
    changed();
}

// Works by restarting the line with a changed copy of its style, so segments already drawn keep
// their old paint.
void Drawing::set_line_fill_style(swf::types::FillStyle fill) {
    if (!current_line_) return;
    swf::types::LineStyle style = current_line_->style;
    // Read before the fill is moved into the style, as the moved-from value may no longer tell its
    // kind.
    bool solid = fill.is<swf::Color>();
    style.fill_style = std::move(fill);
    // The flag has to agree with fill_style: cleared for a plain colour, set for other paints.
    if (solid) style.flags.bits &= static_cast<std::uint16_t>(~swf::types::LineStyleFlag::HAS_FILL);
    else style.flags.bits |= swf::types::LineStyleFlag::HAS_FILL;
    set_line_style(std::move(style));
}

void Drawing::reserve_commands(std::size_t more) {
    // Growing as push_back would, so that many figures in one fill stay linear.
    auto room = [&](std::vector<DrawCommand>& v) {
        // Reserving just the needed size would copy the whole buffer again for each figure. With
        // 100 commands in a full buffer and 13 more to come, this reserves 200, not 113.
        if (v.capacity() - v.size() < more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
    };
    if (current_fill_) room(current_fill_->commands);
    if (current_line_) room(current_line_->commands);
}

void Drawing::draw_command(const DrawCommand& command) { draw_commands({&command, 1}); }

// The bounds and the pen follow the commands even when neither a fill nor a line is open to store
// them.
void Drawing::draw_commands(std::span<const DrawCommand> commands) {
    if (commands.empty()) return;
    if (commands.size() > 1) reserve_commands(commands.size());
    const std::int32_t width = current_line_ ? current_line_->style.width.get() : 0;
    // Half of a width of 0 or 1 is 0 in whole twips, so the shape and edge bounds coincide and one
    // set of corners will do.
    const bool thin = width / 2 == 0;
    if (thin) {
        draw_thin_commands(commands);
        return;
    }
    // The commands' own bounds, gathered here and joined to the drawing's
    // once: a figure drawn whole pays one union, not one per segment.
    struct Gathered {
        // The corners start inside out, so the first rectangle added replaces them all. The flag
        // tells whether that happened; a span of moves alone leaves it false, and joined() then
        // returns the old bounds.
        std::int32_t x_min = std::numeric_limits<std::int32_t>::max(), x_max = std::numeric_limits<std::int32_t>::min();
        std::int32_t y_min = x_min, y_max = x_max;
        bool any = false;
        void add(const Rect& r) {
            if (!is_valid(r)) return;
            x_min = std::min(x_min, r.x_min.get()), x_max = std::max(x_max, r.x_max.get());
            y_min = std::min(y_min, r.y_min.get()), y_max = std::max(y_max, r.y_max.get());
            any = true;
        }
        Rect joined(const Rect& to) const {
            if (!any) return to;
            return rect_union(to, Rect{swf::Twips{x_min}, swf::Twips{x_max}, swf::Twips{y_min}, swf::Twips{y_max}});
        }
    } shape, edges;
    // Commands are appended in runs between moves (a move may first close the
    // fill's sub-path).
    std::size_t run = 0;
    // The run ends before `upto`, so a move at that index opens the next run rather than ending
    // this one.
    auto append = [&](std::size_t upto) {
        const auto from = commands.begin() + static_cast<std::ptrdiff_t>(run);
        const auto to = commands.begin() + static_cast<std::ptrdiff_t>(upto);
        if (current_fill_) current_fill_->commands.insert(current_fill_->commands.end(), from, to);
        if (current_line_) current_line_->commands.insert(current_line_->commands.end(), from, to);
        run = upto;
    };
    const DrawCommand* const all = commands.data();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& command = all[i];
        if (command.tag == Tag::MoveTo) {
            // The order matters: the segments before the move must be stored before close_path
            // adds its line after them, and close_path needs the old start before fill_start_ is
            // replaced.
            append(i);
            close_path();
            fill_start_ = command.p[0];
        } else {
            if (cursor_ == fill_start_) {
                // The first segment after a move: its start point joins the bounds.
                shape.add(point_square(cursor_, width / 2));
                edges.add(point_square(cursor_, 0));
            }
            // The edge bounds leave out the stroke. The cursor is still the segment's start here,
            // and moves on only after both bounds are taken.
            const Rect segment = segment_bounds(command, cursor_, 0);
            edges.add(segment);
            // Without a stroke's half width both are the segment's bounds, worked out once.
            shape.add(thin ? segment : segment_bounds(command, cursor_, width));
        }
        cursor_ = command.end();
    }
    append(commands.size());
    shape_bounds_ = shape.joined(shape_bounds_);
    edge_bounds_ = edges.joined(edge_bounds_);
    changed();
}

void Drawing::append_commands(std::span<const DrawCommand> run) {
    if (run.empty()) return;
    if (current_fill_) current_fill_->commands.insert(current_fill_->commands.end(), run.begin(), run.end());
    if (current_line_) current_line_->commands.insert(current_line_->commands.end(), run.begin(), run.end());
}

// Without a stroke's half width the shape's bounds and the edges' are the
// same: one set, its corners kept in locals, each segment's bounds worked out
// as segment_bounds does (a line's end; a curve whose control lies between
// its ends, the box of its ends; the rest through the general forms), a
// bounds equal to the invalid rectangle left out as Gathered::add does.
void Drawing::draw_thin_commands(std::span<const DrawCommand> commands) {
    std::int32_t x_min = std::numeric_limits<std::int32_t>::max(), x_max = std::numeric_limits<std::int32_t>::min();
    std::int32_t y_min = x_min, y_max = x_max;
    bool any = false;
    const auto add_box = [&](std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
        x_min = std::min(x_min, x0), x_max = std::max(x_max, x1);
        y_min = std::min(y_min, y0), y_max = std::max(y_max, y1);
        any = true;
    };
    const auto add_point = [&](DrawPoint p) {
        // Such a point makes the same rectangle as the invalid one, which is_valid would turn down
        // in the wider path.
        if (p.x == kInvalidEdge && p.y == kInvalidEdge) [[unlikely]]
            return;
        add_box(p.x, p.x, p.y, p.y);
    };
    const auto add_rect = [&](const Rect& r) {
        if (is_valid(r)) add_box(r.x_min.get(), r.x_max.get(), r.y_min.get(), r.y_max.get());
    };
    const DrawCommand* const all = commands.data();
    const std::size_t n = commands.size();
    // The pen is tracked in a local and written back to the member before close_path and at the
    // end. fill_start_ is written at each move, so it needs no final store.
    DrawPoint cursor = cursor_, start = fill_start_;
    std::size_t run = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const DrawCommand& command = all[i];
        if (command.tag == Tag::MoveTo) {
            // A move may first close the fill's sub-path.
            append_commands(commands.subspan(run, i - run));
            // The move itself becomes the first command of the next run.
            run = i;
            cursor_ = cursor;
            close_path();
            start = fill_start_ = cursor = command.p[0];
            continue;
        }
        // The first segment after a move: its start point joins the bounds.
        if (cursor == start) add_point(cursor);
        switch (command.tag) {
            case Tag::LineTo: {
                add_point(command.p[0]);
                cursor = command.p[0];
                break;
            }
            case Tag::QuadraticCurveTo: {
                const DrawPoint c = command.p[0], a = command.p[1];
                // A quadratic stays within the hull of its three points, so a control inside the
                // ends' box can't push the curve out of it. With ends at 0 and 100 on one axis, a
                // control at 50 takes this path, while one at 150 needs the general form.
                if (std::min(cursor.x, a.x) <= c.x && c.x <= std::max(cursor.x, a.x) &&
                    std::min(cursor.y, a.y) <= c.y && c.y <= std::max(cursor.y, a.y)) {
                    // The ends' box: invalid only when both ends are the invalid corner.
                    if (!(cursor.x == kInvalidEdge && cursor.y == kInvalidEdge && a.x == kInvalidEdge &&
                          a.y == kInvalidEdge))
                        add_box(std::min(cursor.x, a.x), std::max(cursor.x, a.x), std::min(cursor.y, a.y),
                                std::max(cursor.y, a.y));
                } else {
                    add_rect(pennon_render::quadratic_curve_bounds_general(cursor, 0, c, a));
                }
                cursor = a;
                break;
            }
            case Tag::CubicCurveTo:
                add_rect(cubic_curve_bounds(cursor, 0, command.p[0], command.p[1], command.p[2]));
                cursor = command.p[2];
                break;
            case Tag::MoveTo: break;
        }
    }
    append_commands(commands.subspan(run, n - run));
    cursor_ = cursor;
    if (any) {
        const Rect r{swf::Twips{x_min}, swf::Twips{x_max}, swf::Twips{y_min}, swf::Twips{y_max}};
        shape_bounds_ = rect_union(shape_bounds_, r);
        edge_bounds_ = rect_union(edge_bounds_, r);
    }
    changed();
}

// Without a fill nothing is closed, and a pen already at the start needs no line. The line goes to
// the open stroke as well, so that the outline follows the fill's closing edge. The pen stays put:
// after drawing from 0, 0 to 100, 0 it remains at 100, 0.
void Drawing::close_path() {
    if (!current_fill_ || cursor_ == fill_start_) return;
    auto back = DrawCommand::line_to(fill_start_.x, fill_start_.y);
    current_fill_->commands.push_back(back);
    if (current_line_) current_line_->commands.push_back(back);
    changed();
}

// Buffers are given away before their owners are reset, or their room would be freed.
// remade_in_a_row_ is left alone, so a drawing cleared and redrawn each frame still counts up to a
// transient shape.
void Drawing::clear() {
    // Only the last drawing's buffers are kept: as many as it had, never more.
    spare_.drop();
    for (auto& path : paths_) std::visit([&](auto& p) { spare_.give(std::move(p.commands)); }, path);
    for (auto& line : pending_lines_) spare_.give(std::move(line.commands));
    if (current_fill_) spare_.give(std::move(current_fill_->commands));
    if (current_line_) spare_.give(std::move(current_line_->commands));
    current_fill_.reset();
    current_line_.reset();
    pending_lines_.clear();
    paths_.clear();
    bitmaps_.clear();
    shape_bounds_ = invalid_rect();
    edge_bounds_ = invalid_rect();
    cursor_ = {0, 0};
    fill_start_ = {0, 0};
    is_empty_ = true;
    render_handle_.reset();
    sliced_handle_.reset();
}

std::optional<std::uint16_t> Drawing::add_bitmap(BitmapInfo bitmap) {
    // Checked before the push, so the highest id is 65535 and the cast below loses nothing.
    if (bitmaps_.size() >= kMaxBitmaps) {
        PENNON_WARN(kDrawingTarget, "A drawing names at most {} bitmaps; this bitmap fill is dropped", kMaxBitmaps);
        return std::nullopt;
    }
    bitmaps_.push_back(std::move(bitmap));
    return static_cast<std::uint16_t>(bitmaps_.size() - 1);
}

std::optional<pennon_render::BitmapExtent> Drawing::bitmap_size(std::uint16_t id) {
    if (id >= bitmaps_.size()) return std::nullopt;
    return pennon_render::BitmapExtent{bitmaps_[id].width, bitmaps_[id].height};
}

// The backend isn't needed here, since the texture handle was stored with the bitmap;
// refresh_bitmaps replaces it when the BitmapData has a new texture.
std::optional<pennon_render::BitmapHandle> Drawing::bitmap_handle(std::uint16_t id, pennon_render::BitmapBackend&) {
    if (id >= bitmaps_.size()) return std::nullopt;
    return bitmaps_[id].handle;
}

}  // namespace pennon_display

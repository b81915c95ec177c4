/*
 * Turns a shape's twips drawing commands into a pixel path with bounds, and its fill style into
 * the paint for it. build_path() feeds the commands to a PathBuilder, which fills a Path and gives
 * it up at the end, or gives nothing when there are fewer than two verbs. paint_source() picks a
 * colour, gradient or bitmap on its own; gradients go through gradient_data(), which has ramp_of()
 * tabulate the colours that two end stops can't describe. An all-zero transform marks a matrix
 * that can't be used.
 */
#include "render/software/path/shape_path.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "render/backend.hpp"

#include "render/software/strip/ramps.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_software {

namespace raster {

// The 17th verb copies the 16 inline ones over, so the vector holds the whole list and verbs() can
// choose a store by the count alone.
void Path::push_many(Verb v, std::size_t room) {
    if (verb_count_ == kFewVerbs) {
        many_.reserve(std::max(room, 2 * kFewVerbs));
        many_.assign(few_.begin(), few_.end());
    }
    many_.push_back(v);
    ++verb_count_;
}

// Switches on its own count, so the points can be in the vector while the verbs are still inline:
// a move and eight cubics make 9 verbs but 25 points.
void Path::push_many_points(Point p, std::size_t room) {
    if (point_count_ == kFewPoints) {
        many_points_.reserve(std::max(room, 2 * kFewPoints));
        many_points_.assign(few_points_.begin(), few_points_.end());
    }
    many_points_.push_back(p);
    ++point_count_;
}

// Gives a segment after a close, or at the very start, a Move of its own, so every contour begins
// with one. last_move_ stays, so a later contour can start there again.
void PathBuilder::open_if_pending() {
    if (!pending_) return;
    path_.push_verb(Verb::Move, verb_room_);
    path_.push_point(last_move_, point_room_);
    pending_ = false;
}

void PathBuilder::move_to(Point p) {
    if (path_.verb_count_ != 0 && path_.verbs().back() == Verb::Move) {
        // Moves to (1, 1) and (5, 5) leave one Move at (5, 5). pending_ is already false, since
        // pushing that Move cleared it.
        path_.last_point() = p;
    } else {
        path_.push_verb(Verb::Move, verb_room_);
        path_.push_point(p, point_room_);
        pending_ = false;
    }
    last_move_ = p;
}

void PathBuilder::line_to(Point p) {
    open_if_pending();
    path_.push_verb(Verb::Line, verb_room_);
    path_.push_point(p, point_room_);
}

void PathBuilder::quad_to(Point control, Point end) {
    open_if_pending();
    path_.push_verb(Verb::Quad, verb_room_);
    path_.push_point(control, point_room_);
    path_.push_point(end, point_room_);
}

void PathBuilder::cubic_to(Point control_a, Point control_b, Point end) {
    open_if_pending();
    path_.push_verb(Verb::Cubic, verb_room_);
    path_.push_point(control_a, point_room_);
    path_.push_point(control_b, point_room_);
    path_.push_point(end, point_room_);
}

void PathBuilder::close() {
    if (path_.verb_count_ == 0 || path_.verbs().back() == Verb::Close) return;
    path_.push_verb(Verb::Close, verb_room_);
    pending_ = true;
}

std::optional<Path> PathBuilder::finish() && {
    if (path_.verb_count_ < 2) return std::nullopt;
    // Moves always bring a point, so two verbs mean at least one point.
    const std::span<const Point> points = path_.points();
    Rect b{points[0].x, points[0].y, points[0].x, points[0].y};
    // Control points count too, so the bounds may be larger than the curve itself.
    for (const Point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    path_.bounds_ = b;
    return std::move(path_);
}

// Skips the scan in finish(), so the caller must know the points are finite.
std::optional<Path> PathBuilder::finish_within(Rect bounds) && {
    if (path_.verb_count_ < 2) return std::nullopt;
    path_.bounds_ = bounds;
    return std::move(path_);
}

namespace {
Point pixels(swf::Point<std::int32_t> p) {
    return {static_cast<float>(p.x) / swf::Twips::kTwipsPerPixel, static_cast<float>(p.y) / swf::Twips::kTwipsPerPixel};
}
}  // namespace

std::optional<Path> build_path(std::span<const pennon_render::DrawCommand> commands, bool close) {
    using Tag = pennon_render::DrawCommand::Tag;
    PathBuilder b;
    // Exact sizes but for one added move and one close: the path lives as long
    // as its shape.
    std::size_t points = 1;
    for (const auto& c : commands) points += c.tag == Tag::CubicCurveTo ? 3 : c.tag == Tag::QuadraticCurveTo ? 2 : 1;
    b.reserve(commands.size() + 2, points);
    // The bounds in twips as the points pass: pixels() keeps their order, so
    // they are the path's when it opens with a move (a move's point is
    // noted once no other move follows to replace it, as the builder does).
    std::int32_t x0 = std::numeric_limits<std::int32_t>::max(), y0 = x0;
    // Inverted limits, so the first noted point sets all four sides.
    std::int32_t x1 = std::numeric_limits<std::int32_t>::min(), y1 = x1;
    auto note = [&](swf::Point<std::int32_t> p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    // Without a leading move the builder adds one at (0, 0) that note() doesn't see, so finish()
    // has to scan for the bounds.
    const bool every = !commands.empty() && commands.front().tag == Tag::MoveTo;
    std::optional<swf::Point<std::int32_t>> moved;
    for (const auto& c : commands) {
        if (c.tag != Tag::MoveTo && moved) {
            note(*moved);
            moved.reset();
        }
        switch (c.tag) {
            case Tag::MoveTo:
                moved = c.p[0];
                b.move_to(pixels(c.p[0]));
                break;
            case Tag::LineTo:
                note(c.p[0]);
                b.line_to(pixels(c.p[0]));
                break;
            case Tag::QuadraticCurveTo:
                note(c.p[0]);
                note(c.p[1]);
                b.quad_to(pixels(c.p[0]), pixels(c.p[1]));
                break;
            case Tag::CubicCurveTo:
                note(c.p[0]);
                note(c.p[1]);
                note(c.p[2]);
                b.cubic_to(pixels(c.p[0]), pixels(c.p[1]), pixels(c.p[2]));
                break;
        }
    }
    if (moved) note(*moved);
    // Has to come before the finish: after a lone move, the close is the second verb that lets a
    // path come out.
    if (close) b.close();
    // Twips make finite pixels.
    if (every) {
        const Point low = pixels({x0, y0}), high = pixels({x1, y1});
        return std::move(b).finish_within({low.x, low.y, high.x, high.y});
    }
    return std::move(b).finish();
}

}  // namespace raster

namespace {

constexpr const char* kShapePathTarget = "pennon_render_software::shape_path";

struct Abcd {
    float a, b, c, d;
    double det() const { return double{a} * double{d} - double{b} * double{c}; }
};

Abcd abcd_of(const swf::types::Matrix& m) {
    return {static_cast<float>(m.a.get()) / 65536.0f, static_cast<float>(m.b.get()) / 65536.0f,
            static_cast<float>(m.c.get()) / 65536.0f, static_cast<float>(m.d.get()) / 65536.0f};
}

// Twips-based matrix to shape pixels.
raster::Affine pixel_affine(const Abcd& m, const swf::types::Matrix& swf) {
    constexpr float k = 0.05f;
    // Affine lists the x row first, so c, which y adds to x, comes before b. The translation takes
    // the twips factor but isn't divided by 65536 like the rest.
    return {
        m.a * k, m.c * k, m.b * k, m.d * k, static_cast<float>(swf.tx.get()) * k, static_cast<float>(swf.ty.get()) * k};
}

float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float linear_to_srgb(float x) { return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 0.41666666f) - 0.055f; }

// Cuts the fraction off, so 254.99 becomes 254.
std::uint8_t channel(float v) {
    // NaN can't arise from finite stops, but is kept out of the cast anyway.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v);
}

// Exactly l at t = 0 and exactly r at t = 1 for whole channel values, so channel() has no fraction
// to cut there.
float mix(float l, float r, float t) { return l + (r - l) * t; }

}  // namespace

std::optional<PaintSource> paint_source(const swf::types::FillStyle& style, pennon_render::BitmapSource& bitmaps,
                                        pennon_render::RenderBackend& backend) {
    using namespace swf::types;
    if (const auto* c = style.get_if<Color>()) return PaintSource{*c};
    if (const auto* g = style.get_if<LinearGradient>())
        return PaintSource{gradient_data(g->gradient, std::nullopt, true)};
    if (const auto* g = style.get_if<RadialGradient>()) return PaintSource{gradient_data(g->gradient, 0.0f, false)};
    if (const auto* g = style.get_if<FocalGradient>()) {
        const float focal = std::clamp(g->focal_point.to_f32(), -0.98f, 0.98f);
        return PaintSource{gradient_data(g->gradient, focal, false)};
    }
    const auto& fill = std::get<BitmapFill>(style.value);
    auto handle = bitmaps.bitmap_handle(fill.id, backend);
    if (!handle || !*handle) {
        PENNON_WARN(kShapePathTarget, "Couldn't fill shape with unknown bitmap {}", fill.id);
        return std::nullopt;
    }
    const Abcd m = abcd_of(fill.matrix);
    const double det = m.det();
    // largest / |det| is the greatest entry of the inverse matrix. At a scale of 0.05, 0.05 is
    // below 23 * 0.0025 = 0.0575 and the matrix stays; at 0.04, 0.04 is above 23 * 0.0016 = 0.0368
    // and the transform becomes all zeros.
    const double largest = std::max({std::fabs(m.a), std::fabs(m.b), std::fabs(m.c), std::fabs(m.d)});
    // A bitmap pixel shrunk to 1/23 twip or less is too small to sample.
    const raster::Affine transform =
        det == 0.0 || largest >= 23.0 * std::fabs(det) ? raster::Affine{} : pixel_affine(m, fill.matrix);
    return PaintSource{PaintSource::Bitmap{std::move(*handle), transform, fill.is_smoothed, fill.is_repeating}};
}

GradientData gradient_data(const swf::types::Gradient& gradient, std::optional<float> focal, bool linear) {
    using swf::types::GradientInterpolation;
    GradientData out;
    const auto& recs = gradient.records;
    const bool linear_rgb = gradient.interpolation == GradientInterpolation::LinearRgb;
    // Two stops describe a plain sRGB blend over the full ratio range. A linear-RGB one takes the
    // ramp even then, because it isn't a straight line between the stored colours.
    if (!linear_rgb && recs.size() == 2 && recs[0].ratio == 0 && recs[1].ratio == 255) {
        out.stops = {{0.0f, recs[0].color}, {1.0f, recs[1].color}};
    } else if (!recs.empty()) {
        out.stops = ramp_of(recs, linear_rgb);
    }
    const Abcd m = abcd_of(gradient.matrix);
    out.transform = m.det() == 0.0 ? raster::Affine{} : pixel_affine(m, gradient.matrix);
    out.focal = focal;
    out.linear = linear;
    out.spread = static_cast<raster::Spread>(gradient.spread);
    out.ramps = std::make_shared<strata::KeptRamps>();
    return out;
}

// i only moves forward while j runs through the ratios 0 to 255, so the records must be in rising
// ratio order.
std::vector<GradientStop> ramp_of(std::span<const swf::types::GradientRecord> records, bool linear_rgb) {
    std::vector<GradientStop> ramp;
    if (records.empty()) return ramp;
    ramp.reserve(RAMP_LEN);
    const std::size_t last = records.size() - 1;
    std::size_t i = 0;
    for (std::size_t j = 0; j < RAMP_LEN; ++j) {
        while (i + 1 < records.size() && j > records[i + 1].ratio) ++i;
        if (last > 0 && i == last - 1 && records[last].ratio < j) i = last;
        const auto& left = records[i];
        // Past the last record, or with a single one, left and right are the same record and t
        // becomes 0.
        const auto& right = records[std::min(i + 1, last)];
        float t;
        // Covers entries before the first record, and records that share a ratio, which would
        // otherwise divide by zero.
        if (j <= left.ratio || left.ratio == right.ratio) {
            t = 0.0f;
        } else if (j > right.ratio) {
            t = 1.0f;
        } else {
            // With records at 64 and 192, entry 128 gets 64 / 128 = 0.5.
            t = static_cast<float>(j - left.ratio) / static_cast<float>(right.ratio - left.ratio);
        }
        const swf::Color l = left.color;
        const swf::Color r = right.color;
        swf::Color c;
        if (linear_rgb && t != 0.0f && t != 1.0f) {
            auto lin = [&](std::uint8_t a, std::uint8_t b) {
                // Halfway from black to white this gives 187, where the plain mix below gives 127.
                const float x = std::clamp(mix(srgb_to_linear(a / 255.0f), srgb_to_linear(b / 255.0f), t), 0.0f, 1.0f);
                return channel(linear_to_srgb(x) * 255.0f);
            };
            c.r = lin(l.r, r.r);
            c.g = lin(l.g, r.g);
            c.b = lin(l.b, r.b);
        } else {
            // At a record (and before the first or past the last) the colour is the
            // record's own: the sRGB round trip would lose a hair, turning 255 into 254.
            c.r = channel(mix(l.r, r.r, t));
            c.g = channel(mix(l.g, r.g, t));
            c.b = channel(mix(l.b, r.b, t));
        }
        // Alpha has no sRGB curve, so it is mixed directly in both modes.
        c.a = channel(mix(l.a, r.a, t));
        ramp.push_back({(static_cast<float>(j) + 0.5f) / 256.0f, c});
    }
    return ramp;
}

}  // namespace pennon_render_software

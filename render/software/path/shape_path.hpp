#pragma once
// A registered shape's fill or stroke as both CPU rasterisers see it: its path
// in shape pixels (twips / 20) and what paints it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "render/bitmap_handle.hpp"
#include "render/shape_distill.hpp"
#include "swf/types/shape.hpp"
#include "swf/value_types.hpp"

namespace pennon_render {
class BitmapSource;
class RenderBackend;
}  // namespace pennon_render

namespace pennon_render_software {

namespace strata {
// The encoded ramps the strip-rasterizer paints keep per gradient (ramps.hpp);
// default-constructed empty.
class KeptRamps;
}  // namespace strata

namespace raster {

enum class Verb : std::uint8_t { Move = 0, Line = 1, Quad = 2, Cubic = 3, Close = 4 };

// Points taken by each verb: move 1, line 1, quad 2 (control, end), cubic 3, close 0.
constexpr std::size_t points_of(Verb v) {
    switch (v) {
        case Verb::Move:
        case Verb::Line: return 1;
        case Verb::Quad: return 2;
        case Verb::Cubic: return 3;
        case Verb::Close: return 0;
    }
    return 0;
}

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// One verb with its points (control points first, end point last).
struct Segment {
    Verb verb = Verb::Close;
    std::span<const Point> points;
};

// Verbs with their points and the bounds of all points. Made only by `PathBuilder`
// (hence `build_path`); never changed afterwards. Always at least two verbs and
// finite bounds.
class Path {
public:
    std::span<const Verb> verbs() const {
        return verb_count_ <= kFewVerbs ? std::span<const Verb>(few_.data(), verb_count_)
                                        : std::span<const Verb>(many_);
    }
    std::span<const Point> points() const {
        return point_count_ <= kFewPoints ? std::span<const Point>(few_points_.data(), point_count_)
                                          : std::span<const Point>(many_points_);
    }
    Rect bounds() const { return bounds_; }
    std::size_t len() const { return verb_count_; }

    class SegmentIter {
    public:
        using value_type = Segment;
        using difference_type = std::ptrdiff_t;
        SegmentIter() = default;
        SegmentIter(const Path* path, std::size_t verb, std::size_t point) : path_(path), verb_(verb), point_(point) {}
        Segment operator*() const {
            const Verb v = path_->verbs()[verb_];
            return {v, path_->points().subspan(point_, points_of(v))};
        }
        SegmentIter& operator++() {
            point_ += points_of(path_->verbs()[verb_]);
            ++verb_;
            return *this;
        }
        SegmentIter operator++(int) {
            SegmentIter old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const SegmentIter& a, const SegmentIter& b) { return a.verb_ == b.verb_; }

    private:
        const Path* path_ = nullptr;
        std::size_t verb_ = 0;
        std::size_t point_ = 0;
    };
    struct Segments {
        const Path* path;
        SegmentIter begin() const { return {path, 0, 0}; }
        SegmentIter end() const { return {path, path->verb_count_, path->point_count_}; }
    };
    // The verbs in order with their points.
    Segments segments() const { return {this}; }

private:
    friend class PathBuilder;
    // `room`: how many the path is expected to take, reserved when it first
    // grows past the inline ones.
    void push_verb(Verb v, std::size_t room) {
        if (verb_count_ < kFewVerbs) {
            few_[verb_count_++] = v;
        } else {
            push_many(v, room);
        }
    }
    void push_many(Verb v, std::size_t room);
    void push_point(Point p, std::size_t room) {
        if (point_count_ < kFewPoints) {
            few_points_[point_count_++] = p;
        } else {
            push_many_points(p, room);
        }
    }
    void push_many_points(Point p, std::size_t room);
    Point& last_point() { return point_count_ <= kFewPoints ? few_points_[point_count_ - 1] : many_points_.back(); }
    // The verbs and points of a short path (a circle has fourteen verbs and
    // 21 points) stay in the path: no allocation, and no free on the thread
    // that drops the shape, for each of the thousands of fills a shape may
    // have.
    static constexpr std::size_t kFewVerbs = 16;
    static constexpr std::size_t kFewPoints = 22;
    std::array<Verb, kFewVerbs> few_{};
    std::vector<Verb> many_;  // all the verbs, past kFewVerbs
    std::size_t verb_count_ = 0;
    std::array<Point, kFewPoints> few_points_{};
    std::vector<Point> many_points_;  // all the points, past kFewPoints
    std::size_t point_count_ = 0;
    Rect bounds_;
};

// The path rasteriser's builder rules: a repeated move replaces the last one; a
// segment with no open subpath first moves to the last move point (or (0, 0)).
class PathBuilder {
public:
    void move_to(Point p);
    void line_to(Point p);
    void quad_to(Point control, Point end);
    void cubic_to(Point control_a, Point control_b, Point end);
    // Appends a close unless empty or already closed.
    void close();
    // Room for this many, taken only once the path outgrows its inline
    // verbs or points (an estimate a little over stays inline).
    void reserve(std::size_t verbs, std::size_t points) {
        verb_room_ = verbs;
        point_room_ = points;
    }
    // None with fewer than two verbs or a non-finite point.
    std::optional<Path> finish() &&;
    // The same for finite points within `bounds` that reach its every side.
    std::optional<Path> finish_within(Rect bounds) &&;

private:
    void open_if_pending();
    Path path_;
    std::size_t verb_room_ = 0;
    std::size_t point_room_ = 0;
    Point last_move_{};
    bool pending_ = true;
};

// Twips drawing commands to a path in pixels; `close` only for a closed stroke.
// None for a path that can't be drawn.
std::optional<Path> build_path(std::span<const pennon_render::DrawCommand> commands, bool close);

// x' = sx*x + kx*y + tx, y' = ky*x + sy*y + ty. All zeros marks a degenerate placement.
struct Affine {
    float sx = 0;
    float kx = 0;
    float ky = 0;
    float sy = 0;
    float tx = 0;
    float ty = 0;
    bool is_zero() const { return sx == 0 && kx == 0 && ky == 0 && sy == 0 && tx == 0 && ty == 0; }
    friend bool operator==(const Affine&, const Affine&) = default;
};

struct Join {
    enum class Kind : std::uint8_t { Round, Bevel, Miter };
    Kind kind = Kind::Round;
    float miter_limit = 0;  // Miter only
    static Join round() { return {Kind::Round, 0}; }
    static Join bevel() { return {Kind::Bevel, 0}; }
    static Join miter(float limit) { return {Kind::Miter, limit}; }
    friend bool operator==(const Join&, const Join&) = default;
};

enum class Cap : std::uint8_t { Butt, Round, Square };

// Numbered as the SWF spread mode.
enum class Spread : std::uint8_t { Pad = 0, Reflect = 1, Repeat = 2 };

}  // namespace raster

struct GradientStop {
    float position = 0;  // 0..1
    swf::Color color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct GradientData {
    // Absent: linear. 0: radial. Else the focal point, within -0.98..0.98.
    std::optional<float> focal;
    bool linear = false;
    // The two end stops of a simple gradient, a 256-entry ramp, or empty.
    std::vector<GradientStop> stops;
    raster::Spread spread = raster::Spread::Pad;
    // Gradient square to shape pixels.
    raster::Affine transform;
    // Never null for a gradient made by `gradient_data`.
    std::shared_ptr<strata::KeptRamps> ramps;
};

struct PaintSource {
    struct Bitmap {
        pennon_render::BitmapHandle handle;
        // Bitmap pixels to shape pixels.
        raster::Affine transform;
        bool smooth = false;
        bool repeat = false;  // false: clipped
    };
    enum class Kind : std::uint8_t { Color = 0, Gradient = 1, Bitmap = 2 };
    using Variant = std::variant<swf::Color, GradientData, Bitmap>;
    Variant value;

    Kind kind() const { return static_cast<Kind>(value.index()); }
    const swf::Color* color() const { return std::get_if<swf::Color>(&value); }
    const GradientData* gradient() const { return std::get_if<GradientData>(&value); }
    const Bitmap* bitmap() const { return std::get_if<Bitmap>(&value); }
};

// None when a bitmap fill names a bitmap the source doesn't know (warned).
std::optional<PaintSource> paint_source(const swf::types::FillStyle& style, pennon_render::BitmapSource& bitmaps,
                                        pennon_render::RenderBackend& backend);

GradientData gradient_data(const swf::types::Gradient& gradient, std::optional<float> focal, bool linear);

inline constexpr std::size_t RAMP_LEN = 256;
// Entry j at ((j + 0.5) / 256) holds the gradient's colour at ratio j.
// `records` must not be empty.
std::vector<GradientStop> ramp_of(std::span<const swf::types::GradientRecord> records, bool linear_rgb);

}  // namespace pennon_render_software

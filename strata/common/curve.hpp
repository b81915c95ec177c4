#pragma once
// The curve package: Bezier path elements with 64-bit points, paths, and the
// 2 x 3 affine map.
#include <cstdint>
#include <span>
#include <vector>

namespace strata_common::curve {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
inline Point operator*(double s, Point a) { return {a.x * s, a.y * s}; }
inline double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

enum class PathElKind : std::uint8_t { MoveTo, LineTo, QuadTo, CurveTo, ClosePath };

// One path element: a kind and up to three points (control points first, the
// end point last).
struct PathEl {
    PathElKind kind = PathElKind::ClosePath;
    Point p[3]{};

    static PathEl move_to(Point a) { return {PathElKind::MoveTo, {a, {}, {}}}; }
    static PathEl line_to(Point a) { return {PathElKind::LineTo, {a, {}, {}}}; }
    static PathEl quad_to(Point c, Point e) { return {PathElKind::QuadTo, {c, e, {}}}; }
    static PathEl curve_to(Point c1, Point c2, Point e) { return {PathElKind::CurveTo, {c1, c2, e}}; }
    static PathEl close_path() { return {PathElKind::ClosePath, {}}; }
    // The element's end point (none for close-path: returns (0, 0)).
    Point end() const;
    friend bool operator==(const PathEl&, const PathEl&) = default;
};

class BezPath {
public:
    BezPath() = default;
    explicit BezPath(std::vector<PathEl> els) : els_(std::move(els)) {}

    void move_to(Point p) { els_.push_back(PathEl::move_to(p)); }
    void line_to(Point p) { els_.push_back(PathEl::line_to(p)); }
    void quad_to(Point c, Point e) { els_.push_back(PathEl::quad_to(c, e)); }
    void curve_to(Point c1, Point c2, Point e) { els_.push_back(PathEl::curve_to(c1, c2, e)); }
    void close_path() { els_.push_back(PathEl::close_path()); }
    void push(const PathEl& el) { els_.push_back(el); }
    void clear() { els_.clear(); }
    void truncate(std::size_t n) {
        if (n < els_.size()) els_.resize(n);
    }

    std::span<const PathEl> elements() const { return els_; }
    std::vector<PathEl>& elements_mut() { return els_; }
    std::size_t size() const { return els_.size(); }
    bool empty() const { return els_.empty(); }

private:
    std::vector<PathEl> els_;
};

// x' = a*x + c*y + e, y' = b*x + d*y + f; coefficients in the order a..f.
struct Affine {
    double c[6] = {1, 0, 0, 1, 0, 0};

    static Affine identity() { return {}; }
    static Affine translate(double x, double y) { return {{1, 0, 0, 1, x, y}}; }
    static Affine scale(double s) { return {{s, 0, 0, s, 0, 0}}; }
    static Affine scale_xy(double sx, double sy) { return {{sx, 0, 0, sy, 0, 0}}; }
    static Affine rotate(double radians);

    Point apply(Point p) const { return {c[0] * p.x + c[2] * p.y + c[4], c[1] * p.x + c[3] * p.y + c[5]}; }
    // This map after `first`: (this * first)(p) = this(first(p)).
    Affine then_after(const Affine& first) const;
    double determinant() const { return c[0] * c[3] - c[1] * c[2]; }
    friend bool operator==(const Affine&, const Affine&) = default;
};

inline Affine operator*(const Affine& a, const Affine& b) { return a.then_after(b); }

}  // namespace strata_common::curve

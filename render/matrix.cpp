/*
 * Does the arithmetic that places and colours drawings: 2D matrices with float linear parts and
 * whole-twips translations, colour transforms and 4x4 matrices. Float results become twips through
 * twips_from_f32, and products then add the outer translation as a wrapping integer.
 * TransformStack::push composes parent and child with these products, so the top of the stack maps
 * a child's space straight to the root's. Interpolation splits two matrices into rotation, scale
 * and skew, blends the parts and rebuilds a matrix around a pivot.
 */
#include "render/matrix.hpp"

#include <cmath>
#include <numbers>

namespace pennon_render {

namespace {

std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    // Unsigned sums wrap, where overflow of a signed sum would be undefined.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// A rectangle with all four bounds at this value is marked invalid and must pass through operator*
// unchanged, or the mark would be lost.
constexpr std::int32_t kInvalid = 0x7FFFFFF;

}  // namespace

std::int32_t twips_from_f32(float v) noexcept {
    if (!std::isfinite(v)) return 0;
    // 2^31 is exact as a float and already too large for the result, hence >=. -2^31 fits, so it
    // goes on to the cast.
    if (v >= 2147483648.0f || v < -2147483648.0f) return INT32_MIN;
    // Default rounding mode is to-nearest-even.
    return static_cast<std::int32_t>(std::nearbyint(v));
}

Matrix Matrix::from_swf(const swf::types::Matrix& m) {
    return Matrix{static_cast<float>(m.a.to_f64()),
                  static_cast<float>(m.b.to_f64()),
                  static_cast<float>(m.c.to_f64()),
                  static_cast<float>(m.d.to_f64()),
                  m.tx,
                  m.ty};
}

Matrix Matrix::operator*(const Matrix& r) const {
    const Matrix& l = *this;
    float rtx = static_cast<float>(r.tx.get());
    float rty = static_cast<float>(r.ty.get());
    Matrix out;
    out.a = l.a * r.a + l.c * r.b;
    out.b = l.b * r.a + l.d * r.b;
    out.c = l.a * r.c + l.c * r.d;
    out.d = l.b * r.c + l.d * r.d;
    // Adding the outer translation as an integer keeps the low bits a float would drop above 2^24.
    // Scale 2 with tx 5 over a child at tx 10 gives 20 + 5 = 25.
    out.tx = Twips{wrap_add(twips_from_f32(l.a * rtx + l.c * rty), l.tx.get())};
    out.ty = Twips{wrap_add(twips_from_f32(l.b * rtx + l.d * rty), l.ty.get())};
    return out;
}

swf::Point<Twips> Matrix::operator*(swf::Point<Twips> p) const {
    float x = static_cast<float>(p.x.get());
    float y = static_cast<float>(p.y.get());
    return {Twips{wrap_add(twips_from_f32(a * x + c * y), tx.get())},
            Twips{wrap_add(twips_from_f32(b * x + d * y), ty.get())}};
}

swf::Rectangle<Twips> Matrix::operator*(const swf::Rectangle<Twips>& r) const {
    if (r.x_min.get() == kInvalid && r.x_max.get() == kInvalid && r.y_min.get() == kInvalid &&
        r.y_max.get() == kInvalid)
        return r;
    const std::int32_t xs[4] = {r.x_min.get(), r.x_max.get(), r.x_min.get(), r.x_max.get()};
    const std::int32_t ys[4] = {r.y_min.get(), r.y_min.get(), r.y_max.get(), r.y_max.get()};
    std::int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    // Rotation or mirroring can make any corner the extreme one, so all four are mapped. A quarter
    // turn (a = 0, b = 1, c = -1, d = 0) takes x 0..10, y 0..20 to x -20..0, y 0..10.
    for (int i = 0; i < 4; ++i) {
        auto p = *this * swf::Point<Twips>{Twips{xs[i]}, Twips{ys[i]}};
        x0 = std::min(x0, p.x.get());
        x1 = std::max(x1, p.x.get());
        y0 = std::min(y0, p.y.get());
        y1 = std::max(y1, p.y.get());
    }
    return {Twips{x0}, Twips{x1}, Twips{y0}, Twips{y1}};
}

swf::Point<std::int32_t> Matrix::steadier_pivot(const Matrix& o, std::int32_t px, std::int32_t py) const {
    double da = static_cast<double>(o.a - a);
    double db = static_cast<double>(o.b - b);
    double dc = static_cast<double>(o.c - c);
    double dd = static_cast<double>(o.d - d);
    // Integer difference, widened before subtracting so it can't overflow.
    double dtx = static_cast<double>(std::int64_t{o.tx.get()} - std::int64_t{tx.get()});
    double dty = static_cast<double>(std::int64_t{o.ty.get()} - std::int64_t{ty.get()});
    // The difference of the matrices applied to the pivot is how far it moves. From identity to
    // scale 2 with tx = -100, pivot (100, 0) moves 100 - 100 = 0 and the origin 100, so the pivot
    // wins. A tie goes to the origin.
    double mx = da * px + dc * py + dtx;
    double my = db * px + dd * py + dty;
    double origin = dtx * dtx + dty * dty;
    double pivot = mx * mx + my * my;
    if (origin > pivot) return {px, py};
    return {0, 0};
}

namespace {

struct Decomposed {
    float theta, sx, k, sy;
};

// Splits the linear part into a rotation by theta after the upper triangle (sx, k; 0, sy);
// interpolate_about rebuilds it with the reverse formulas.
Decomposed decompose(const Matrix& m) {
    Decomposed r{};
    // b * c > a * d means the matrix mirrors. With a < d the flip goes to sx, so a = -1, d = 1
    // reads as angle 0 with sx = -1, not as a half turn with sy = -1.
    if (m.b * m.c > m.a * m.d && m.a < m.d) {
        r.theta = std::atan2(-m.b, -m.a);
        r.sx = -std::sqrt(m.a * m.a + m.b * m.b);
    } else {
        r.theta = std::atan2(m.b, m.a);
        r.sx = std::sqrt(m.a * m.a + m.b * m.b);
    }
    float ct = std::cos(r.theta), st = std::sin(r.theta);
    r.k = ct * m.c + st * m.d;
    r.sy = ct * m.d - st * m.c;
    return r;
}

float lerp(float from, float to, float t) { return (to - from) * t + from; }

}  // namespace

Matrix Matrix::interpolate_about(const Matrix& other, std::int32_t px, std::int32_t py, float t) const {
    // At the ends the matrices are returned exactly, free of the rounding that splitting and
    // rebuilding brings.
    if (t <= 0.0f) return *this;
    if (a == other.a && b == other.b && c == other.c && d == other.d && tx == other.tx && ty == other.ty) return *this;
    if (t >= 1.0f) return other;
    Decomposed s = decompose(*this);
    Decomposed o = decompose(other);
    // Both matrices mirror, but on different axes. Adding a half turn and negating sx, k and sy
    // describes the same matrix with the flip on the other axis; without it both scales would
    // blend through zero and flatten the picture on the way.
    if ((s.sx < 0 && o.sy < 0) || (s.sy < 0 && o.sx < 0)) {
        constexpr float kPi = std::numbers::pi_v<float>;
        s.theta = s.theta < 0 ? s.theta + kPi : s.theta - kPi;
        s.sx = -s.sx;
        s.k = -s.k;
        s.sy = -s.sy;
    }
    // Turns the short way round. From 3.0 to -3.0 the start becomes about -3.28, a turn of 0.28
    // instead of 6.
    if (std::fabs(s.theta - o.theta) > 3.1415927f) {
        if (s.theta > o.theta) s.theta -= 6.2831855f;
        else o.theta -= 6.2831855f;
    }
    float th = s.theta + (o.theta - s.theta) * t;
    float sx = lerp(s.sx, o.sx, t);
    float k = lerp(s.k, o.k, t);
    float sy = lerp(s.sy, o.sy, t);
    float ct = std::cos(th), st = std::sin(th);
    Matrix r;
    r.a = sx * ct;
    r.b = sx * st;
    r.c = ct * k - st * sy;
    r.d = st * k + ct * sy;
    float fx = static_cast<float>(px), fy = static_cast<float>(py);
    float p0x = a * fx + c * fy + static_cast<float>(tx.get());
    float p0y = b * fx + d * fy + static_cast<float>(ty.get());
    float p1x = other.a * fx + other.c * fy + static_cast<float>(other.tx.get());
    float p1y = other.b * fx + other.d * fy + static_cast<float>(other.ty.get());
    float ix = p0x + (p1x - p0x) * t;
    float iy = p0y + (p1y - p0y) * t;
    // The pivot's image travels in a straight line from p0 to p1; the translation is whatever puts
    // the pivot there under the blended linear part.
    r.tx = Twips{twips_from_f32(ix - (r.a * fx + r.c * fy))};
    r.ty = Twips{twips_from_f32(iy - (r.b * fx + r.d * fy))};
    return r;
}

swf::ColorTransform compose_color_transform(const swf::ColorTransform& t, const swf::ColorTransform& c) {
    auto mul = [](swf::Fixed8 p, swf::Fixed8 q) {
        // 256 acts as one: 128 * 128 >> 8 = 64. The shift rounds down, so -1 * 128 >> 8 is -1, not
        // 0.
        return swf::Fixed8::from_bits(static_cast<std::int16_t>((std::int32_t{p.get()} * q.get()) >> 8));
    };
    auto add = [](std::int16_t ta, swf::Fixed8 tm, std::int16_t ca) {
        // The child's transform applies first, so the parent's multiplier also scales the child's
        // add: 10 + (128 * 100 >> 8) = 60.
        std::int32_t v = std::int32_t{ta} + ((std::int32_t{tm.get()} * ca) >> 8);
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
    };
    swf::ColorTransform r;
    r.r_multiply = mul(t.r_multiply, c.r_multiply);
    r.g_multiply = mul(t.g_multiply, c.g_multiply);
    r.b_multiply = mul(t.b_multiply, c.b_multiply);
    r.a_multiply = mul(t.a_multiply, c.a_multiply);
    r.r_add = add(t.r_add, t.r_multiply, c.r_add);
    r.g_add = add(t.g_add, t.g_multiply, c.g_add);
    r.b_add = add(t.b_add, t.b_multiply, c.b_add);
    r.a_add = add(t.a_add, t.a_multiply, c.a_add);
    return r;
}

void TransformStack::push(const Transform& child) {
    // The stack always holds the root, so back() is valid. The reference isn't used after
    // push_back, which may move the storage.
    const Transform& top = stack_.back();
    Transform n;
    n.matrix = top.matrix * child.matrix;
    n.color_transform = compose_color_transform(top.color_transform, child.color_transform);
    n.tz = top.tz + child.tz;
    n.perspective_projection.reset();
    stack_.push_back(n);
}

Matrix3D Matrix3D::multiply(const Matrix3D& other) const {
    Matrix3D r;
    for (int j = 0; j < 4; ++j) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            // The result applies `other` first, then this matrix, in the same order as the 2D
            // product.
            for (int k = 0; k < 4; ++k) sum += other.raw_data[4 * j + k] * raw_data[4 * k + row];
            r.raw_data[4 * j + row] = sum;
        }
    }
    return r;
}

float Matrix3D::determinant() const {
    const auto& m = raw_data;
    auto at = [&](int row, int col) { return m[col * 4 + row]; };
    auto det3 = [&](int r0, int r1, int r2, int c0, int c1, int c2) {
        return at(r0, c0) * (at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1)) -
               at(r0, c1) * (at(r1, c0) * at(r2, c2) - at(r1, c2) * at(r2, c0)) +
               at(r0, c2) * (at(r1, c0) * at(r2, c1) - at(r1, c1) * at(r2, c0));
    };
    // With a bottom row of (0, 0, 0, m[15]), expanding along that row leaves one 3x3 determinant.
    if (m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f) return m[15] * det3(0, 1, 2, 0, 1, 2);
    // Cofactor expansion along the first row.
    float det = 0.0f;
    const int cols[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (int c = 0; c < 4; ++c) {
        float minor = det3(1, 2, 3, cols[c][0], cols[c][1], cols[c][2]);
        det += ((c % 2 == 0) ? 1.0f : -1.0f) * at(0, c) * minor;
    }
    return det;
}

}  // namespace pennon_render

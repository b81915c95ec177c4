#pragma once
// The render matrix (Flash convention: float scale and skew, whole-twips
// translation), the transform a drawing command carries, the stack the display
// walk composes them with, and the 4x4 matrix of flash.geom.Matrix3D.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/core.h>

#include "swf/value_types.hpp"

namespace pennon_render {

using swf::Twips;

// Float product to a twips coordinate: non-finite gives 0, out of range gives
// the most negative value (both directions), else rounded ties-to-even.
std::int32_t twips_from_f32(float v) noexcept;

struct Matrix {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    Twips tx{};
    Twips ty{};

    static constexpr Matrix identity() { return Matrix{}; }
    static Matrix from_swf(const swf::types::Matrix& m);

    // The composition that applies `rhs` first.
    Matrix operator*(const Matrix& rhs) const;
    Matrix& operator*=(const Matrix& rhs) { return *this = *this * rhs; }
    swf::Point<Twips> operator*(swf::Point<Twips> p) const;
    swf::Rectangle<Twips> operator*(const swf::Rectangle<Twips>& r) const;

    // Of the pivot and the origin, the point that moves less between this and `other`.
    swf::Point<std::int32_t> steadier_pivot(const Matrix& other, std::int32_t px, std::int32_t py) const;
    Matrix interpolate_about(const Matrix& other, std::int32_t px, std::int32_t py, float t) const;

    // a, b, c, d as floats (NaN unequal, -0 equal to +0), translation exactly.
    friend bool operator==(const Matrix& l, const Matrix& r) {
        return l.a == r.a && l.b == r.b && l.c == r.c && l.d == r.d && l.tx == r.tx && l.ty == r.ty;
    }
};

struct PerspectiveProjection {
    double field_of_view = 0.0;
    double center_x = 0.0;
    double center_y = 0.0;
    friend bool operator==(const PerspectiveProjection&, const PerspectiveProjection&) = default;
};

struct Transform {
    Matrix matrix;
    swf::ColorTransform color_transform;
    std::optional<PerspectiveProjection> perspective_projection;
    double tz = 0.0;
    friend bool operator==(const Transform&, const Transform&) = default;
};

class TransformStack {
public:
    TransformStack() : stack_{Transform{}} {}
    void push(const Transform& t);
    // The root transform is never popped.
    void pop() {
        if (stack_.size() > 1) stack_.pop_back();
    }
    const Transform& transform() const { return stack_.back(); }
    // The top, for a change that is undone before the next pop.
    Transform& transform_mut() { return stack_.back(); }
    std::size_t depth() const { return stack_.size(); }

private:
    std::vector<Transform> stack_;
};

// Colour transform composition of the stack: multipliers (a*b)>>8, adds with
// 16-bit wrap.
swf::ColorTransform compose_color_transform(const swf::ColorTransform& top, const swf::ColorTransform& child);

// Sixteen floats, column-major (element i is column i/4, row i%4).
struct Matrix3D {
    std::array<float, 16> raw_data{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix3D multiply(const Matrix3D& other) const;
    float determinant() const;
    friend bool operator==(const Matrix3D&, const Matrix3D&) = default;
};

}  // namespace pennon_render

template <>
struct fmt::formatter<pennon_render::Matrix> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_render::Matrix& m, FormatContext& ctx) const {
        return fmt::format_to(ctx.out(), "Matrix {{ a: {}, b: {}, c: {}, d: {}, tx: {}, ty: {} }}", m.a, m.b, m.c, m.d,
                              m.tx.get(), m.ty.get());
    }
};

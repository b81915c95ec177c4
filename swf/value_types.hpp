/*
 * Defines the small value types that other records are built from, as plain aggregates with
 * defaulted equality. Twips and the fixed-point types keep the raw integer and convert to floating
 * point on request, so storage and comparison stay exact. Color and ColorTransform meet in
 * operator*, and Matrix mixes Fixed16 factors with a Twips offset. The fmt formatters print
 * converted numbers, whereas debug_string shows the stored ones.
 */
#pragma once
// SWF value types: lengths in twips, fixed-point numbers, colours, colour
// transforms and the stored affine matrix.
#include <fmt/core.h>

#include "swf/fmt_plain.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace swf::types {

// A length or coordinate in twips (20 to a pixel).
struct Twips {
    std::int32_t value = 0;

    static constexpr int kTwipsPerPixel = 20;
    static constexpr Twips zero() { return Twips{0}; }
    static constexpr Twips new_(std::int32_t v) { return Twips{v}; }
    constexpr std::int32_t get() const { return value; }

    double to_pixels() const { return static_cast<double>(value) / kTwipsPerPixel; }
    // Truncates toward zero, saturating; NaN gives 0.
    static Twips from_pixels(double pixels) {
        // 1.99 pixels are 39.8 twips and give 39; -0.07 pixels are -1.4 twips and give -1.
        double t = pixels * kTwipsPerPixel;
        // NaN must go first: it compares false with both limits and would reach the cast.
        if (std::isnan(t)) return Twips{0};
        // Converting an out-of-range double to an integer is undefined behaviour, so both limits
        // are tested before the cast.
        if (t >= 2147483647.0) return Twips{std::numeric_limits<std::int32_t>::max()};
        if (t <= -2147483648.0) return Twips{std::numeric_limits<std::int32_t>::min()};
        return Twips{static_cast<std::int32_t>(t)};
    }

    friend constexpr bool operator==(Twips, Twips) = default;
    friend constexpr auto operator<=>(Twips, Twips) = default;
};

// Signed 8.8 fixed point.
struct Fixed8 {
    // 256 units make 1.0: raw 384 is 1.5, and the range is -128 to just under 128.
    std::int16_t raw = 0;

    static constexpr Fixed8 from_bits(std::int16_t bits) { return Fixed8{bits}; }
    static constexpr Fixed8 one() { return Fixed8{256}; }
    static constexpr Fixed8 zero() { return Fixed8{0}; }
    constexpr std::int16_t get() const { return raw; }
    double to_f64() const { return raw / 256.0; }
    float to_f32() const { return static_cast<float>(raw) / 256.0f; }

    friend constexpr bool operator==(Fixed8, Fixed8) = default;
};

// Signed 16.16 fixed point.
struct Fixed16 {
    // 65536 units make 1.0, so raw 98304 is 1.5. from_bits takes this raw number, not a whole
    // value.
    std::int32_t raw = 0;

    static constexpr Fixed16 from_bits(std::int32_t bits) { return Fixed16{bits}; }
    static constexpr Fixed16 one() { return Fixed16{65536}; }
    static constexpr Fixed16 zero() { return Fixed16{0}; }
    constexpr std::int32_t get() const { return raw; }
    double to_f64() const { return raw / 65536.0; }

    friend constexpr bool operator==(Fixed16, Fixed16) = default;
};

template <class T>
struct Point {
    T x{};
    T y{};
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

// A separate type from Point, with no conversion between them, so an offset cannot be passed where
// a position is meant.
template <class T>
struct PointDelta {
    T dx{};
    T dy{};
    friend constexpr bool operator==(const PointDelta&, const PointDelta&) = default;
};

// Nothing orders the edges: a min above its max is stored as given.
template <class T>
struct Rectangle {
    T x_min{};
    T x_max{};
    T y_min{};
    T y_max{};
    friend constexpr bool operator==(const Rectangle&, const Rectangle&) = default;
};

// The default is transparent black, with alpha 0; black() gives the opaque one.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Color{r, g, b, 255}; }
    static constexpr Color black() { return Color{0, 0, 0, 255}; }

    friend constexpr bool operator==(Color, Color) = default;
};

// The adds are plain channel units, not fixed point: multiply 1.0 and add 10 take 100 to 110.
// Multipliers start at one, so a default transform changes nothing.
struct ColorTransform {
    Fixed8 r_multiply = Fixed8::one();
    Fixed8 g_multiply = Fixed8::one();
    Fixed8 b_multiply = Fixed8::one();
    Fixed8 a_multiply = Fixed8::one();
    std::int16_t r_add = 0;
    std::int16_t g_add = 0;
    std::int16_t b_add = 0;
    std::int16_t a_add = 0;

    static constexpr ColorTransform identity() { return ColorTransform{}; }
    bool is_identity() const { return *this == ColorTransform{}; }

    friend constexpr bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

// Transforms a colour; a fully transparent colour is left unchanged.
Color operator*(const ColorTransform& transform, Color color);

// The default is the identity, not all zeros, so translate needs to set only the offset.
struct Matrix {
    Fixed16 a = Fixed16::one();
    Fixed16 b = Fixed16::zero();
    Fixed16 c = Fixed16::zero();
    Fixed16 d = Fixed16::one();
    Twips tx{};
    Twips ty{};

    static constexpr Matrix identity() { return Matrix{}; }
    static constexpr Matrix translate(Twips x, Twips y) {
        Matrix m;
        m.tx = x;
        m.ty = y;
        return m;
    }

    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace swf::types

namespace swf {
using types::Color;
using types::ColorTransform;
using types::Fixed16;
using types::Fixed8;
using types::Point;
using types::PointDelta;
using types::Rectangle;
using types::Twips;
}  // namespace swf

// Display forms. Twips and Fixed8 print their values; the debug forms live in
// debug_string() below for tests and logs.
template <>
struct fmt::formatter<swf::types::Twips> : swf_plain_formatter {
    template <class Ctx>
    auto format(swf::types::Twips t, Ctx& ctx) const {
        // Prints pixels, not the stored count: Twips{30} prints 1.5.
        return fmt::format_to(ctx.out(), "{}", t.to_pixels());
    }
};
template <>
struct fmt::formatter<swf::types::Fixed8> : swf_plain_formatter {
    template <class Ctx>
    auto format(swf::types::Fixed8 f, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "{}", f.to_f64());
    }
};
template <>
struct fmt::formatter<swf::types::Fixed16> : swf_plain_formatter {
    template <class Ctx>
    auto format(swf::types::Fixed16 f, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "{}", f.to_f64());
    }
};

#include <string>
namespace swf::types {
std::string debug_string(Twips t);
std::string debug_string(const Rectangle<Twips>& r);
std::string debug_string(Color c);
}  // namespace swf::types

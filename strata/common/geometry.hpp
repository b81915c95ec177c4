#pragma once
// Geometry records of the strip rasterizer: device-pixel points and lines
// (32-bit floats) and 16-bit pixel rectangles.
#include <cstdint>

namespace strata_common {

// Tiles are 4 x 4 pixels; strip rows and row bands are 4 pixels tall.
inline constexpr std::uint16_t TILE_WIDTH = 4;
inline constexpr std::uint16_t TILE_HEIGHT = 4;

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The point type of the cubic flattening work buffers.
struct Point32 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point32&, const Point32&) = default;
};

// A line segment in device pixels, in the direction of its path.
struct Line {
    Point p0;
    Point p1;
    friend bool operator==(const Line&, const Line&) = default;
};

struct RectU16 {
    std::uint16_t x0 = 0;
    std::uint16_t y0 = 0;
    std::uint16_t x1 = 0;
    std::uint16_t y1 = 0;
    friend bool operator==(const RectU16&, const RectU16&) = default;
};

struct SizeU16 {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    friend bool operator==(const SizeU16&, const SizeU16&) = default;
};

struct PaddingU16 {
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t right = 0;
    std::uint16_t bottom = 0;
    friend bool operator==(const PaddingU16&, const PaddingU16&) = default;
};

// A horizontal pixel range of one row band.
struct Span {
    std::uint16_t x = 0;
    std::uint16_t width = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

enum class FillRule : std::uint8_t { NonZero = 0, EvenOdd = 1 };

}  // namespace strata_common

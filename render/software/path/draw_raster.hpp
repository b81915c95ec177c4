#pragma once
// The path rasteriser behind the Draw handler: cairo, driven over our own
// premultiplied RGBA surfaces and one-byte coverage masks. Cairo reads a pixel
// as B, G, R, A where we store R, G, B, A; every operation used here treats red
// and blue alike, so colours handed to cairo are given with red and blue
// swapped and surfaces are wrapped as they are, without any conversion.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "render/software/backend/raster_surface.hpp"
#include "render/software/path/shape_path.hpp"
#include "swf/value_types.hpp"

using cairo_t = struct _cairo;
using cairo_surface_t = struct _cairo_surface;
using cairo_pattern_t = struct _cairo_pattern;

namespace pennon_render_software::raster {

// The path rasteriser's short name, as "PENNON_RASTER" selects it.
inline constexpr std::string_view NAME = "cairo";
// Whether a value of "PENNON_RASTER" selects the path rasteriser (ASCII case ignored).
bool selects_path_raster(std::string_view value);

enum class FillRule : std::uint8_t { NonZero, EvenOdd };
enum class Quality : std::uint8_t { Nearest, Bilinear };
// The pixmap-onto-pixmap modes.
enum class Mode : std::uint8_t { SourceOver, Multiply, Screen, Lighten, Darken, Difference, Plus, Overlay, HardLight };

// The identity map.
inline constexpr Affine IDENTITY{1, 0, 0, 1, 0, 0};

// What a fill or stroke is painted with; borrows its stops and pixels.
struct Brush {
    struct Solid {
        swf::Color color;  // straight
    };
    struct Linear {
        Spread spread = Spread::Pad;
        Point start, end;
        Affine transform;
        std::span<const GradientStop> stops;
    };
    struct Radial {
        Spread spread = Spread::Pad;
        float radius = 0;
        Point start;  // the focal point (radius 0)
        Point end;    // the centre of the outer circle
        Affine transform;
        std::span<const GradientStop> stops;
    };
    struct Pattern {
        Spread spread = Spread::Pad;
        Quality quality = Quality::Nearest;
        float opacity = 1;
        Affine transform;
        const Surface* pixels = nullptr;
    };
    std::variant<Solid, Linear, Radial, Pattern> value;
};

// A gradient stop as the rasteriser takes it: straight colour, channels 0..1.
struct Stop {
    float position = 0;
    std::array<float, 4> rgba{};
};
// Positions clamped to 0..1 (NaN to 0), colours / 255.
std::vector<Stop> gradient_stops(std::span<const GradientStop> stops);

// A shader made from a brush, with its opacity and anti-aliasing. Move only.
class Paint {
public:
    Paint(Paint&& o) noexcept;
    Paint& operator=(Paint&& o) noexcept;
    Paint(const Paint&) = delete;
    ~Paint();

    cairo_pattern_t* pattern() const noexcept { return pattern_; }
    float opacity() const noexcept { return opacity_; }
    bool anti_alias() const noexcept { return anti_alias_; }

private:
    friend std::optional<Paint> paint(const Brush&, const Affine&, bool);
    Paint(cairo_pattern_t* p, float opacity, bool aa) noexcept : pattern_(p), opacity_(opacity), anti_alias_(aa) {}
    cairo_pattern_t* pattern_ = nullptr;
    float opacity_ = 1;
    bool anti_alias_ = true;
};

// The paint of a brush living under `transform`; none when the rasteriser
// refuses it (no stops, a shader transform it can't invert, a degenerate
// radius, pixels too large for it).
std::optional<Paint> paint(const Brush& brush, const Affine& transform, bool anti_alias);

// One byte a pixel, 0 hidden to 255 visible, of a surface's size. Rows are
// padded to the rasteriser's alignment (`stride` bytes).
class CoverageMask {
public:
    // All hidden. The bytes come from the process allocator (fatal when exhausted).
    CoverageMask(std::uint32_t width, std::uint32_t height);

    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }
    std::uint32_t stride() const noexcept { return stride_; }
    std::uint8_t at(std::uint32_t x, std::uint32_t y) const noexcept { return bytes_[std::size_t{y} * stride_ + x]; }
    std::span<std::uint8_t> row(std::uint32_t y) noexcept { return {&bytes_[std::size_t{y} * stride_], width_}; }
    std::span<const std::uint8_t> row(std::uint32_t y) const noexcept {
        return {&bytes_[std::size_t{y} * stride_], width_};
    }
    std::uint8_t* data() noexcept { return bytes_.data(); }
    const std::uint8_t* data() const noexcept { return bytes_.data(); }

    // Adds the path's non-zero coverage under the transform.
    void fill_path(const Path& path, bool anti_alias, const Affine& transform);
    // Each byte becomes round(byte * other / 255) over the common rows and columns.
    void intersect(const CoverageMask& other);

private:
    std::uint32_t width_, height_, stride_;
    std::vector<std::uint8_t> bytes_;
};

// (a * b + 127.5) / 255 rounded, the exact 8-bit product.
inline std::uint8_t mul_div255(std::uint32_t a, std::uint32_t b) noexcept {
    const std::uint32_t t = a * b + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// Cairo's drawing state over a surface. The surface's pixels must not move or
// be freed while the canvas lives. Surfaces with a side above 32,767 can't be
// drawn on; every operation then does nothing.
class Canvas {
public:
    Canvas() = default;
    explicit Canvas(Surface& surface);
    Canvas(Canvas&& o) noexcept;
    Canvas& operator=(Canvas&& o) noexcept;
    Canvas(const Canvas&) = delete;
    ~Canvas();

    bool usable() const noexcept { return cr_ != nullptr; }

    // Fills the path under `transform` (applied to the path and the paint).
    void fill_path(const Path& path, const Paint& paint, FillRule rule, const Affine& transform,
                   const CoverageMask* mask);
    // Strokes a path already in surface pixels.
    struct StrokeStyle {
        float width = 1;
        Cap cap = Cap::Butt;
        Join::Kind join = Join::Kind::Miter;
        float miter_limit = 4;
    };
    void stroke(const Path& path, const Paint& paint, const StrokeStyle& style, const CoverageMask* mask);
    // Draws `source` with its top-left pixel at (dx, dy), nearest filtering.
    void draw_pixmap(const Surface& source, std::int32_t dx, std::int32_t dy, float opacity, Mode mode,
                     const CoverageMask* mask);
    // Before pixels are read or written around cairo.
    void flush();
    // Pixels were written around cairo: it must read them again.
    void mark_dirty();

private:
    void recover();
    std::uint32_t width_ = 0, height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// Strokes a path in surface pixels: paint(brush, paint transform); miter
// limit max(limit, 1) for miter joins (NaN gives 1), 4 for the others.
void stroke_path(Canvas& canvas, const Path& path, const Brush& brush, Cap cap, Join join,
                 const Affine& paint_transform, float width, float miter_limit, const CoverageMask* mask,
                 bool anti_alias);

// The path with every point mapped; none when the result isn't usable.
std::optional<Path> transformed(const Path& path, const Affine& transform);
// The closed rectangle; none when not finite.
std::optional<Path> rect_path(float x0, float y0, float x1, float y1);
// The segment from (x0, y0) to (x1, y1).
std::optional<Path> line_path(float x0, float y0, float x1, float y1);

// A copy under a colour transform (multipliers and adds as fractions, order
// r, g, b, a), computed on straight colour. None when memory can't be had.
std::optional<Surface> color_transformed(const Surface& surface, const std::array<float, 4>& mult,
                                         const std::array<float, 4>& add);
// The per-pixel rule of color_transformed, on one premultiplied pixel.
std::array<std::uint8_t, 4> color_transform_pixel(const std::array<std::uint8_t, 4>& px,
                                                  const std::array<float, 4>& mult, const std::array<float, 4>& add);

}  // namespace pennon_render_software::raster

#pragma once
// Fitted glyph rasters: an SWF glyph rasterised at the exact scale and
// quarter-pixel phase it has on the device, optionally fitted to the pixel
// grid first (the top onto a pixel row, small stems onto whole columns),
// kept in the glyph atlas and cached per glyph by a key.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/font/atlas.hpp"
#include "render/matrix.hpp"
#include "render/shape_distill.hpp"

namespace swf::types {
struct Shape;
}

namespace pennon_font {

struct FittedKey {
    std::uint32_t scale_x = 0;  // outline units to device twips, times 2^20
    std::uint32_t scale_y = 0;
    // 0 none, 1 pixel, 2..251 vertical only, 252..255 sampled with grid_fit - 251 samples per axis.
    std::uint8_t grid_fit = 0;
    std::uint8_t phase = 0;  // quarter pixels, 0..3
    bool light = false;
    friend bool operator==(const FittedKey&, const FittedKey&) = default;
};

// The switch `PENNON_FITTED_TEXT`, read once: on unless exactly "0".
bool fitted_text_enabled();

namespace fitted {

struct Raster {
    enum class Kind : std::uint8_t { Glyph, Empty, Outline, Full };
    Kind kind = Kind::Empty;
    FontAtlasGlyph glyph;  // Glyph only
};

// The fill paths of a glyph shape, stroke paths dropped.
using Outline = std::vector<std::vector<pennon_render::DrawCommand>>;
Outline glyph_outline(const swf::types::Shape& shape);

// Past this many flattened points a glyph is drawn as a shape: fitting and
// sampling walk every edge per edge or per row.
inline constexpr std::size_t kMaxFlattenedPoints = 4096;

Raster rasterize(const Outline& outline, const FittedKey& key, FontAtlas& atlas, float em);

// The matrix with the device scale divided out of its output side and its
// translation rounded so that scaling it back lands on the same twips.
pennon_render::Matrix unscaled(const pennon_render::Matrix& m, float sx, float sy);

// Parts of `rasterize`, for tests.
struct P {
    float x = 0, y = 0;
    friend bool operator==(const P&, const P&) = default;
};
struct Seg {
    enum class Kind : std::uint8_t { Line, Quad, Cubic };
    Kind kind = Kind::Line;
    P p[3];  // line: end; quad: control, end; cubic: controls, end
};
struct Contour {
    P start;
    std::vector<Seg> segs;
};
using Polyline = std::vector<P>;
struct Edge {
    float position = 0, first = 0, last = 0, length = 0;
    std::uint8_t direction = 0;
};
enum class Axis : std::uint8_t { X, Y };

std::vector<Polyline> flatten(const std::vector<Contour>& contours);
// Edges running along `along`; positions on the other axis.
std::vector<Edge> find_edges(const std::vector<Polyline>& polylines, Axis along, float min_length);
// Moves the `axis` coordinate of every point.
void fit(std::vector<Contour>& contours, Axis axis, float ppem);
// One alpha byte per pixel of a w x h raster whose top-left is (x0, y0).
std::vector<std::uint8_t> sampled_coverage(const std::vector<Contour>& contours, float x0, float y0, std::uint32_t w,
                                           std::uint32_t h, std::uint32_t n);
std::vector<std::uint8_t> area_coverage(const std::vector<Contour>& contours, float x0, float y0, std::uint32_t w,
                                        std::uint32_t h, float ppem_y, bool light);
float contrast(float ppem, bool light);

}  // namespace fitted

namespace fitted_testing {
// Stands in for the environment switch; none goes back to it.
void override_enabled(std::optional<bool> on);
bool switch_on(const char* value);
}  // namespace fitted_testing

struct FittedEntry {
    FittedKey key;
    fitted::Raster glyph;
    bool used = false;
    std::uint32_t drawn = 0;  // atlas generation of the last draw
};

struct FittedSizes {
    std::vector<FittedEntry> entries;
    std::uint16_t made = 0;  // rasters made since the last release
    std::vector<std::pair<FittedKey, std::uint32_t>> denied;
};

// What the cache answers: draw the raster, draw nothing (no ink at this
// size), or draw the glyph's shape.
struct FittedAnswer {
    enum class Kind : std::uint8_t { Shape, Nothing, Raster };
    Kind kind = Kind::Shape;
    FontAtlasGlyph glyph;
};

using OutlineStep = std::function<std::optional<fitted::Outline>()>;

}  // namespace pennon_font

#pragma once
// The CPU renderer's registered shape behind a ShapeHandle: one item per
// drawable fill and stroke, worked out once at registration and read without
// locks by every drawing thread afterwards.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "render/shape_distill.hpp"
#include "render/shape_handle.hpp"
#include "render/software/path/shape_path.hpp"
#include "swf/value_types.hpp"

namespace pennon_render {
class BitmapSource;
class RenderBackend;
}  // namespace pennon_render

namespace pennon_render_software {

namespace strata {
// A fill's path kept across frames by the strip-rasterizer front
// (strata_front.hpp); default-constructed empty.
class KeptPath;
}  // namespace strata

// One drawable fill or stroke of a shape.
struct Item {
    struct Fill {
        raster::Path path;
        // min x, min y, max x, max y in shape pixels (left, top, right, bottom).
        raster::Rect bounds;
        // New for every fill; null in a transient shape, whose paths are
        // built for each draw.
        std::shared_ptr<strata::KeptPath> kept;
        pennon_render::FillRule rule = pennon_render::FillRule::NonZero;
        PaintSource source;
    };
    struct Stroke {
        raster::Path path;
        // The path's bounds grown by the reach of its joins and caps (width / 2, more for miters and square caps).
        raster::Rect bounds;
        PaintSource source;
        float width = 0;  // pixels
        pennon_render::LineScaleMode scale_mode = pennon_render::LineScaleMode::Both;
        raster::Cap cap = raster::Cap::Round;  // start cap
        raster::Cap end_cap = raster::Cap::Round;
        raster::Join join;
        bool hinted = false;
        float reach = 1;  // half widths its joins and caps go out from the centre line
    };
    std::variant<Fill, Stroke> value;

    const Fill* fill() const { return std::get_if<Fill>(&value); }
    const Stroke* stroke() const { return std::get_if<Stroke>(&value); }
    const raster::Path& path() const;
    const raster::Rect& bounds() const;
    const PaintSource& source() const;
};

// How far a shape's strokes may reach past their centre lines once drawn:
// strokes are as wide in every direction on the screen, by their scale mode,
// so that no bounds grown in the shape's own space hold them under every
// matrix.
struct StrokeExtent {
    // Per scale mode (indexed as LineScaleMode): the largest width x reach
    // (px; reach: half widths a join or cap goes out, in half widths) and the
    // largest reach; -1 when no stroke has the mode.
    std::array<float, 4> widest{-1, -1, -1, -1};
    std::array<float, 4> reach{-1, -1, -1, -1};
    void note(pennon_render::LineScaleMode mode, float width, float reach);
    // Device pixels beyond the drawn centre lines, anti-aliasing and the moves
    // of snapped lines included, under the matrix's linear part; 0 without
    // strokes.
    double pixels(float a, float b, float c, float d) const;
};

// Device pixels a stroke of drawn width w and reach goes past its centre line.
double stroke_reach_pixels(float w, float reach);

struct ShapeSummary {
    // Twips; all four 0x7FFFFFF for a shape without items.
    swf::Rectangle<swf::Twips> bounds;
    bool bitmap_fills = false;
    StrokeExtent strokes;
};

// One byte per verb of a fill item's path: 0 for an edge not shared, else the
// thickness code 16 * log2(thickness) + 128 of the later opaque fill sharing it.
using SeamCodes = std::shared_ptr<const std::vector<std::uint8_t>>;

class ShapeData final : public pennon_render::ShapeHandleImpl {
public:
    std::vector<Item> items;
    // The hybrid renderer's GPU copy (opaque here); empty at registration and
    // never read by the CPU renderer.
    struct Twin {
        mutable std::mutex lock;
        std::shared_ptr<void> value;
    } twin;
    std::uint64_t id = 0;
    ShapeSummary summary;
    // Drawn once or twice and remade: nothing is kept for it (no kept paths, no kept strips).
    bool transient = false;
    // Indexed by item position; only as long as the last item with codes.
    std::vector<SeamCodes> seams;

    // The seam codes of item `index`, or an empty span.
    std::span<const std::uint8_t> seams_of(std::size_t index) const;

    bool is_missing_bitmaps() const override { return false; }
    bool needs_remaking() const override { return false; }
    bool is_fixed() const override { return false; }
};

// Registration: consumes nothing of `shape` but its paths. Cannot fail.
std::shared_ptr<ShapeData> register_shape(const pennon_render::DistilledShape& shape,
                                          pennon_render::BitmapSource& bitmaps, pennon_render::RenderBackend& backend);

// The ShapeData behind a handle, or null for another renderer's shape.
const ShapeData* shape_data_of(const pennon_render::ShapeHandle& handle);

std::string debug_string(const ShapeSummary& summary);
std::string debug_string(const ShapeData& shape);

namespace seam_push {
// Per path of a distilled shape: nothing, or one seam byte per drawing command
// (fills only).
std::vector<SeamCodes> find(std::span<const pennon_render::DistilledPath> paths);
}  // namespace seam_push

}  // namespace pennon_render_software

#pragma once
// The command handler of the path rasteriser: walks a command list and draws
// each command straight into a stack of pixel layers, the base layer being the
// target's pixels. Blends and alpha masks draw into temporary layers that are
// composited down when their commands are done.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "render/command_list.hpp"
#include "render/software/path/draw_raster.hpp"
#include "render/software/path/shape_path.hpp"

namespace pennon_render_software::raster {

// Draw counts and their time, kept by the raster thread while tracing.
struct DrawTally {
    struct Counter {
        std::uint32_t count = 0;
        std::uint64_t micros = 0;
        void add(std::uint32_t n, std::uint64_t us) {
            count += n;
            micros += us;
        }
        friend bool operator==(const Counter&, const Counter&) = default;
    };
    Counter fills, strokes, bitmaps, layers, masks, color_fills, gradient_fills, bitmap_fills;
    std::uint32_t failed_fills = 0;
    friend bool operator==(const DrawTally&, const DrawTally&) = default;
};

// Whether "PENNON_SW_TRACE" is in the environment, whatever its value.
bool sw_trace();

// Microseconds between two instants of the monotonic clock; 0 when negative.
std::uint64_t micros_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to);

struct Drawing {};
struct Building {
    CoverageMask mask;
};
struct Skipping {};
using MaskPhase = std::variant<Drawing, Building, Skipping>;

struct Layer {
    Surface surface;
    std::vector<CoverageMask> masks;
    MaskPhase phase = Drawing{};
    std::array<std::int32_t, 2> origin{};
    // Cairo's state over `surface`, made on first use.
    Canvas canvas;

    explicit Layer(Surface s, std::array<std::int32_t, 2> at = {0, 0}) : surface(std::move(s)), origin(at) {}
    Layer(Layer&&) noexcept = default;
    Layer& operator=(Layer&&) noexcept = default;

    Canvas& canvas_of() {
        if (!canvas.usable()) canvas = Canvas(surface);
        return canvas;
    }
    const CoverageMask* top_mask() const { return masks.empty() ? nullptr : &masks.back(); }
};

// A command's matrix as layer pixels: translation tx / 20 - origin x (narrowed
// to a float before the origin is taken off), likewise ty.
Affine draw_transform(const pennon_render::Matrix& m, std::int32_t origin_x, std::int32_t origin_y);

class Draw final : public pennon_render::CommandHandler {
public:
    // A base layer over the target's pixels; `warned` and `tally` are lent by
    // the raster-thread state for the walk.
    Draw(Surface target, std::set<std::string>& warned, DrawTally* tally, bool anti_alias);

    std::vector<Layer> layers;
    std::set<std::string>* warned;
    DrawTally* tally;
    bool anti_alias;

    // The base layer's pixels, drawn; other layers and any masks are dropped.
    Surface finish() &&;

    // Logs the feature once per warned set.
    static void warn_once(std::set<std::string>& warned, std::string_view name);
    // A one-pixel line (or line rectangle) placed by the matrix, half a pixel in.
    void hairline(swf::Color color, const pennon_render::Matrix& matrix, bool outline);

    void render_bitmap(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform, bool smoothing,
                       pennon_render::PixelSnapping snapping, pennon_render::PixelRegion region) override;
    void render_stage3d(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform) override;
    void render_shape(pennon_render::ShapeHandle shape, const pennon_render::Transform& transform) override;
    void render_alpha_mask(pennon_render::CommandList maskee, pennon_render::CommandList mask_list) override;
    void draw_rect(swf::Color color, const pennon_render::Matrix& matrix) override;
    void draw_line(swf::Color color, const pennon_render::Matrix& matrix) override;
    void draw_line_rect(swf::Color color, const pennon_render::Matrix& matrix) override;
    void push_mask() override;
    void activate_mask() override;
    void deactivate_mask() override;
    void pop_mask() override;
    void blend(pennon_render::CommandList commands, pennon_render::RenderBlendMode mode,
               swf::Rectangle<swf::Twips> bounds) override;

    Layer& top();

private:
    // Fills `path` under `transform` with the brush in the top layer, or adds it
    // to the mask being built; false when the paint can't be made.
    bool fill_or_build(const Path& path, const Brush& brush, FillRule rule, const Affine& transform);
};

// Prepares the brush of a paint source under a colour transform and runs the
// action with it while its borrowed data lives; a gradient without stops runs nothing.
void with_source(const PaintSource& source, const swf::ColorTransform& ct, bool anti_alias,
                 const std::function<void(const Brush&)>& action);

// The brush of a software bitmap's pixels for the pattern paints: its own
// pixels at the alpha multiplier's opacity when the colour transform changes
// only alpha, else a colour-transformed copy (kept in `copy`) at opacity 1.
Brush::Pattern pattern_of(const Surface& pixels, const swf::ColorTransform& ct, std::optional<Surface>& copy);
// Only the alpha multiplier differs from the identity.
bool alpha_only(const swf::ColorTransform& ct);

// Debug text of a paint source, for the failed-fill trace.
std::string debug_text(const PaintSource& source);

// The manual composites of Subtract, Invert, Alpha and Erase: `child` at
// (dx, dy) into `parent`, through the parent's mask when given.
void composite_manual(Surface& parent, const Surface& child, std::int32_t dx, std::int32_t dy,
                      pennon_render::BlendMode mode, const CoverageMask* mask);
// One pixel of those composites (bytes in and out, premultiplied).
std::array<std::uint8_t, 4> manual_pixel(const std::array<std::uint8_t, 4>& s, const std::array<std::uint8_t, 4>& d,
                                         pennon_render::BlendMode mode);

}  // namespace pennon_render_software::raster

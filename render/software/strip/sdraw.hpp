#pragma once
// The command handler of the strip rasterizer: walks a frame's or a cache
// entry's command list and records fills, strokes, clips and layers into one
// render context, which the front rasterises afterwards.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/command_list.hpp"
#include "render/software/path/shape_data.hpp"
#include "render/software/path/shape_path.hpp"
#include "render/software/strip/strata_front.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "strata/common/clip.hpp"
#include "strata/common/curve.hpp"
#include "strata/common/paint.hpp"
#include "strata/cpu/render_context.hpp"

namespace pennon_render_software::strata {

using Affine = strata_common::curve::Affine;
using PathEl = strata_common::curve::PathEl;

// Device pixels of a command: its matrix with the translation in pixels, less
// the target's origin.
Affine device_transform(const pennon_render::Matrix& m, std::int32_t origin_x, std::int32_t origin_y);

// Inverted twips bounds that mark an empty Normal blend as a marker.
inline constexpr swf::Rectangle<swf::Twips> RUN_BREAK{{21058}, {-21058}, {21058}, {-21058}};
inline constexpr swf::Rectangle<swf::Twips> PART_HEAD{{20545}, {-20545}, {20545}, {-20545}};
bool is_marker(const pennon_render::CommandList& commands, const pennon_render::RenderBlendMode& mode,
               const swf::Rectangle<swf::Twips>& bounds, const swf::Rectangle<swf::Twips>& marker);

// The blend layer (mix, compose) of a SWF blend mode.
strata_common::BlendMode blend_layer(pennon_render::BlendMode mode);

// Snaps a translation in twips to whole pixels, halves away from zero, saturating (NaN gives 0).
std::int32_t snap_twips(std::int32_t t);

enum class MaskKind : std::uint8_t { Off, Collecting, Skipping };

// Off, a mask outline being collected (device space), or a mask being removed.
// The outline is in parts, one per fill or rectangle, each filled by its own
// rule: the mask covers what any part covers, however each is wound.
struct MaskState {
    MaskKind kind = MaskKind::Off;
    std::vector<PathEl> path;
    std::vector<strata_common::ClipPart> parts;
    // Closes the part made of the elements added since `start`.
    void end_part(std::size_t start, strata_common::FillRule rule) {
        if (path.size() > start) parts.push_back({static_cast<std::uint32_t>(path.size() - start), rule});
    }
};

// Shared references a handler passes on to the handlers nested in it.
struct Refs {
    Strata* front = nullptr;
    std::set<std::string>* warned = nullptr;
    strata_cpu::RenderSettings settings;
};

struct StrokeWidths;

class SDraw final : public pennon_render::CommandHandler {
public:
    SDraw(strata_cpu::RenderContext context, Refs refs, std::int32_t origin_x, std::int32_t origin_y,
          std::uint32_t width, std::uint32_t height, std::uint8_t quality, bool transparent_target,
          std::uint8_t strip_class);
    // The front's handler of one entry (strip class and settings from the setup).
    SDraw(strata_cpu::RenderContext context, const HandlerSetup& setup);
    // A handler nested in `parent`: own context, nothing open, the parent's references.
    static SDraw nested(const SDraw& parent, strata_cpu::RenderContext context, bool transparent_target);

    SDraw(SDraw&&) = default;
    SDraw(const SDraw&) = delete;
    // Hands the clip list to the thread's next handler.
    ~SDraw() override;

    strata_cpu::RenderContext ctx;
    // Device-space bounds of the clips in force, each within the one below; innermost last.
    std::vector<std::array<double, 4>> clip_rects;
    // The outer mask outline, while a mask nested in its definition is skipped.
    std::optional<MaskState> saved_mask;
    MaskState mask;
    // Run key of the layer shared by a run of flat-coloured shapes, while one is open.
    std::optional<std::uint64_t> run_layer;
    Refs refs;
    std::array<std::int32_t, 2> origin{};  // the device pixel that is the target's (0, 0)
    std::array<std::uint32_t, 2> size{};
    std::array<std::uint32_t, 16> shard_hints{};  // the strip cache's per-shard hints
    std::uint32_t open_layers = 0;                // clips and blend layers pushed and not yet popped
    std::uint32_t mask_depth = 0;                 // PushMasks nested in a mask definition or a skipped mask
    std::uint32_t inner_masks = 0;                // ActivateMasks nested in a mask definition
    bool transparent_target = false;              // the target keeps its own alpha: Alpha and Erase take effect
    std::uint8_t quality = 2;                     // 0 low (no anti-aliasing), 1 medium, 2 high and above
    std::uint8_t strip_class = 0;                 // 0 whole frame, 1 frame part, 2 cache entry or offscreen

    void render_bitmap(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform, bool smoothing,
                       pennon_render::PixelSnapping snapping, pennon_render::PixelRegion region) override;
    void render_stage3d(pennon_render::BitmapHandle bitmap, const pennon_render::Transform& transform) override;
    void render_shape(pennon_render::ShapeHandle shape, const pennon_render::Transform& transform) override;
    // render_shape without taking a share of the handle.
    void draw_shape(const pennon_render::ShapeHandle& shape, const pennon_render::Transform& transform);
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

    // Closes the pending run layer, if any.
    void close_run();
    // The front's step after the walk: a run layer still pending is closed.
    void close_pending_layer() { close_run(); }
    strata_cpu::RenderContext take_context() && { return std::move(ctx); }
    // Pops a layer of the context (dispatcher, then the root transform).
    void pop_ctx_layer() { ctx.pop_layer(); }

    // Strokes the unit segment (or square) placed by the matrix, one device pixel wide.
    void hairline(swf::Color color, const pennon_render::Matrix& matrix, bool rectangle);

    // Compositing on the CPU (Alpha, Erase, exact Screen and Add).
    void manual_blend(pennon_render::CommandList commands, pennon_render::BlendMode mode);
    void manual_layer(pennon_render::CommandList commands, pennon_render::BlendMode mode,
                      const swf::Rectangle<swf::Twips>& bounds);

    // Replaces the context's paint (and prebuilt ramp) by the source under the
    // colour transform; answers the paint transform, none for a gradient
    // without stops (the paint is then left as it was). The device map (source
    // space to device pixels) only tests bitmaps for pixel alignment.
    std::optional<Affine> set_paint(const PaintSource& source, const swf::ColorTransform& ct,
                                    const std::optional<Affine>& device_map);
    // The bitmap part of set_paint; false when the bitmap can't be shared as a pixmap.
    bool set_bitmap_paint(const pennon_render::BitmapHandle& handle, const Affine& bitmap_transform, bool smooth,
                          bool repeat, const swf::ColorTransform& ct, const std::optional<Affine>& device_map);

    // Whether a draw of `bounds` under `transform`, reaching `reach` device
    // pixels further, can touch the target or the innermost clip (2 px margin).
    bool visible(const Affine& transform, std::array<float, 4> bounds, double reach = 0) const;
    // The device pixels (x0, y0, x1, y1) such a draw may touch, with that margin.
    static std::array<double, 4> reach_box(const Affine& transform, std::array<float, 4> bounds, double reach);

    // Logs the unsupported feature once per front.
    void warn(std::string_view feature);

    // The strip cache's answer for an item of a shape drawn with the matrix;
    // found strips are in the drawing thread's scratch.
    // `box`: the item's reach_box.
    strip_cache::Ticket kept(std::uint64_t shape, std::uint32_t item_key, const pennon_render::Matrix& matrix,
                             const std::array<double, 4>& box);

private:
    void open_run(std::uint64_t key);
    void draw_fill(const ShapeData& shape, std::size_t index, const Item::Fill& fill, const swf::ColorTransform& ct,
                   const pennon_render::Matrix& m, const Affine& device, const Affine& paint);
    void draw_stroke(const ShapeData& shape, std::size_t index, const Item::Stroke& stroke,
                     const pennon_render::Matrix& m, const Affine& device, const Affine& paint,
                     const StrokeWidths& widths);
    void walk(pennon_render::CommandList commands);
    void append_mask_rect(const Affine& t, double x0, double y0, double x1, double y1);
    void blend_layer_group(pennon_render::CommandList commands, pennon_render::BlendMode mode);
};

// Rasterises a context into a zeroed picture of its size; stops when layers are open.
std::shared_ptr<strata_common::Pixmap> rasterize_picture(strata_cpu::RenderContext& ctx);

// A colour under a colour transform, per channel (v * m) >> 8 + add saturating
// in 16 bits, clamped; a transparent colour is transformed too.
swf::Color transform_color(const swf::ColorTransform& ct, swf::Color c);
// Straight RGBA floats of a colour.
std::array<float, 4> solid(swf::Color c);
// Adds all 0 and multipliers either RGB exactly 1 or all four within 0..1.
bool simple_color_transform(const swf::ColorTransform& ct);
// A strip-rasterizer affine of a shape-path affine.
Affine affine_of(const raster::Affine& a);

// The gradient under a colour transform; none without stops.
std::optional<strata_cpu::GradientPaint> gradient(const GradientData& data, const swf::ColorTransform& ct);
// The inverse draw matrix for a paint whose placement is degenerate; none otherwise.
std::optional<Affine> device_paint(const PaintSource& source, const pennon_render::Matrix& matrix);
// Pixels of the target touched by the rectangle's bounding box under the transform.
std::uint64_t pixels(std::uint32_t width, std::uint32_t height, const Affine& transform, std::array<float, 4> rect);
// A stroke's drawn width w and snap width s (NaN: none) for a width of
// `width` px, its scale mode's factor, the quality tier and pixel hinting.
struct StrokeWidths {
    float w = 1;
    float s = 0;
};
StrokeWidths stroke_widths(float width, float factor, std::uint8_t tier, bool hinted);
// Moves the ends of horizontal and vertical lines of device-space elements to
// the pixel grid of snap width s; false (nothing moved) when there is no such line.
bool snap_lines(std::vector<PathEl>& els, std::vector<std::uint8_t>& flags, float s, std::uint8_t tier);
class ThinStroker;
// Outlines a thin stroke of width w into the stroker's outline; false when a
// cubic sends the item to the general stroker instead.
bool thin_outline(ThinStroker& t, std::span<const PathEl> els, float w, std::uint8_t tier, bool butt_caps);

// Every command is a software shape drawn black (RGB multipliers and adds 0) without bitmap paints.
bool all_black_commands(const pennon_render::CommandList& commands);
// The run key of a shape under a colour transform, given the previous key.
std::uint64_t shape_run(std::uint64_t previous, const ShapeData& shape, const swf::ColorTransform& ct);

// Draws the commands of `from` at the indices `at` onto `handler` as if a
// copy of them were executed, without copying them (nested lists excepted);
// the two marker indices draw the empty marker blends.
void replay_picked(SDraw& handler, const pennon_render::CommandList& from, std::span<const std::uint32_t> at);

}  // namespace pennon_render_software::strata

#pragma once
// The interface through which the player core talks to whatever draws (its
// drawing side and its policy side), the handle types that cross it, and the
// null renderer that draws nothing.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "render/agal_ir/agal_types.hpp"
#include "render/bitmap.hpp"
#include "render/command_list.hpp"
#include "render/context3d.hpp"
#include "render/pixel_bender/shader.hpp"
#include "render/pixel_bender_args.hpp"
#include "render/render_error.hpp"
#include "render/shape_distill.hpp"
#include "render/shape_handle.hpp"
#include "render/view_types.hpp"

namespace pennon_render {

// Filters come with the filter model; here they only pass through.
struct Filter;
enum class Stage3DProfile : std::uint8_t {
    Baseline,
    BaselineConstrained,
    BaselineExtended,
    Standard,
    StandardConstrained,
    StandardExtended
};

// A Stage3D layer's drawing context, driven by the AS3 Context3D object:
// resources made here are handed back to it in commands.
class Context3D {
public:
    virtual ~Context3D() = default;
    virtual Stage3DProfile profile() const = 0;
    // The device went away: the player asks for a new context.
    virtual bool is_lost() const = 0;
    // The picture completed by the last present.
    virtual BitmapHandle bitmap_handle() const = 0;
    // The back buffer with every operation sent so far carried out in it
    // (a clear no draw followed included), none before it is configured.
    virtual std::optional<BitmapHandle> back_buffer_handle() = 0;
    // The back buffer's width and height in pixels, none before it is configured.
    virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> back_buffer_size() const = 0;
    // The back buffer was cleared since the last present.
    virtual bool buffers_cleared() const = 0;
    // A picture is there to show.
    virtual bool should_render() const = 0;
    // What the context offers: constant registers per program type and samplers.
    virtual std::uint32_t constant_registers(ProgramType type) const { return type == ProgramType::Vertex ? 128 : 28; }
    virtual std::uint32_t sampler_count() const { return 8; }
    // `usage`: 0 static, 1 dynamic (kept for the backend; the player sends 1
    // for index buffers and 0 for vertex buffers).
    virtual IndexBuffer3D create_index_buffer(std::uint32_t usage, std::uint32_t num_indices) = 0;
    virtual VertexBuffer3D create_vertex_buffer(std::uint32_t usage, std::uint32_t num_vertices,
                                                std::uint8_t data_32_per_vertex) = 0;
    virtual std::expected<Texture3D, Error> create_texture(std::uint32_t width, std::uint32_t height,
                                                           Context3DTextureFormat format, bool optimize_for_render,
                                                           std::uint32_t streaming_levels) = 0;
    virtual std::expected<Texture3D, Error> create_cube_texture(std::uint32_t size, Context3DTextureFormat format,
                                                                bool optimize_for_render,
                                                                std::uint32_t streaming_levels) = 0;
    // Translates both programs (the vertex one first); on success `module`
    // holds the new program, else it is left as it was.
    virtual std::expected<void, agal_ir::AgalError> upload_shaders(Program3D& module,
                                                                   std::span<const std::uint8_t> vertex,
                                                                   std::span<const std::uint8_t> fragment) = 0;
    virtual void process_command(const Context3DCommand& command) = 0;
    virtual void present() = 0;
};

using Duration = std::chrono::nanoseconds;

struct BitmapExtent {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class RenderBackend;

// Where a shape's bitmap fills find their bitmaps.
class BitmapSource {
public:
    virtual ~BitmapSource() = default;
    virtual std::optional<BitmapExtent> bitmap_size(std::uint16_t id) = 0;
    virtual std::optional<BitmapHandle> bitmap_handle(std::uint16_t id, RenderBackend& backend) = 0;
};
class NullBitmapSource final : public BitmapSource {
public:
    std::optional<BitmapExtent> bitmap_size(std::uint16_t) override { return std::nullopt; }
    std::optional<BitmapHandle> bitmap_handle(std::uint16_t, RenderBackend&) override { return std::nullopt; }
};

class SyncHandle {
public:
    virtual ~SyncHandle() = default;
};
using PixelReadback = std::function<void(std::span<const std::uint8_t> rows, std::uint32_t row_bytes)>;

struct BitmapCacheEntry {
    BitmapHandle handle;
    CommandList commands;
    swf::Color clear;
    std::vector<std::shared_ptr<const Filter>> filters;
};

// How two pictures differ: the pixels that do, and the largest difference of
// one channel among them.
struct PixelDifference {
    std::uint64_t count = 0;
    std::uint8_t largest = 0;
};

struct RedrawStats {
    static constexpr int kReasons = 14;
    std::uint64_t reasons[kReasons] = {};
    std::uint64_t invalidated = 0;
    std::uint64_t mostly_changed_frames = 0;
    std::uint64_t cheaper_whole_frames = 0;
    std::uint64_t other_whole_frames = 0;
    std::uint64_t partly_frames = 0;
    std::uint64_t unchanged_frames = 0;
    std::uint64_t skipped_frames = 0;
    double partly_fraction_sum = 0;     // of the picture, over partly drawn frames
    std::uint64_t partly_rect_sum = 0;  // rectangles of partly drawn frames
    // One invalidated cache; bits 14 and 15 of `reasons` are not counted.
    void count_invalidated(std::uint16_t reason_bits);
};
inline constexpr const char* kRedrawReasonNames[RedrawStats::kReasons] = {
    "size",   "quality",  "device",  "hand-over", "unshown",    "pipelines", "caches",
    "memory", "mismatch", "setting", "resizing",  "background", "setup",     "unlisted"};

struct PerfReport {
    struct Stage {
        std::string name;
        Duration total{};
        std::uint64_t count = 0;
    };
    std::vector<Stage> stages;
    std::vector<std::pair<std::string, std::uint64_t>> memory;
};

struct RedrawRegions {
    std::vector<PixelRegion> regions;
    std::uint32_t count = 0;
    bool whole = false;
};

struct CacheDrawing {
    StageQuality quality = StageQuality::High;
    std::uint32_t samples = 1;
    std::uint64_t renderer_value = 0;
};

// Every operation below is called from the player's thread only, one at a time;
// a renderer that works on other threads behind it finishes or waits for that
// work before touching what an operation shares. Handles and sync handles made
// by one renderer are only ever handed back to that renderer.

// The drawing and registration a frame needs: registering shapes and bitmaps,
// drawing a frame, offscreen drawing and filters for BitmapData, Stage3D and
// Pixel Bender, and reading pixels back. Failures are render errors as values;
// operations without a result absorb their failures (a feature left out of the
// picture) and log them.
class DrawingBackend {
public:
    virtual ~DrawingBackend() = default;

    // The viewport in device pixels. Any time.
    virtual ViewportSize viewport_dimensions() const = 0;
    // The new viewport; called before the first submit_frame and on every resize.
    virtual void set_viewport_dimensions(ViewportSize size) = 0;
    // Registers a distilled shape, finding its bitmap fills through `bitmaps`
    // (which may register bitmaps on this renderer); never fails: a missing
    // bitmap leaves the handle marked missing.
    virtual ShapeHandle register_shape(const DistilledShape& shape, BitmapSource& bitmaps) = 0;
    // As register_shape, with the scale the shape will mostly be drawn at as a hint.
    virtual ShapeHandle register_shape_with_scale(const DistilledShape& shape, BitmapSource& bitmaps, float) {
        return register_shape(shape, bitmaps);
    }
    // Draws `commands` into the `region` of `target` (a bitmap of this renderer);
    // the sync handle, when given, is resolved later to read the pixels; none means
    // the drawing is already in the bitmap or was dropped.
    virtual std::unique_ptr<SyncHandle> render_offscreen(BitmapHandle target, CommandList commands,
                                                         StageQuality quality, PixelRegion region) = 0;
    // Applies `filter` from a rectangle of `source` into `dest` at `dest_point`;
    // the sync handle as for render_offscreen. An unsupported filter is dropped.
    virtual std::unique_ptr<SyncHandle> apply_filter(BitmapHandle source, std::pair<std::uint32_t, std::uint32_t> point,
                                                     std::pair<std::uint32_t, std::uint32_t> size, BitmapHandle dest,
                                                     std::pair<std::uint32_t, std::uint32_t> dest_point,
                                                     const Filter& filter) = 0;
    // Draws one frame: the cache entries first, in order, then `commands` over
    // `clear`. Takes both over; every bitmap they name is registered here.
    virtual void submit_frame(swf::Color clear, CommandList commands, std::vector<BitmapCacheEntry> caches) = 0;
    // A blank (transparent) texture of this size; fails when too large or when
    // memory is refused.
    virtual std::expected<BitmapHandle, Error> create_empty_texture(std::uint32_t width, std::uint32_t height) = 0;
    // A temporary target of BitmapData.draw; fails as create_empty_texture.
    virtual std::expected<BitmapHandle, Error> create_texture_for_draw(std::uint32_t width, std::uint32_t height) {
        return create_empty_texture(width, height);
    }
    // Takes the pixels over; fails when too large, on a lost device or without memory.
    virtual std::expected<BitmapHandle, Error> register_bitmap(Bitmap bitmap) = 0;
    // A glyph or text picture; as register_bitmap.
    virtual std::expected<BitmapHandle, Error> register_text_bitmap(Bitmap bitmap) = 0;
    // Pixels the player never reads back; as register_bitmap.
    virtual std::expected<BitmapHandle, Error> register_bitmap_drawn_only(Bitmap bitmap) = 0;
    // Replaces the `region` of a registered bitmap with the new pixels (taken
    // over); on failure the bitmap keeps its old pixels.
    virtual std::expected<void, Error> update_texture(const BitmapHandle& handle, Bitmap bitmap,
                                                      PixelRegion region) = 0;
    // A Stage3D context owned by the caller; fails when the renderer has none.
    virtual std::expected<std::unique_ptr<Context3D>, Error> create_context3d(Stage3DProfile profile) = 0;
    // The stage quality later frames are drawn at.
    virtual void set_quality(StageQuality quality) = 0;
    // A texture a frame is drawn into; fails as create_empty_texture.
    virtual std::expected<BitmapHandle, Error> create_frame_texture(std::uint32_t width, std::uint32_t height) = 0;
    // Compiles a parsed kernel (taken over) into a handle shared by its runs;
    // fails when the renderer can't run it.
    virtual std::expected<pennon_pixel_bender::PixelBenderShaderHandle, Error> compile_pixelbender_shader(
        pennon_pixel_bender::PixelBenderShader shader) = 0;
    // Runs a shader compiled by this renderer into `output`: a bitmap target
    // answers the sync handle of its whole area, a size the output's floats.
    virtual std::expected<PixelBenderRunResult, Error> run_pixelbender_shader(
        const pennon_pixel_bender::PixelBenderShaderHandle& shader, std::span<const PixelBenderShaderArgument> args,
        const PixelBenderOutput& output) = 0;
    // Waits for the work behind a sync handle of this renderer (taken over, at
    // most once) and hands the pixels to `readback`; on failure `readback` is
    // never called.
    virtual std::expected<void, Error> resolve_sync_handle(std::unique_ptr<SyncHandle> handle,
                                                           PixelReadback readback) = 0;
    // Waits for the frame the renderer may still draw on another thread.
    virtual void finish_frame_in_flight() {}
};

// How the core and the host steer a renderer that shares a memory ceiling and a
// frame budget, and what the renderer reports: hints, memory questions,
// bitmap-cache policy, partial redraw and telemetry. Every query answers at once
// from the renderer's own state (no waiting on drawing) and never fails; the
// defaults suit a renderer that implements only the drawing.
class BackendPolicy {
public:
    virtual ~BackendPolicy() = default;

    // A live window resize is in progress (true) or over (false).
    virtual void set_resizing(bool) {}
    // The movie's frame rate, frames per second.
    virtual void set_frame_rate(double) {}
    // The time between display refreshes, none when unknown.
    virtual void set_refresh_interval(std::optional<Duration>) {}
    // The next picture is interpolated between two movie frames.
    virtual void set_in_between_frame(bool) {}
    // Frames leave time for pictures between movie frames.
    virtual bool frames_leave_room() const { return false; }
    // Running total of the time spent waiting for the display.
    virtual Duration display_wait() const { return Duration::zero(); }
    // Loads in progress, as the player counts them.
    virtual void set_loads_in_flight(std::uint32_t) {}
    // Once per scene change, before that frame is submitted; true asks the player
    // to let go of the bitmap caches the frame didn't draw.
    virtual bool note_scene_change() { return false; }
    // The stage's scale.
    virtual void set_stage_scale(double) {}
    // The stage scales with the window.
    virtual void set_auto_scale(bool) {}
    // Fewer multisamples for speed.
    virtual void set_softer_edges(bool) {}
    // The fraction of the viewport size the picture is drawn at, none for all of it.
    virtual std::optional<std::pair<float, float>> drawn_scale() const { return std::nullopt; }
    // Lets go of what nothing drew lately; `movie_hidden` when the movie isn't shown.
    virtual void release_unused(bool /*movie_hidden*/) {}
    // The renderer can apply this filter (apply_filter drops the others).
    virtual bool is_filter_supported(const Filter&) const { return false; }
    // The renderer draws offscreen (render_offscreen does nothing otherwise).
    virtual bool is_offscreen_supported() const = 0;
    // True and the drawing scale (below 1) while drawing smaller to save memory.
    virtual std::pair<bool, float> memory_saving() const { return {false, 1.0f}; }
    // The renderer's own words about itself, for reports.
    virtual std::string debug_info() const = 0;
    // A constant name of the renderer ("" for none).
    virtual std::string_view name() const = 0;
    // Short of GPU memory: the player lets go of caches and textures not drawn lately.
    virtual bool is_short_of_memory() const { return false; }
    // Strokes are drawn at their exact widths.
    virtual bool draws_stroke_widths() const { return false; }
    // The player remade its meshes.
    virtual void note_meshes_remade() {}
    // Bytes a cache texture of this size costs (64-bit product).
    virtual std::uint64_t cache_texture_cost(std::uint32_t width, std::uint32_t height) const {
        return std::uint64_t{width} * height * 4;
    }
    // Bitmap caches are drawn into textures of their own.
    virtual bool makes_frame_textures() const { return true; }
    // Registered shapes are tessellated into meshes.
    virtual bool draws_meshes() const { return false; }
    // How long a cache that wasn't drawn is kept, none for no ageing.
    virtual std::optional<Duration> idle_cache_age() const { return std::nullopt; }
    // A cache of an object that left the stage keeps this texture.
    virtual bool keeps_cache_texture(const BitmapHandle&) const { return true; }
    // The player hands back the texture of a cache it parked.
    virtual void retire_cache_texture(const BitmapHandle&) {}
    // Memory is tight: decoded images and departed objects' caches go sooner.
    virtual bool memory_is_tight() const { return true; }
    // Memory is short.
    virtual bool memory_is_short() const { return true; }
    // The machine's memory class is small.
    virtual bool memory_class_is_tight() const { return true; }
    // A frame was dropped since the last call (clears the flag).
    virtual bool take_dropped_frame() { return false; }
    // How cache pictures are drawn, none when not said.
    virtual std::optional<CacheDrawing> cache_drawing() const { return std::nullopt; }
    // Pixels that differ between two bitmaps of this renderer in `region`, and
    // by how much; none when the renderer can't count them.
    virtual std::optional<PixelDifference> differing_pixels(const BitmapHandle&, const BitmapHandle&, PixelRegion) {
        return std::nullopt;
    }
    // Where frames were drawn, for the player's self-report.
    virtual std::string route_summary() const { return {}; }
    // Running count of texture changes; 0 when not counted (frames are then never skipped).
    virtual std::uint64_t texture_changes() const { return 0; }
    // `commands` would draw exactly the last frame's picture.
    virtual bool draws_same_as_last(const CommandList&) const { return false; }
    // A frame was skipped instead of submitted.
    virtual void note_skipped_frame() {}
    // Partial redraw on or off.
    virtual void set_partial_redraw(bool) {}
    // Identical bitmap caches may share one texture this frame.
    virtual bool shares_caches() const { return true; }
    // A scrolled cache may be moved instead of redrawn.
    virtual bool scrolls_caches() const { return true; }
    // A byte limit for cache textures, none for no limit.
    virtual std::optional<std::uint64_t> cache_texture_limit() const { return std::nullopt; }
    // The regions the last frame redrew.
    virtual RedrawRegions redraw_regions() const { return {}; }
    // The performance report since the last one (handed over and reset).
    virtual std::optional<PerfReport> take_perf_report() = 0;
    // The redraw counters since the last call (handed over and reset).
    virtual RedrawStats take_redraw_stats() = 0;
};

// What the player holds: one renderer with both sides.
class RenderBackend : public DrawingBackend, public BackendPolicy {
public:
    ~RenderBackend() override = default;
    // The concrete type behind the interface, so that a host reaches its own renderer.
    virtual const std::type_info& concrete_type() const { return typeid(*this); }
};

class NullBitmapHandle final : public BitmapHandleImpl {};
class NullShapeHandle final : public ShapeHandleImpl {
public:
    bool is_missing_bitmaps() const override { return false; }
    bool needs_remaking() const override { return false; }
    bool is_fixed() const override { return false; }
};

class NullRenderer : public RenderBackend {
public:
    explicit NullRenderer(ViewportSize size) : size_(size) {}

    ViewportSize viewport_dimensions() const override { return size_; }
    void set_viewport_dimensions(ViewportSize size) override { size_ = size; }
    ShapeHandle register_shape(const DistilledShape&, BitmapSource&) override {
        return std::make_shared<NullShapeHandle>();
    }
    std::unique_ptr<SyncHandle> render_offscreen(BitmapHandle, CommandList, StageQuality, PixelRegion) override {
        return nullptr;
    }
    std::unique_ptr<SyncHandle> apply_filter(BitmapHandle, std::pair<std::uint32_t, std::uint32_t>,
                                             std::pair<std::uint32_t, std::uint32_t>, BitmapHandle,
                                             std::pair<std::uint32_t, std::uint32_t>, const Filter&) override {
        return nullptr;
    }
    bool is_offscreen_supported() const override { return false; }
    void submit_frame(swf::Color, CommandList, std::vector<BitmapCacheEntry>) override {}
    std::expected<BitmapHandle, Error> create_empty_texture(std::uint32_t, std::uint32_t) override {
        return null_bitmap();
    }
    std::expected<BitmapHandle, Error> register_bitmap(Bitmap) override { return null_bitmap(); }
    std::expected<BitmapHandle, Error> register_text_bitmap(Bitmap) override { return null_bitmap(); }
    std::expected<BitmapHandle, Error> register_bitmap_drawn_only(Bitmap) override { return null_bitmap(); }
    std::expected<void, Error> update_texture(const BitmapHandle&, Bitmap, PixelRegion) override { return {}; }
    std::expected<std::unique_ptr<Context3D>, Error> create_context3d(Stage3DProfile) override {
        return std::unexpected(Error::of(ErrorKind::Unimplemented, "createContext3D"));
    }
    std::string debug_info() const override { return "Renderer: Null"; }
    std::string_view name() const override { return ""; }
    void set_quality(StageQuality) override {}
    void note_meshes_remade() override { ++meshes_remade_; }
    bool draws_meshes() const override { return true; }
    std::expected<BitmapHandle, Error> create_frame_texture(std::uint32_t, std::uint32_t) override {
        return null_bitmap();
    }
    std::optional<PerfReport> take_perf_report() override { return std::nullopt; }
    RedrawStats take_redraw_stats() override { return RedrawStats{}; }
    std::expected<pennon_pixel_bender::PixelBenderShaderHandle, Error> compile_pixelbender_shader(
        pennon_pixel_bender::PixelBenderShader) override {
        return std::unexpected(Error::of(ErrorKind::Unimplemented, "Pixel bender shader compilation"));
    }
    std::expected<PixelBenderRunResult, Error> run_pixelbender_shader(
        const pennon_pixel_bender::PixelBenderShaderHandle&, std::span<const PixelBenderShaderArgument>,
        const PixelBenderOutput&) override {
        return std::unexpected(Error::of(ErrorKind::Unimplemented, "Pixel bender shader"));
    }
    std::expected<void, Error> resolve_sync_handle(std::unique_ptr<SyncHandle>, PixelReadback) override {
        return std::unexpected(Error::of(ErrorKind::Unimplemented, "Sync handle resolution"));
    }

private:
    static BitmapHandle null_bitmap() { return std::make_shared<NullBitmapHandle>(); }
    ViewportSize size_;
    std::uint64_t meshes_remade_ = 0;
};

}  // namespace pennon_render

#pragma once
// The one interface through which the player core talks to whatever draws, the
// handle types that cross it, and the null renderer that draws nothing.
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

#include "render/bitmap.hpp"
#include "render/command_list.hpp"
#include "render/render_error.hpp"
#include "render/shape_distill.hpp"
#include "render/shape_handle.hpp"

namespace pennon_render {

// Filters come with the filter model; here they only pass through.
struct Filter;
class Context3D {
public:
    virtual ~Context3D() = default;
};

enum class StageQuality : std::uint8_t { Low, Medium, High, Best, High8x8, High8x8Linear, High16x16, High16x16Linear };
enum class Stage3DProfile : std::uint8_t {
    Baseline, BaselineConstrained, BaselineExtended, Standard, StandardConstrained, StandardExtended
};

using Duration = std::chrono::nanoseconds;

struct ViewportSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double scale_factor = 1.0;
    friend bool operator==(const ViewportSize&, const ViewportSize&) = default;
};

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
    double partly_fraction_sum = 0;   // of the picture, over partly drawn frames
    std::uint64_t partly_rect_sum = 0;  // rectangles of partly drawn frames
    // One invalidated cache; bits 14 and 15 of `reasons` are not counted.
    void count_invalidated(std::uint16_t reason_bits);
};
inline constexpr const char* kRedrawReasonNames[RedrawStats::kReasons] = {
    "size", "quality", "device", "hand-over", "unshown", "pipelines", "caches",
    "memory", "mismatch", "setting", "resizing", "background", "setup", "unlisted"};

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

class PixelBenderShader {
public:
    virtual ~PixelBenderShader() = default;
};
struct PixelBenderShaderArgument;
struct PixelBenderOutput;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // The concrete type behind the interface.
    virtual const std::type_info& concrete_type() const { return typeid(*this); }

    virtual ViewportSize viewport_dimensions() const = 0;
    virtual void set_viewport_dimensions(ViewportSize size) = 0;
    virtual void set_resizing(bool) {}
    virtual void set_frame_rate(double) {}
    virtual void set_refresh_interval(std::optional<Duration>) {}
    virtual void set_in_between_frame(bool) {}
    virtual bool frames_leave_room() const { return false; }
    virtual Duration display_wait() const { return Duration::zero(); }
    virtual void set_loads_in_flight(std::uint32_t) {}
    virtual bool note_scene_change() { return false; }
    virtual void set_stage_scale(double) {}
    virtual void set_auto_scale(bool) {}
    virtual void set_softer_edges(bool) {}
    virtual std::optional<std::pair<float, float>> drawn_scale() const { return std::nullopt; }
    virtual void release_unused(bool /*movie_hidden*/) {}
    virtual ShapeHandle register_shape(const DistilledShape& shape, BitmapSource& bitmaps) = 0;
    virtual ShapeHandle register_shape_with_scale(const DistilledShape& shape, BitmapSource& bitmaps, float) {
        return register_shape(shape, bitmaps);
    }
    virtual std::unique_ptr<SyncHandle> render_offscreen(BitmapHandle target, CommandList commands,
                                                         StageQuality quality, PixelRegion region) = 0;
    virtual std::unique_ptr<SyncHandle> apply_filter(BitmapHandle source, std::pair<std::uint32_t, std::uint32_t> point,
                                                     std::pair<std::uint32_t, std::uint32_t> size,
                                                     BitmapHandle dest, std::pair<std::uint32_t, std::uint32_t> dest_point,
                                                     const Filter& filter) = 0;
    virtual bool is_filter_supported(const Filter&) const { return false; }
    virtual bool is_offscreen_supported() const = 0;
    virtual void submit_frame(swf::Color clear, CommandList commands, std::vector<BitmapCacheEntry> caches) = 0;
    virtual std::expected<BitmapHandle, Error> create_empty_texture(std::uint32_t width, std::uint32_t height) = 0;
    virtual std::expected<BitmapHandle, Error> create_texture_for_draw(std::uint32_t width, std::uint32_t height) {
        return create_empty_texture(width, height);
    }
    virtual std::expected<BitmapHandle, Error> register_bitmap(Bitmap bitmap) = 0;
    virtual std::expected<BitmapHandle, Error> register_text_bitmap(Bitmap bitmap) = 0;
    virtual std::expected<BitmapHandle, Error> register_bitmap_drawn_only(Bitmap bitmap) = 0;
    virtual std::pair<bool, float> memory_saving() const { return {false, 1.0f}; }
    virtual std::expected<void, Error> update_texture(const BitmapHandle& handle, Bitmap bitmap, PixelRegion region) = 0;
    virtual std::expected<std::unique_ptr<Context3D>, Error> create_context3d(Stage3DProfile profile) = 0;
    virtual std::string debug_info() const = 0;
    virtual std::string_view name() const = 0;
    virtual void set_quality(StageQuality quality) = 0;
    virtual bool is_short_of_memory() const { return false; }
    virtual bool draws_stroke_widths() const { return false; }
    virtual void note_meshes_remade() {}
    virtual std::uint64_t cache_texture_cost(std::uint32_t width, std::uint32_t height) const {
        return std::uint64_t{width} * height * 4;
    }
    virtual bool makes_frame_textures() const { return true; }
    virtual bool draws_meshes() const { return false; }
    virtual std::expected<BitmapHandle, Error> create_frame_texture(std::uint32_t width, std::uint32_t height) = 0;
    virtual std::optional<Duration> idle_cache_age() const { return std::nullopt; }
    virtual bool keeps_cache_texture(const BitmapHandle&) const { return true; }
    virtual void retire_cache_texture(const BitmapHandle&) {}
    virtual void finish_frame_in_flight() {}
    virtual bool memory_is_tight() const { return true; }
    virtual bool memory_is_short() const { return true; }
    virtual bool memory_class_is_tight() const { return true; }
    virtual bool take_dropped_frame() { return false; }
    virtual std::optional<CacheDrawing> cache_drawing() const { return std::nullopt; }
    virtual std::optional<std::uint64_t> differing_pixels(const BitmapHandle&, const BitmapHandle&, PixelRegion) {
        return std::nullopt;
    }
    virtual std::string route_summary() const { return {}; }
    virtual std::uint64_t texture_changes() const { return 0; }
    virtual bool draws_same_as_last(const CommandList&) const { return false; }
    virtual void note_skipped_frame() {}
    virtual void set_partial_redraw(bool) {}
    virtual bool shares_caches() const { return true; }
    virtual bool scrolls_caches() const { return true; }
    virtual std::optional<std::uint64_t> cache_texture_limit() const { return std::nullopt; }
    virtual RedrawRegions redraw_regions() const { return {}; }
    virtual std::optional<PerfReport> take_perf_report() = 0;
    virtual RedrawStats take_redraw_stats() = 0;
    virtual std::expected<std::shared_ptr<PixelBenderShader>, Error> compile_pixelbender_shader(
        std::unique_ptr<PixelBenderShader> shader) = 0;
    virtual std::expected<std::unique_ptr<SyncHandle>, Error> run_pixelbender_shader(
        const std::shared_ptr<PixelBenderShader>& shader, std::span<const PixelBenderShaderArgument* const> args,
        const PixelBenderOutput& output) = 0;
    virtual std::expected<void, Error> resolve_sync_handle(std::unique_ptr<SyncHandle> handle,
                                                           PixelReadback readback) = 0;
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
    std::expected<BitmapHandle, Error> create_empty_texture(std::uint32_t, std::uint32_t) override { return null_bitmap(); }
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
    std::expected<BitmapHandle, Error> create_frame_texture(std::uint32_t, std::uint32_t) override { return null_bitmap(); }
    std::optional<PerfReport> take_perf_report() override { return std::nullopt; }
    RedrawStats take_redraw_stats() override { return RedrawStats{}; }
    std::expected<std::shared_ptr<PixelBenderShader>, Error> compile_pixelbender_shader(
        std::unique_ptr<PixelBenderShader>) override {
        return std::unexpected(Error::of(ErrorKind::Unimplemented, "Pixel bender shader compilation"));
    }
    std::expected<std::unique_ptr<SyncHandle>, Error> run_pixelbender_shader(
        const std::shared_ptr<PixelBenderShader>&, std::span<const PixelBenderShaderArgument* const>,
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

#pragma once
// The renderer as the player core holds it: every facet a caller may need
// (each in a header of its own, so that a caller names only the one it uses),
// and the null renderer that draws nothing.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/bitmap_backend.hpp"
#include "render/bitmap_source.hpp"
#include "render/cache_policy.hpp"
#include "render/drawing_policy.hpp"
#include "render/duration.hpp"
#include "render/frame_backend.hpp"
#include "render/memory_policy.hpp"
#include "render/offscreen_backend.hpp"
#include "render/pacing_policy.hpp"
#include "render/render_reports.hpp"
#include "render/stage3d_context.hpp"
#include "render/sync_handle.hpp"

namespace pennon_render {

// Every operation of the facets is called from the player's thread only, one
// at a time; a renderer that works on other threads behind it finishes or
// waits for that work before touching what an operation shares. Handles and
// sync handles made by one renderer are only ever handed back to that
// renderer. Failures are render errors as values; operations without a result
// absorb their failures (a feature left out of the picture) and log them.
// Policy queries answer at once from the renderer's own state (no waiting on
// drawing) and never fail; their defaults suit a renderer that implements only
// the drawing.
//
// What the player holds: one renderer with every facet. It adds nothing of
// its own, so that a caller handed a facet sees the same renderer.
class RenderBackend : public FrameBackend,
                      public BitmapBackend,
                      public OffscreenBackend,
                      public PacingPolicy,
                      public DrawingPolicy,
                      public CachePolicy,
                      public MemoryPolicy,
                      public RenderReports {};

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

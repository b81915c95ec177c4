#pragma once
// The GPU renderer: the render backend on a device set and a render target.
// Generic over the target (a picture target for the hybrid renderer, a window's
// view for the all-GPU path); built for each target type in gpu_backend.cpp.
#include "platform/clock.hpp"
#include "render/backend.hpp"
#include "render/gpu/device/budget_check.hpp"
#include "render/gpu/device/gpu_profiler.hpp"
#include "render/gpu/device/gpu_timing.hpp"
#include "render/gpu/device/uploads.hpp"
#include "render/gpu/env.hpp"
#include "render/gpu/frame_queries.hpp"
#include "render/gpu/pipelines/warm_up.hpp"
#include "render/gpu/reports.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

class ActiveFrame;
class CacheAtlas;
class CachePages;
class FilterAtlas;
class Descriptors;
class Texture;
class Surface;
class ShaderBlendRunner;
class ShaderFilterRunner;
class GpuShaderServices;
class GlyphAtlas;
class TexturePool;
struct ShapeQueue;
class ReadbackPool;
class SpareTextures;
struct TextureTarget;
struct FramePlan;
struct RedrawCheck;
struct LastDrawn;

// An on/off environment switch: "1", "on", "true" on; "0", "off", "false" off;
// anything else (or absent, or not UTF-8) unset. Trimmed first.
std::optional<bool> env_flag(std::string_view name, const EnvLookup& env = process_env());

// The growth step of a target during a live resize.
std::uint32_t grown_side(std::uint32_t side, std::uint32_t max_side);

// How the target's picture is drawn: its format, size, samples and quality.
struct SurfaceKey {
    pennon_webgpu::TextureFormat format = pennon_webgpu::TextureFormat::Rgba8Unorm;
    std::uint32_t width = 0, height = 0;
    std::uint32_t sample_count = 1;
    pennon_render::StageQuality quality = pennon_render::StageQuality::Low;
};

namespace perf {
// Pixel bytes uploaded to textures, by every backend of the process.
extern std::atomic<std::uint64_t> UPLOADED;
}  // namespace perf

using pennon_render::PixelDifference;

enum class BitmapUse : std::uint8_t { Plain = 0, Text = 1, DrawnOnly = 2 };

// Pixel bytes written since the last submission before the backend flushes.
inline constexpr std::uint64_t kUploadFlushBytes = 64u << 20;

template <class T>
class GpuRenderBackend final : public pennon_render::RenderBackend {
public:
    using Error = pennon_render::Error;
    using BitmapHandle = pennon_render::BitmapHandle;

    static std::expected<std::unique_ptr<GpuRenderBackend>, Error> create(std::shared_ptr<Descriptors> descriptors,
                                                                          T target,
                                                                          const EnvLookup& env = process_env());
    ~GpuRenderBackend() override;

    // The drawing facets (FrameBackend, BitmapBackend, OffscreenBackend)
    pennon_render::ViewportSize viewport_dimensions() const override { return viewport_; }
    void set_viewport_dimensions(pennon_render::ViewportSize size) override;
    pennon_render::ShapeHandle register_shape(const pennon_render::DistilledShape& shape,
                                              pennon_render::BitmapSource& bitmaps) override;
    pennon_render::ShapeHandle register_shape_with_scale(const pennon_render::DistilledShape& shape,
                                                         pennon_render::BitmapSource& bitmaps, float scale) override;
    std::unique_ptr<pennon_render::SyncHandle> render_offscreen(BitmapHandle target,
                                                                pennon_render::CommandList commands,
                                                                pennon_render::StageQuality quality,
                                                                pennon_render::PixelRegion region) override;
    std::unique_ptr<pennon_render::SyncHandle> apply_filter(BitmapHandle source,
                                                            std::pair<std::uint32_t, std::uint32_t> point,
                                                            std::pair<std::uint32_t, std::uint32_t> size,
                                                            BitmapHandle dest,
                                                            std::pair<std::uint32_t, std::uint32_t> dest_point,
                                                            const pennon_render::Filter& filter) override;
    bool is_filter_supported(const pennon_render::Filter& filter) const override;
    void submit_frame(swf::Color clear, pennon_render::CommandList commands,
                      std::vector<pennon_render::BitmapCacheEntry> caches) override;
    std::expected<BitmapHandle, Error> create_empty_texture(std::uint32_t width, std::uint32_t height) override;
    std::expected<BitmapHandle, Error> register_bitmap(pennon_render::Bitmap bitmap) override;
    std::expected<BitmapHandle, Error> register_text_bitmap(pennon_render::Bitmap bitmap) override;
    std::expected<BitmapHandle, Error> register_bitmap_drawn_only(pennon_render::Bitmap bitmap) override;
    std::expected<void, Error> update_texture(const BitmapHandle& handle, pennon_render::Bitmap bitmap,
                                              pennon_render::PixelRegion region) override;
    std::expected<std::unique_ptr<pennon_render::Context3D>, Error> create_context3d(
        pennon_render::Stage3DProfile profile) override;
    void set_quality(pennon_render::StageQuality quality) override;
    std::expected<BitmapHandle, Error> create_frame_texture(std::uint32_t width, std::uint32_t height) override;
    std::expected<pennon_pixel_bender::PixelBenderShaderHandle, Error> compile_pixelbender_shader(
        pennon_pixel_bender::PixelBenderShader shader) override;
    std::expected<pennon_render::PixelBenderRunResult, Error> run_pixelbender_shader(
        const pennon_pixel_bender::PixelBenderShaderHandle& shader,
        std::span<const pennon_render::PixelBenderShaderArgument> args,
        const pennon_render::PixelBenderOutput& output) override;
    std::expected<void, Error> resolve_sync_handle(std::unique_ptr<pennon_render::SyncHandle> handle,
                                                   pennon_render::PixelReadback readback) override;

    // The policy facets
    void set_resizing(bool resizing) override;
    // Bitmap caches and filtered clips are drawn into offscreen textures.
    bool is_offscreen_supported() const override { return true; }
    std::string debug_info() const override;
    std::string_view name() const override { return "webgpu"; }
    std::uint64_t texture_changes() const override { return picture_generation_; }
    std::optional<pennon_render::PerfReport> take_perf_report() override;
    // The report with every figure of this renderer; taking it resets the upload and pipeline counts.
    GpuPerfReport take_gpu_perf_report();
    // Whether the last frame skipped a draw whose pipeline was still being compiled.
    bool skipped_draws() const { return skipped_draws_; }
    std::string route_summary() const override;
    pennon_render::RedrawStats take_redraw_stats() override;
    bool draws_stroke_widths() const override { return true; }
    bool is_short_of_memory() const override;
    std::pair<bool, float> memory_saving() const override;
    void release_unused(bool movie_hidden) override;
    std::optional<std::uint64_t> cache_texture_limit() const override;
    std::optional<pennon_render::CacheDrawing> cache_drawing() const override;
    pennon_render::RedrawRegions redraw_regions() const override;
    bool draws_same_as_last(const pennon_render::CommandList& commands) const override;
    void note_skipped_frame() override;
    void set_partial_redraw(bool on) override;
    bool take_dropped_frame() override { return std::exchange(dropped_frame_, false); }
    // None when a bitmap can't be read back.
    std::optional<PixelDifference> differing_pixels(const BitmapHandle& a, const BitmapHandle& b,
                                                    pennon_render::PixelRegion region) override;
    // The last frame's redraw with the viewport's size.
    LastRegions last_redraw() const;

    // End-of-frame upkeep of the filter atlas's pool: trimmed to 60 MiB above what the cache pages keep.
    void end_atlas_frame();
    TexturePool& filter_pool() { return *filter_pool_; }
    // The frame's cache step: before planning, the cache versions and the turn-over of the cache pages;
    // after it, every entry drawn into its texture (small ones through a cache atlas), then the atlas.
    void turn_over_caches(const std::vector<pennon_render::BitmapCacheEntry>& caches);
    void draw_caches(std::vector<pennon_render::BitmapCacheEntry> caches);
    // Draws what the cache atlas holds, then runs the filter atlas.
    void draw_atlases(CacheAtlas& atlas, FilterAtlas& filter_atlas);
    CachePages& cache_pages() { return *cache_pages_; }
    // Submissions made within a frame's caches, one every 101 cache draws.
    std::uint64_t partial_submits() const { return partial_submits_; }
    // Tessellates the shapes registered since the last drain and uploads them
    // (with those left out earlier for lack of GPU memory).
    void tessellate_pending_shapes();
    std::size_t pending_shapes() const;
    std::size_t left_out_shapes() const;

    // The RAM size: sets the texture budget and, with no figure of the GPU's
    // own, the GPU memory limit.
    void set_system_memory(std::uint64_t bytes);
    // The host's own figure of the GPU's memory.
    void set_frontend_budget(std::uint64_t bytes);
    // Works out the GPU memory limit and publishes it into the memory count.
    void apply_budget();
    void rebuild_texture_pools();
    // Lets go of GPU memory kept only for speed.
    void release_unused_memory();
    std::uint64_t texture_budget() const { return texture_budget_; }
    TexturePool& frame_pool() { return *frame_pool_; }
    TexturePool& offscreen_pool() { return *offscreen_pool_; }
    std::uint64_t frame_number() const { return frame_number_; }
    const GpuBudget& budget() const { return budget_; }
    // Records on the active frame a pass that clears the whole texture to transparent black.
    void clear_spare(const pennon_webgpu::Texture& texture);
    // A texture drawn as a cache while stale, kept to be cleared again until its frame reached the GPU.
    void note_stale_cleared(const BitmapHandle& handle) { stale_cleared_.push_back(handle); }
    // Settles the textures noted stale after the frame's hand-over (`submitted`: it went through); those
    // the frame's cache atlas draws into are kept as they are.
    void settle_stale_cleared(bool submitted, const CacheAtlas* atlas = nullptr);
    std::size_t stale_cleared_count() const { return stale_cleared_.size(); }
    // Every 48 frames (sooner when counted memory grows fast): moves the budget
    // by what the device shows and applies it when the limit changed.
    void check_budget();
    std::shared_ptr<std::atomic<std::uint32_t>> oom_count() const { return oom_count_; }
    // Moves the backend onto a new device set and target, remaking what belonged to the old device.
    void use_device(std::shared_ptr<Descriptors> descriptors, T target);
    // After a lost GPU was replaced: `use_device` keeping the pipeline settings
    // learnt on the old device, the last frame forgotten so the next is drawn whole.
    void replace_device(std::shared_ptr<Descriptors> descriptors, T target);
    // Starts making the device's pipelines ahead of time for the target's format
    // (again on each new device); the backend keeps the handle.
    void start_warm_up();
    WarmUp* warm_up() { return warm_up_ ? &*warm_up_ : nullptr; }
    // Replacement requests made while the device was lost.
    std::uint64_t replace_requests() const { return replace_requests_; }

    // The GPU twin of a CPU frame texture: a texture that returns to the frame
    // twins when dropped; none for a side of 0 or over the device limit.
    std::optional<BitmapHandle> create_frame_twin(std::uint32_t width, std::uint32_t height);
    // The byte cap of spare empty textures: 0 under memory pressure, else the
    // smaller of an eighth of the texture budget and the recent demand.
    std::uint64_t spare_texture_cap() const;
    // The spare-texture upkeep that closes every frame.
    void end_frame_upkeep();
    const std::shared_ptr<SpareTextures>& spare_textures() const { return spare_textures_; }
    const std::shared_ptr<SpareTextures>& frame_twins() const { return frame_twins_; }

    // The sync handle of a drawing into `target` (no readback buffer: the pixels
    // are copied out when resolved; a pooled buffer: they already were).
    std::unique_ptr<pennon_render::SyncHandle> make_queue_sync_handle(
        TextureTarget target, std::optional<pennon_webgpu::SubmissionIndex> index, BitmapHandle handle,
        pennon_render::PixelRegion area);

    // A sync handle's pixels copied out now, so that resolving it later only
    // waits for the copy; false when they can't be had.
    bool start_sync_copy(pennon_render::SyncHandle& handle);

    // Matches the target and the surface to the viewport.
    void fit_target(bool force);
    // An rgba8 texture of this size with every usage a bitmap needs, made under
    // the two-attempt memory protocol.
    std::expected<pennon_webgpu::Texture, Error> create_bitmap_texture(pennon_webgpu::Extent3d size);
    // Runs GPU work; when it runs out of GPU memory, lets go of unused memory,
    // waits for the GPU and runs it once more. False when both attempts ran out.
    bool create_making_room(const std::function<void()>& work);

    const T& target() const { return target_; }
    const SurfaceKey& surface_key() const { return surface_; }
    bool target_fitted() const { return target_fitted_; }
    bool draw_whole() const { return draw_whole_; }
    std::uint16_t invalidations() const { return invalidations_; }
    bool partial_redraw() const { return partial_redraw_; }
    bool price_partial() const { return price_partial_; }
    bool verify_redraw() const { return verify_redraw_; }
    std::uint64_t redraw_max_rects() const { return redraw_max_rects_; }
    void set_verify_redraw(bool on) { verify_redraw_ = on; }
    // What the last frame redrew: kind 0 nothing, 1 the whole target, 2 the regions.
    std::uint8_t last_regions_kind() const { return last_regions_kind_; }
    const std::vector<pennon_render::PixelRegion>& last_regions() const { return last_regions_; }
    std::uint32_t redraw_streak() const { return redraw_streak_; }
    std::uint32_t skip_count() const { return skip_count_; }
    std::uint64_t checks_passed() const { return checks_passed_; }
    std::uint64_t checks_failed() const { return checks_failed_; }
    std::uint64_t checks_not_done() const { return checks_not_done_; }
    // Test hook: what the frame's target texture is handed for the next frames (none: its own).
    T& target_mut() { return target_; }
    std::uint64_t uploaded_bytes() const { return uploaded_bytes_; }
    const Uploads& upload_strategy() const { return upload_strategy_; }
    void set_upload_strategy(Uploads uploads) { upload_strategy_ = uploads; }
    std::uint64_t flushes() const { return flushes_; }
    ActiveFrame& active_frame() { return *active_frame_; }
    // Test switch: every complex blend in a group of its own (the same pixels, more backdrop copies).
    void set_group_each_blend(bool on) { group_each_blend_ = on; }
    // Who runs Pixel Bender blend shaders on the GPU; none: shader blends are laid over as Normal.
    void set_shader_blend_runner(std::shared_ptr<ShaderBlendRunner> runner) { shader_blends_ = std::move(runner); }
    void set_shader_filter_runner(std::shared_ptr<ShaderFilterRunner> runner) { shader_filters_ = std::move(runner); }
    // Who makes Stage3D contexts and compiles and runs Pixel Bender kernels;
    // none: those operations answer Unimplemented.
    void set_shader_services(std::shared_ptr<GpuShaderServices> services) { shader_services_ = std::move(services); }
    const std::shared_ptr<Descriptors>& descriptors() const { return descriptors_; }
    const std::shared_ptr<ReadbackPool>& readback_pool() const { return readback_pool_; }

private:
    GpuRenderBackend(std::shared_ptr<Descriptors> descriptors, T target);
    void settle();
    void new_picture(std::uint16_t reason);
    std::expected<BitmapHandle, Error> register_bitmap_internal(pennon_render::Bitmap bitmap, BitmapUse use);
    std::expected<BitmapHandle, Error> make_empty(std::uint32_t width, std::uint32_t height);
    std::unique_ptr<GlyphAtlas> make_glyph_atlas();
    void count_upload(std::uint64_t bytes);
    pennon_render::ShapeHandle register_shape_internal(const pennon_render::DistilledShape& shape,
                                                       pennon_render::BitmapSource& bitmaps, float scale);
    void memory_wait();
    void draw_cache_entry(pennon_render::BitmapCacheEntry& entry, CacheAtlas& atlas, FilterAtlas& filter_atlas,
                          std::uint32_t samples);
    // Where the filter atlas and the cache atlas's filtered pages take their textures from.
    TexturePool* own_filter_pool();
    void draw_filtered_cache(pennon_render::BitmapCacheEntry& entry, Texture& texture, Surface& surface,
                             const pennon_webgpu::Color& clear);
    std::uint32_t max_side() const;
    FramePlan plan_frame(swf::Color clear, pennon_render::CommandList& commands, const pennon_webgpu::Texture& texture);
    void draw_plan(FramePlan& plan, pennon_render::CommandList commands, const pennon_webgpu::Texture& texture,
                   const pennon_webgpu::Color& clear, std::optional<RedrawCheck>& check);
    void finish_check(RedrawCheck check, pennon_webgpu::SubmissionIndex index);
    // A frame on a lost device: dropped; a replacement probed at most once a second.
    void replace_lost_device();

    std::shared_ptr<Descriptors> descriptors_;
    T target_;
    SurfaceKey surface_;
    std::shared_ptr<std::atomic<std::uint32_t>> oom_count_ = std::make_shared<std::atomic<std::uint32_t>>(0);
    std::shared_ptr<ReadbackPool> readback_pool_;
    std::shared_ptr<SpareTextures> spare_textures_;
    std::shared_ptr<SpareTextures> frame_twins_;
    std::unique_ptr<ActiveFrame> active_frame_;

    pennon_render::ViewportSize viewport_;
    bool resizing_ = false;
    bool group_each_blend_ = false;
    std::shared_ptr<ShaderBlendRunner> shader_blends_;
    std::shared_ptr<ShaderFilterRunner> shader_filters_;
    std::shared_ptr<GpuShaderServices> shader_services_;
    bool target_fitted_ = true;
    bool partial_redraw_ = false;
    bool price_partial_ = true;
    bool verify_redraw_ = false;
    std::uint64_t redraw_max_rects_ = 8;
    std::uint64_t picture_generation_ = 1;
    std::uint16_t invalidations_ = 0;
    bool draw_whole_ = true;
    bool skipped_draws_ = false;
    Uploads upload_strategy_;
    std::optional<GpuTimes> gpu_times_;    // per-frame timing, with PENNON_GPU_TIMES
    std::optional<GpuPasses> gpu_passes_;  // per-pass timing, with PENNON_GPU_PASSES
    std::unique_ptr<GpuProfiler> profiler_;
    // Hands the profiler's read-back frames to the per-pass series.
    void take_profiled_frames();
    std::uint64_t uploaded_bytes_ = 0;
    std::uint64_t flushes_ = 0;
    std::uint64_t texture_budget_ = 1ull << 30;
    std::array<std::uint64_t, 30> empty_texture_bytes_{};
    std::uint64_t empty_texture_slot_ = 0;

    EnvLookup env_;
    std::optional<bool> steady_said_;
    std::unique_ptr<ShapeQueue> shapes_;
    // Small flat outlines as the CPU draws them; none with PENNON_GLYPH_ATLAS=0.
    std::unique_ptr<GlyphAtlas> glyphs_;
    std::unique_ptr<Surface> surface_drawing_;
    std::unique_ptr<TexturePool> frame_pool_, offscreen_pool_, filter_pool_;
    std::optional<std::uint64_t> system_memory_;
    GpuBudget budget_;
    std::optional<std::chrono::time_point<pennon_platform::MonotonicClock>> replace_tried_at_;
    std::uint64_t replace_requests_ = 0;
    std::uint32_t cache_generation_ = 0;
    std::unique_ptr<CachePages> cache_pages_;
    std::uint64_t partial_submits_ = 0;
    pennon_webgpu::PowerPreference power_preference_ = pennon_webgpu::PowerPreference::None;
    std::unique_ptr<LastDrawn> last_drawn_;
    // The commands of the last frame drawn without a record, kept while the host asks whether frames repeat.
    std::optional<pennon_render::CommandList> last_commands_;
    mutable bool same_asked_ = false;
    std::optional<WarmUp> warm_up_;
    // The cache-copy and frame counts at the last route summary.
    mutable std::uint64_t last_cache_copies_ = 0, last_cache_frames_ = 0;
    std::uint32_t redraw_streak_ = 0, skip_count_ = 0;
    pennon_render::RedrawStats redraw_stats_;
    std::vector<pennon_render::PixelRegion> last_regions_;
    std::uint8_t last_regions_kind_ = 0;
    std::chrono::steady_clock::duration planning_time_{};
    std::uint64_t checks_passed_ = 0, checks_failed_ = 0, checks_not_done_ = 0;
    bool check_failure_said_ = false;
    std::uint32_t budget_frames_ = 0;
    std::uint64_t budget_counted_ = 0;
    // Textures drawn as caches while still holding a spare's old pixels, cleared
    // again until the drawing is known to have reached the GPU.
    std::vector<std::weak_ptr<pennon_render::BitmapHandleImpl>> stale_cleared_;
    pennon_render::StageQuality drawn_quality_ = pennon_render::StageQuality::Low;
    std::uint64_t frame_number_ = 0;
    bool dropped_frame_ = false;
    bool ever_ran_out_ = false;
};

}  // namespace pennon_render_gpu

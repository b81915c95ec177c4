#pragma once
// The desktop player's render backend. It owns the CPU renderer, which can draw
// every frame, shows each finished CPU picture in the window (through a picture
// hook or the window target), and asks its router which side draws. Given the
// window's device set, it makes a GPU side when frames are to go to the GPU
// (gpu_side/, frame_path/, twins/, ops/).
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "render/backend.hpp"
#include "render/software/backend/engine.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/hybrid/cpu_timing/cpu_frame_timing.hpp"
#include "render/software/hybrid/draw_scale/governor.hpp"
#include "render/software/hybrid/frame_path/frame_worker.hpp"
#include "render/software/hybrid/frame_path/let_go_caches.hpp"
#include "render/software/hybrid/frame_path/released_caches.hpp"
#include "render/software/hybrid/gpu_side/gpu_side_state.hpp"
#include "render/software/hybrid/hybrid_switches.hpp"
#include "render/software/hybrid/memory/backend_memory.hpp"
#include "render/software/hybrid/notes/device_notes.hpp"
#include "render/software/hybrid/router/router.hpp"
#include "render/software/hybrid/self_check/advanced_device.hpp"
#include "render/software/hybrid/self_check/fetch_check.hpp"
#include "render/software/window/window_upload.hpp"

namespace pennon_render_software::hybrid {

// Called with each finished CPU picture: RGBA words (red in the low byte),
// width, height and the changed rectangles.
using PictureHook = std::function<void(std::span<const std::uint32_t> pixels, std::uint32_t width, std::uint32_t height,
                                       std::span<const engine::PixelRect> rects)>;

// The drawn rectangles cover the whole picture: it was drawn whole.
bool drawn_whole(std::span<const engine::PixelRect> regions, std::uint32_t width, std::uint32_t height);

// The drawn size for a draw scale: each side rounded half away from zero,
// at least 1.
std::pair<std::uint32_t, std::uint32_t> drawn_size(std::uint32_t width, std::uint32_t height, float scale);

class HybridRenderBackend final : public pennon_render::RenderBackend {
public:
    // The backend for a viewport of that size, with the cache folder whose
    // "graphics" folder holds the per-device notes (none: no notes).
    static std::unique_ptr<HybridRenderBackend> with_raster_thread_bench(
        std::uint32_t width, std::uint32_t height, std::optional<std::filesystem::path> cache_folder);
    ~HybridRenderBackend() override;

    // The CPU renderer, for a host that shows its framebuffer itself.
    SoftwareRenderBackend& cpu() { return *cpu_; }
    // Each CPU picture goes to the hook instead of the window target.
    void set_picture_hook(PictureHook hook) { show_.picture_hook = std::move(hook); }
    // The window's target and the presenter's settings for it (none: no target).
    void set_window_target(WindowTarget* target, UploadSettings settings = {}) {
        show_.window_target = target;
        show_.upload_settings = settings;
    }
    // Leave the window's picture alone (CPU pictures are counted, not shown).
    void set_leave_window(bool leave) { show_.leave_window = leave; }

    // Shows the CPU renderer's finished picture, if one is ready.
    void show_drawn();

    // What the frame path decided, for the host's reports and the tests.
    struct Inspect {
        Side side;
        Route route;
        Old old;
        ReturnMode return_mode;
        std::optional<std::string> raster_off;
        bool drew_on_gpu;
        bool window_holds_frame;
        std::uint8_t whole_frames_left;
        std::uint32_t not_shown;
        std::uint64_t shown_pixels;
        std::uint64_t uploaded_bytes;
        std::uint64_t cpu_pixels_peak;
        bool has_estimate;
    };
    Inspect inspect() const;
    const Router& router() const { return router_; }
    // What the renderer last did that the GUI shows, and how many changes were published.
    const ChangeBoard& changes() const { return changes_; }
    // The show time not yet taken by the frame timing, ms.
    float take_pending_show_ms() { return std::exchange(show_.pending_show_ms, 0.0f); }

    // --- the GPU side ---
    // The window's device set and its presenter: the GPU side is made on it.
    void attach_device(std::shared_ptr<pennon_render_gpu::Descriptors> device);
    // The host's texts and run records, given before `attach_device`: the GPU
    // trial guard is opened with them.
    void set_host_identity(HostIdentity host) { host_ = std::move(host); }
    // The per-device notes read at the last `attach_device` (none without a
    // cache folder or a device).
    const std::optional<DeviceNotes>& device_notes() const { return notes_; }
    // A device set reported its device lost: the side is let go, the loss counted.
    void let_go_of_lost_device();
    // Lets go of the side with a reason.
    void release_gpu_now(std::string_view reason);
    // Keeps the side but lets go of what it keeps for later frames and of its
    // twins (KX-135); true when it trimmed.
    bool trim_kept_gpu(std::string_view reason, bool force);
    // The GPU side is kept while frames are on the CPU (KX-135): trimmed, not let go.
    void set_keep_gpu_side(bool keep) { choices_.keep_gpu_side = keep; }
    // A let-go side's memory given back once due; true when it was.
    bool give_back(pennon_platform::Instant now);
    // The caches whose CPU pixels went for the GPU side are lost, drawn again next.
    void lose_caches();
    const LetGoCaches& let_go_caches() const { return let_go_caches_; }
    // The caches whose CPU pixels went because frames stayed on the GPU.
    const ReleasedCaches& released_caches() const { return released_caches_; }
    // The framebuffer-fetch self-check's runs come from here instead of the
    // device set (tests); it then runs on any driver.
    void set_fetch_runs_for_test(std::function<std::unique_ptr<self_check::FetchRuns>()> make) {
        fetch_runs_for_test_ = std::move(make);
    }
    bool fetch_check_running() const { return fetch_check_.has_value(); }
    // The advanced blend equations' family rule reads this instead of the
    // device set (tests: lavapipe offers no equations, so its rule always fires).
    void set_advanced_rule_for_test(std::optional<std::string> reason) { advanced_rule_for_test_ = std::move(reason); }
    // The side lent to an operation, or why there is none.
    std::expected<std::reference_wrapper<GpuSide>, pennon_render::Error> gpu_for(std::string_view what);
    // The side lent to what only the GPU draws (Stage3D, its pictures drawn
    // into bitmaps): also where frames stay on the CPU by the device's kind.
    std::expected<std::reference_wrapper<GpuSide>, pennon_render::Error> gpu_for_objects(std::string_view what);
    // Reads a GPU drawing into a bitmap back into its CPU pixels.
    std::expected<void, pennon_render::Error> take_from_gpu(const pennon_render::BitmapHandle& handle,
                                                            std::unique_ptr<pennon_render::SyncHandle> sync);
    // The w x h RGBA bytes a GPU side's sync handle names, rows back to back.
    std::expected<std::vector<std::uint8_t>, pennon_render::Error> read_from_gpu(
        GpuBackend& renderer, std::unique_ptr<pennon_render::SyncHandle> sync, std::uint32_t w, std::uint32_t h);
    GpuSide* gpu_side() { return gpu_.side ? &*gpu_.side : nullptr; }
    WindowPresenter* presenter() { return gpu_.presenter.get(); }
    const GpuSideState& gpu_state() const { return gpu_; }
    // The memory policy's state (reports and tests).
    BackendMemory& memory() { return *memory_; }
    // Moves frames to a side at once, as the router would (tests).
    void set_side_for_test(Side side) {
        if (router_.side() != side) router_.switch_to(side, pennon_platform::now(), "a test put them there");
    }
    // Runs on the main thread in each GPU frame, right after its submission: a
    // test's manual clock moved there is the frame's own time, whether or not
    // the driver has finished it by the next frame.
    void set_gpu_frame_hook_for_test(std::function<void()> hook) { gpu_frame_hook_for_test_ = std::move(hook); }
    // Runs on the thread that fills a CPU frame's Stage3D copy, before it reads it (tests).
    void set_stage3d_fill_hook_for_test(std::function<void()> hook) {
        stage3d_fill_hook_ = std::make_shared<const std::function<void()>>(std::move(hook));
    }

    // --- RenderBackend ---
    pennon_render::ShapeHandle register_shape_with_scale(const pennon_render::DistilledShape& shape,
                                                         pennon_render::BitmapSource& bitmaps, float scale) override;
    void submit_frame(swf::Color clear, pennon_render::CommandList commands,
                      std::vector<pennon_render::BitmapCacheEntry> caches) override;
    pennon_render::ViewportSize viewport_dimensions() const override;
    void set_viewport_dimensions(pennon_render::ViewportSize size) override;
    pennon_render::ShapeHandle register_shape(const pennon_render::DistilledShape& shape,
                                              pennon_render::BitmapSource& bitmaps) override;
    std::unique_ptr<pennon_render::SyncHandle> render_offscreen(pennon_render::BitmapHandle target,
                                                                pennon_render::CommandList commands,
                                                                pennon_render::StageQuality quality,
                                                                pennon_render::PixelRegion region) override;
    std::unique_ptr<pennon_render::SyncHandle> apply_filter(pennon_render::BitmapHandle source,
                                                            std::pair<std::uint32_t, std::uint32_t> point,
                                                            std::pair<std::uint32_t, std::uint32_t> size,
                                                            pennon_render::BitmapHandle dest,
                                                            std::pair<std::uint32_t, std::uint32_t> dest_point,
                                                            const pennon_render::Filter& filter) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> create_empty_texture(
        std::uint32_t width, std::uint32_t height) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> create_texture_for_draw(
        std::uint32_t width, std::uint32_t height) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> register_bitmap(
        pennon_render::Bitmap bitmap) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> register_text_bitmap(
        pennon_render::Bitmap bitmap) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> register_bitmap_drawn_only(
        pennon_render::Bitmap bitmap) override;
    std::expected<void, pennon_render::Error> update_texture(const pennon_render::BitmapHandle& handle,
                                                             pennon_render::Bitmap bitmap,
                                                             pennon_render::PixelRegion region) override;
    std::expected<void, pennon_render::Error> update_texture_rows(const pennon_render::BitmapHandle& handle,
                                                                  std::span<const std::uint8_t> rgba,
                                                                  std::uint32_t width, std::uint32_t height,
                                                                  pennon_render::PixelRegion region) override;
    std::expected<std::unique_ptr<pennon_render::Context3D>, pennon_render::Error> create_context3d(
        pennon_render::Stage3DProfile profile) override;
    void set_quality(pennon_render::StageQuality quality) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> create_frame_texture(
        std::uint32_t width, std::uint32_t height) override;
    std::expected<pennon_pixel_bender::PixelBenderShaderHandle, pennon_render::Error> compile_pixelbender_shader(
        pennon_pixel_bender::PixelBenderShader shader) override;
    std::expected<pennon_render::PixelBenderRunResult, pennon_render::Error> run_pixelbender_shader(
        const pennon_pixel_bender::PixelBenderShaderHandle& shader,
        std::span<const pennon_render::PixelBenderShaderArgument> args,
        const pennon_render::PixelBenderOutput& output) override;
    std::expected<void, pennon_render::Error> resolve_sync_handle(std::unique_ptr<pennon_render::SyncHandle> handle,
                                                                  pennon_render::PixelReadback readback) override;
    void finish_frame_in_flight() override;
    void set_resizing(bool resizing) override;
    void set_loads_in_flight(std::uint32_t loads) override;
    void set_partial_redraw(bool on) override;
    void set_auto_scale(bool on) override;
    void set_stage_scale(double scale) override;
    void note_skipped_frame() override;
    bool note_scene_change() override;
    void release_unused(bool movie_hidden) override;
    bool is_filter_supported(const pennon_render::Filter& filter) const override;
    bool is_offscreen_supported() const override { return true; }
    bool is_short_of_memory() const override;
    bool memory_is_tight() const override;
    bool memory_is_short() const override;
    bool frames_leave_room() const override;
    bool keeps_cache_texture(const pennon_render::BitmapHandle& handle) const override;
    bool draws_meshes() const override;
    bool scrolls_caches() const override;
    std::optional<std::uint64_t> cache_texture_limit() const override;
    bool draws_same_as_last(const pennon_render::CommandList& commands) const override;
    bool take_dropped_frame() override;
    std::string route_summary() const override;
    std::string debug_info() const override;
    std::string_view name() const override { return "hybrid"; }
    std::optional<pennon_render::PerfReport> take_perf_report() override;
    pennon_render::RedrawStats take_redraw_stats() override;

private:
    HybridRenderBackend() = default;
    // What submit_frame learns at a frame's start, and the route it takes
    // (defined with submit_frame).
    struct FrameStart;
    struct FrameRoute;
    // submit_frame's steps, in order.
    std::optional<pennon_render::CommandList> start_frame(pennon_render::CommandList& commands);
    void watch_frame_loads(pennon_platform::Instant now);
    void weigh_memory(pennon_platform::Instant now);
    // True when this frame is drawn whole.
    bool take_whole_frame();
    // A frame showing what only the GPU draws (a Pixel Bender blend or filter,
    // Stage3D) moves the frames to the GPU, past the memory rules.
    void go_for_gpu_only(const pennon_render::CommandList& commands,
                         const std::vector<pennon_render::BitmapCacheEntry>& caches, pennon_platform::Instant now);
    // Such content was seen less than 30 s ago (or the clock went back).
    bool gpu_only_lately(pennon_platform::Instant now) const;
    float estimate_cpu_work(swf::Color clear, const pennon_render::CommandList& commands,
                            const std::vector<pennon_render::BitmapCacheEntry>& caches);
    void show_previous_picture(const FrameStart& start);
    // The GPU side's own work between frames: a lost device, the self-checks,
    // memory given back, pipeline warm-ups, handed-over resources.
    void poll_gpu_side_work(pennon_platform::Instant now);
    FrameRoute ask_route(const pennon_render::CommandList& commands,
                         const std::vector<pennon_render::BitmapCacheEntry>& caches, pennon_platform::Instant now);
    void keep_undrawn_filters_on_cpu(FrameRoute& route, const FrameStart& start,
                                     const std::vector<pennon_render::BitmapCacheEntry>& caches);
    void hold_on_cpu_by_rules(FrameRoute& route, const pennon_render::CommandList& commands,
                              const std::vector<pennon_render::BitmapCacheEntry>& caches);
    bool submit_on_gpu(swf::Color clear, pennon_render::CommandList& commands,
                       std::vector<pennon_render::BitmapCacheEntry>& caches, FrameStart& start,
                       const FrameRoute& route);
    // The router's side follows a frame the GPU didn't draw.
    void give_frame_to_cpu(pennon_platform::Instant now);
    bool drop_unmade_frame(pennon_platform::Instant now);
    void submit_on_cpu(swf::Color clear, pennon_render::CommandList& commands,
                       std::vector<pennon_render::BitmapCacheEntry>& caches, FrameStart& start,
                       const FrameRoute& route);
    // A frame the CPU draws shows each Stage3D picture as a CPU copy read back from the GPU side.
    // Their copies are started first (begin_stage3d_reads), in the order the
    // list is walked, and taken by stage3d_pictures_to_cpu in the same order.
    void begin_stage3d_reads(const pennon_render::CommandList& commands);
    void stage3d_pictures_to_cpu(pennon_render::CommandList& commands);
    void stage3d_pictures_in(pennon_render::CommandList& commands);
    std::optional<pennon_render::BitmapHandle> stage3d_copy(const pennon_render::BitmapHandle& picture);
    std::expected<std::reference_wrapper<GpuSide>, pennon_render::Error> lend_gpu_side(std::string_view what);
    void decide_after_cpu_frame(const FrameRoute& route, pennon_platform::Instant now);
    void end_frame(pennon_platform::Instant now);
    // Why the GPU may not draw now, none when it may.
    std::optional<std::string> gpu_ok_for();
    // What the memory policy weighs of this frame.
    BackendMemory::Frame memory_frame(pennon_platform::Instant now);
    // Makes the GPU side, or says why it can't be made.
    std::optional<std::string> make_gpu_side_now();
    // Makes the GPU side; when it can't be, says so and keeps frames on the CPU.
    bool make_gpu_side_or_say();
    // The drawn size follows the governor's ratio.
    void apply_scale();
    // Scales the frame to the drawn size; answers the unscaled copy when it was.
    std::optional<pennon_render::CommandList> scale_to_drawn(pennon_render::CommandList& commands);
    // The router's decision sent frames to the CPU (a hopeless side let go of).
    void leave_gpu_for(std::string_view reason, pennon_platform::Instant now);
    void give_back_cpu_pixels(pennon_platform::Instant now, bool memory_tight);
    bool memory_tight_for_frame() const;
    // Times the CPU frame that finished, if one did.
    void note_cpu_time();
    // The GPU side's steps (gpu_side/, frame_path/).
    std::pair<bool, float> prepare_gpu(const pennon_render::CommandList& commands,
                                       const std::vector<pennon_render::BitmapCacheEntry>& caches, bool urgent,
                                       bool keep);
    // Draws the frame on the GPU side; false gives it to the CPU.
    bool draw_gpu_frame(swf::Color clear, pennon_render::CommandList& commands,
                        std::vector<pennon_render::BitmapCacheEntry>& caches);
    void gpu_frame_unmade();
    void count_loss();
    void note_gpu_count();
    void warm_up_pipelines();
    void work_warm_up();
    std::pair<bool, std::uint64_t> stop_warm_up();
    // The per-device notes (side_notes.cpp).
    void open_notes_at_attach();
    void open_trial_if_pending();
    void join_hang_notes();
    void start_blank_check();
    void count_trial_frame(pennon_platform::Instant now);
    void close_idle_trial(pennon_platform::Instant now);
    // The advanced-blend self-check and its watched trial (advanced_join.cpp).
    void start_advanced_if_due();
    void poll_advanced(pennon_platform::Instant now);
    void advanced_at_gpu_frame(pennon_platform::Instant now, std::uint64_t advanced_before);
    void advanced_lost(std::string_view description);
    struct AdvancedCheck {
        std::optional<self_check::AdvancedRun> run;
        bool pending = false;
        bool on = false;
    };
    AdvancedCheck advanced_;
    void note_hang_of_loss(std::string_view loss_text);
    // The framebuffer-fetch self-check (fetch_join.cpp).
    void start_fetch_check();
    void poll_fetch(pennon_platform::Instant now);
    std::optional<self_check::FetchCheck> fetch_check_;
    const pennon_render_gpu::Descriptors* fetch_decided_for_ = nullptr;
    std::function<std::unique_ptr<self_check::FetchRuns>()> fetch_runs_for_test_;
    std::optional<std::optional<std::string>> advanced_rule_for_test_;
    std::function<void()> gpu_frame_hook_for_test_;
    // The blank-frame self-check (blank_check_join.cpp).
    void keep_gpu_picture_for_check(const pennon_webgpu::Texture& picture, std::uint32_t width, std::uint32_t height);
    void compare_cpu_cells(std::span<const std::uint32_t> pixels, std::uint32_t width, std::uint32_t height);
    void blank_check_after_frame(swf::Color clear);
    std::optional<std::filesystem::path> cache_folder_;
    std::optional<HostIdentity> host_;
    std::optional<DeviceNotes> notes_;
    GpuSideState gpu_;
    pennon_render::StageQuality quality_ = pennon_render::StageQuality::High;
    // Shaders the CPU side compiled (they do nothing there).
    std::vector<std::weak_ptr<const pennon_pixel_bender::PixelBenderShaderImpl>> cpu_shaders_;
    bool compiled_on_cpu(const pennon_pixel_bender::PixelBenderShaderHandle& shader) const;
    // A Pixel Bender filter on bitmaps, run by the GPU side and read back (ops/).
    std::unique_ptr<pennon_render::SyncHandle> apply_shader_filter_on_gpu(
        pennon_render::BitmapHandle source, std::pair<std::uint32_t, std::uint32_t> point,
        std::pair<std::uint32_t, std::uint32_t> size, pennon_render::BitmapHandle dest,
        std::pair<std::uint32_t, std::uint32_t> dest_point, const pennon_render::Filter& filter);

    std::unique_ptr<SoftwareRenderBackend> cpu_;
    Router router_;
    CpuFrameTiming cpu_timing_;
    Governor governor_;
    ChangeBoard changes_;
    std::unique_ptr<BackendMemory> memory_;
    LetGoCaches let_go_caches_;
    ReleasedCaches released_caches_;
    StayRecord stay_;
    // Frames stayed on the GPU: the CPU side's pixels and kept memory go (once a stay).
    void let_cpu_side_go(pennon_platform::Instant now);
    // The cache-copy counts at the last route summary.
    mutable std::uint64_t summary_copies_ = 0;
    mutable std::uint64_t summary_frames_ = 0;
    // What the host chose.
    struct Choices {
        // The GPU side is trimmed, not let go, while frames are on the CPU.
        bool keep_gpu_side = false;
        bool partial_redraw = true;
    };
    Choices choices_;
    std::optional<pennon_render::CommandList> kept_commands_;
    // The start rule held for the window's device (undone on another).
    bool start_rule_applied_ = false;

    // Geometry.
    std::uint32_t width_ = 1;
    std::uint32_t height_ = 1;
    float draw_scale_ = 1.0f;

    // Frame clock and memory.
    pennon_platform::Instant frame_started_{};
    std::uint64_t meshes_remade_total_ = 0;
    // The machine's memory as the rules weigh it.
    struct MachineMemory {
        std::optional<std::uint64_t> machine_memory;
        // The GPU's memory is the system's RAM.
        bool memory_is_ram = true;
        bool memory_class_tight = false;
        OsMemory os_memory = OsMemory::Fine;
    };
    MachineMemory machine_;
    std::optional<std::string> raster_off_;
    // The device rule that keeps frames on the CPU but lets the GPU side draw
    // what only it can (a software adapter), while it is the reason.
    std::optional<std::string> objects_on_gpu_rule_;
    // Shared with the fills, which say it on the drawing thread.
    std::shared_ptr<std::atomic<bool>> said_no_stage3d_copy_ = std::make_shared<std::atomic<bool>>(false);
    // The Stage3D reads begun for this frame, in walk order; none where one couldn't begin.
    std::deque<std::unique_ptr<pennon_render::SyncHandle>> stage3d_reads_;
    // The fills of this frame's Stage3D copies: handed to the CPU side with the
    // frame, run here before a GPU frame draws them.
    std::vector<std::function<void()>> stage3d_fills_;
    std::shared_ptr<const std::function<void()>> stage3d_fill_hook_;
    std::uint64_t loads_in_flight_ = 0;
    std::optional<pennon_platform::Instant> loads_began_;
    std::uint64_t cpu_pixels_peak_ = 0;
    std::uint64_t cpu_pixels_last_ = 0;
    std::optional<pennon_platform::Instant> cpu_pixels_changed_;
    std::optional<Estimate> last_estimate_;

    // What one frame leaves for the next.
    struct FrameState {
        // Caches were lost: the next take_dropped_frame says a frame was dropped.
        bool caches_lost = false;
        // The frame isn't drawn: the next draws the lost caches again.
        bool unmade = false;
        bool drew_on_gpu = false;
        bool said_gpu_undrawn = false;    // the line for a frame the GPU cannot draw, once
        bool said_gpu_only_wait = false;  // the line for GPU-only frames waiting after a refusal, once
        bool redraw_whole = false;
        std::uint8_t whole_frames_left = 0;
        bool skipped = false;
        bool meshes_remade = false;
        bool scene_changed = false;
        std::uint32_t largest_frame_texture = 0;
    };
    FrameState frame_;

    // Where CPU pictures go, and what was shown.
    struct Showing {
        PictureHook picture_hook;
        WindowTarget* window_target = nullptr;
        UploadSettings upload_settings;
        bool leave_window = false;
        bool said_format = false;
        // The window holds the picture of the frame drawn last.
        bool window_holds_frame = false;
        std::uint32_t not_shown = 0;
        std::uint64_t shown_pixels = 0;
        std::uint64_t uploaded_bytes = 0;
        float pending_show_ms = 0.0f;
    };
    Showing show_;

    // The GPU frame's side work (the estimate, the kept list freed); last, so
    // that its jobs end before the rest goes.
    void drop_kept_commands();
    // The kept list held no GPU object: it may be freed on the frame worker.
    bool kept_free_elsewhere_ = false;
    FrameWorker frame_worker_;
};

}  // namespace pennon_render_software::hybrid

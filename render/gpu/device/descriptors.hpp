#pragma once
// The device set: what every renderer on one GPU device shares - the handles,
// the limits, the loss and out-of-memory marks, the memory count and the
// optional submit thread - with the waits and scoped checks around GPU work.
#include "render/gpu/device/budget_check.hpp"
#include "render/gpu/device/gpu_loss.hpp"
#include "render/gpu/device/memory_count.hpp"
#include "render/gpu/device/pipeline_compiler.hpp"
#include "render/gpu/device/sample_counts.hpp"
#include "render/gpu/device/submission_log.hpp"
#include "render/gpu/device/submit_thread.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pennon_render_gpu {

struct ResolveRegions;
namespace keep_alive {
struct Shared;
}

struct DrawingState;
struct PendingReadback;
namespace advanced_check {
struct CheckObjects;
}
class Filters;
class PipelineCacheFile;
struct Unverified;
struct BitmapSamplers;

// Every blocking wait on the GPU gives up after this; the device then counts as lost.
inline constexpr std::chrono::seconds kGpuWaitLimit{2};

class Descriptors : public std::enable_shared_from_this<Descriptors> {
public:
    struct Options {
        // Whether frames go through a submit thread; unset: only on DX12.
        std::optional<bool> submit_thread;
        // The pipeline cache file the device was seeded from (empty: none) and the bytes read from it.
        std::string pipeline_cache_path;
        std::uint64_t pipeline_cache_read = 0;
        // Test option: the adapter as described here instead of by the driver
        // (an integrated GPU over a software driver; see described_as.hpp).
        std::optional<pennon_webgpu::AdapterInfo> described_as;
    };

    static std::shared_ptr<Descriptors> create(pennon_webgpu::Instance instance, pennon_webgpu::Adapter adapter,
                                               pennon_webgpu::Device device, pennon_webgpu::Queue queue,
                                               Options options);
    ~Descriptors();

    pennon_webgpu::Instance instance;
    pennon_webgpu::Adapter adapter;
    pennon_webgpu::Device device;
    pennon_webgpu::Queue queue;
    pennon_webgpu::Limits limits;
    pennon_webgpu::AdapterInfo info;
    pennon_webgpu::Api backend = pennon_webgpu::Api::Noop;

    std::unique_ptr<SubmitThread> submit_thread;
    // When the newest submission was made (the queue notes every one; shared with its listener).
    std::shared_ptr<SubmissionLog> submissions = std::make_shared<SubmissionLog>();
    std::shared_ptr<std::atomic<bool>> lost = std::make_shared<std::atomic<bool>>(false);
    // Shared with the device's lost callback and error handler.
    std::shared_ptr<gpu_loss::Cells> loss_cells = std::make_shared<gpu_loss::Cells>();
    std::atomic<bool>& out_of_memory = loss_cells->out_of_memory;
    std::atomic<bool>& out_of_memory_seen = loss_cells->out_of_memory_seen;
    std::atomic<bool>& ran_out_earlier = loss_cells->ran_out_earlier;
    std::atomic<std::uint32_t>& texture_refusals = loss_cells->texture_refusals;
    std::atomic<std::uint32_t> memory_failures{0};
    std::shared_ptr<MemoryCount> memory = std::make_shared<MemoryCount>();
    // The device's own memory report; the layer offers none, a host or test may.
    std::function<std::optional<MemoryReport>()> memory_report;
    std::atomic<std::uint32_t> frame_counter{0};
    // How long a blocking GPU wait lasts before the device counts as lost (tests
    // drawing whole 1080p pictures on the CPU's software driver give it longer).
    std::chrono::seconds wait_limit = kGpuWaitLimit;
    // Layouts, shaders, samplers, quads and pipeline sets (pipelines.hpp), made on first use.
    std::once_flag drawing_once;
    std::shared_ptr<DrawingState> drawing;
    // The filter set (filters/filters.hpp), made on first use by filters_of.
    std::once_flag filters_once;
    std::shared_ptr<Filters> filter_set;

    // The features left off on this device's GPU family (PENNON_UNVERIFIED "off": none).
    Unverified unverified() const;

    // Settled when the device set is made; never change after.
    std::uint32_t vendor = 0;
    pennon_webgpu::DeviceType device_type = pennon_webgpu::DeviceType::Other;
    bool fetch_supported = false;             // the device offers framebuffer fetch
    bool region_resolves = false;             // multisampled regions resolved by the hardware outside passes
    bool transient_attachments = true;        // attachments may live only within their pass
    bool atlas_caches = false;                // filtered caches stay in the atlas pages they are blurred in
    bool backdrop_allowed = false;            // no family reason forbids backdrop draws
    std::optional<std::string> eight_x_off;   // why High may not multisample 8x
    std::optional<std::string> medium_keeps;  // why Medium keeps its count under softer edges

    // Settings the renderers and the window change while the program runs.
    std::atomic<bool> fetch_failed{false};
    std::atomic<std::uint8_t> draw_caution{0};  // three flags in the low bits
    std::atomic<bool> softer_edges{false};
    std::atomic<bool> background_pipelines{false};
    // Blends drawn with the advanced blend equations.
    std::atomic<std::uint64_t> advanced_blends{0};
    // Whether the advanced blend equations may be drawn with where the device
    // offers them: on unless the device set's owner keeps them off until their
    // self-check passed.
    std::atomic<bool> advanced_blends_on{true};
    // Records and submits the advanced-blend self-check and asks for its
    // readback (checks/advanced_start.cpp); its objects are made on the first
    // start, only where the device has the advanced blend equations, and kept.
    PendingReadback start_advanced_check();
    std::once_flag advanced_check_once;
    std::shared_ptr<advanced_check::CheckObjects> advanced_check_objects;
    // Compiles pipelines in the background while frames skip the draws that want them.
    PipelineCompiler pipeline_compiler;

    // Decisions taken on first ask and kept for the device's life.
    bool index_per_draw();
    bool implicit_msaa();
    bool axis_snap();
    bool cache_twin_pool();
    // High quality's count, 4 or 8, from the device rules, memory and screen.
    std::uint32_t high_sample_count();
    bool high_sample_count_decided() const { return high_decided_.load(); }
    std::uint32_t quality_sample_count(pennon_render::StageQuality quality, pennon_webgpu::TextureFormat format);
    // Whether complex blends draw from a copy of the backdrop instead of reading the framebuffer.
    bool backdrop_draws() const;
    void set_draw_caution(bool first, bool second, bool third);
    void set_fetch_failed();
    // True when the setting changed.
    bool set_softer_edges(bool on);
    void fit_multisampling(const FrontendRecord& record);
    FrontendRecord frontend_record() const;
    // On a replacement device set: what carries over from the lost one.
    void keep_pipeline_settings_of(const Descriptors& old);
    const std::string& pipeline_cache_path() const { return options_.pipeline_cache_path; }
    // Every bitmap sampler of the device, made on first use.
    const BitmapSamplers& bitmap_samplers();
    // The region-resolve pipeline of a sample count and target format, made on
    // first use and kept; its one bind group takes the multisampled source.
    pennon_webgpu::RenderPipeline resolve_region_pipeline(std::uint32_t samples, pennon_webgpu::TextureFormat format);
    const pennon_webgpu::BindGroupLayout& spare_layout();

    // When the device last ran out of memory.
    std::optional<pennon_platform::Instant> ran_out_at() const { return loss_cells->ran_out_at(); }
    void note_ran_out() { loss_cells->note_ran_out(); }
    // The record of this device's loss, made and logged on the first call.
    const gpu_loss::Loss& loss();
    // Notes that work of a kind (0 frame, 1 warm-up, 2 shown picture, 3 window) was given to the GPU.
    // With a keep-alive, moves its stamps too (frame work wakes it when it waits).
    void gave(int kind);
    // The keep-alive's shared state while one runs on the device.
    std::shared_ptr<keep_alive::Shared> keep_alive;
    std::uint64_t last_given_ms(int kind) const { return loss_cells->work_log->given(kind); }

    // Buffer writes kept and recorded through a belt (GL only, unless PENNON_GL_BATCHED_WRITES=0).
    bool batches_writes() const;
    bool base_vertex() const;

    // Waits until the submit thread has sent everything handed to it (bounded).
    void sync_submits();
    // Runs GPU work inside an out-of-memory scope around a validation scope;
    // false when the device ran out of memory.
    bool check_memory(const std::function<void()>& work);

    void mark_lost();

    // The device's pipeline cache file, set up on first use; none when the
    // device has no cache or no file was asked for.
    PipelineCacheFile* load_pipeline_cache();
    // Without blocking: a save of the pipeline cache file is due.
    bool pipeline_cache_may_have_grown();
    // Whether the cache was set up (its file may still be none).
    bool pipeline_cache_loaded() const { return pipeline_cache_loaded_.load(); }

private:
    Descriptors();
    void settle_family_decisions();
    void drop_pipelines();
    Options options_;
    std::once_flag unverified_once_;
    bool index_per_draw_ = false, implicit_msaa_ = false, axis_snap_ = false, cache_twin_pool_ = true;
    ResolveRegions& resolve_regions();
    std::unique_ptr<ResolveRegions> resolve_regions_;
    std::once_flag samplers_once_;
    std::unique_ptr<BitmapSamplers> samplers_;
    std::once_flag high_once_;
    std::atomic<bool> high_decided_{false};
    std::uint32_t high_count_ = 4;
    mutable std::mutex frontend_lock_;
    FrontendRecord frontend_;
    std::once_flag pipeline_cache_once_;
    std::atomic<bool> pipeline_cache_loaded_{false};
    std::unique_ptr<PipelineCacheFile> pipeline_cache_;
    std::once_flag loss_once_;
    gpu_loss::Loss loss_;
};

namespace descriptors {
// Logs an unexpected GPU error: the first ten, then at powers of two.
void unexpected_error(std::string_view error);
// Tests run many in one process: each starts from a count of none.
void forget_unexpected_errors_for_tests();
}  // namespace descriptors

namespace waits {
// A record of recent GPU waits: 256 slots of (start, end) in ns since the first use.
struct Ring {
    std::array<std::atomic<std::uint64_t>, 256> start{};
    std::array<std::atomic<std::uint64_t>, 256> end{};
    std::atomic<std::uint64_t> next{0};
    void note(pennon_platform::Instant from, pennon_platform::Instant to);
};
Ring& waits_record();
// The instant the records count their nanoseconds from.
pennon_platform::Instant records_epoch();
// The submit thread's polls while callbacks are pending.
Ring& looks();

// Polls once, then blocks until `index` (or all submitted work) is done, at most
// the wait limit. Past it the device counts as lost; answers whether the work is done.
bool wait_on_gpu(Descriptors& descriptors, std::optional<pennon_webgpu::SubmissionIndex> index);
}  // namespace waits

namespace perf {
// PENNON_GPU_BUDGET_MB in bytes (saturating), read once; none when unset or unreadable.
std::optional<std::uint64_t> budget_override();
// The rule, for a given value of the switch.
std::optional<std::uint64_t> parse_budget_override(std::optional<std::string_view> value);
}  // namespace perf

}  // namespace pennon_render_gpu

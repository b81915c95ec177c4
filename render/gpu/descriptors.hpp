#pragma once
// The device set: what every renderer on one GPU device shares - the handles,
// the limits, the loss and out-of-memory marks, the memory count and the
// optional submit thread - with the waits and scoped checks around GPU work.
#include "render/gpu/budget_check.hpp"
#include "render/gpu/memory_count.hpp"
#include "render/gpu/submit_thread.hpp"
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

struct DrawingState;
class PipelineCacheFile;
struct Unverified;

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
    std::shared_ptr<std::atomic<bool>> lost = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> out_of_memory{false};
    std::atomic<bool> out_of_memory_seen{false};
    std::atomic<bool> ran_out_earlier{false};
    std::atomic<std::uint32_t> texture_refusals{0};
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

    // The features left off on this device's GPU family (PENNON_UNVERIFIED "off": none).
    Unverified unverified() const;

    // When the device last ran out of memory.
    std::optional<std::chrono::steady_clock::time_point> ran_out_at() const;
    void note_ran_out();

    // Buffer writes kept and recorded through a belt (GL only, unless PENNON_GL_BATCHED_WRITES=0).
    bool batches_writes() const;
    bool base_vertex() const;

    // Waits until the submit thread has sent everything handed to it (bounded).
    void sync_submits();
    // Runs GPU work inside an out-of-memory scope around a validation scope;
    // false when the device ran out of memory.
    bool check_memory(const std::function<void()>& work);
    // Notes that work of a kind (0 frame, 1 warm-up, 2 shown picture, 3 window) was given to the GPU.
    void gave(int kind);
    std::uint64_t last_given_ms(int kind) const;

    void mark_lost();

    // The device's pipeline cache file, set up on first use; none when the
    // device has no cache or no file was asked for.
    PipelineCacheFile* load_pipeline_cache();
    // Whether the cache was set up (its file may still be none).
    bool pipeline_cache_loaded() const { return pipeline_cache_loaded_.load(); }

private:
    Descriptors() = default;
    Options options_;
    std::once_flag pipeline_cache_once_;
    std::atomic<bool> pipeline_cache_loaded_{false};
    std::unique_ptr<PipelineCacheFile> pipeline_cache_;
    mutable std::mutex ran_out_lock_;
    std::optional<std::chrono::steady_clock::time_point> ran_out_at_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::array<std::atomic<std::uint64_t>, 4> given_mono_{};
    std::array<std::atomic<std::uint64_t>, 4> given_wall_{};
};

namespace descriptors {
// Logs an unexpected GPU error: the first ten, then at powers of two.
void unexpected_error(std::string_view error);
}  // namespace descriptors

namespace waits {
// A record of recent GPU waits: 256 slots of (start, end) in ns since the first use.
struct Ring {
    std::array<std::atomic<std::uint64_t>, 256> start{};
    std::array<std::atomic<std::uint64_t>, 256> end{};
    std::atomic<std::uint64_t> next{0};
    void note(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to);
};
Ring& waits_record();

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

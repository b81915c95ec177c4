#include "render/gpu/device/descriptors.hpp"

#include "base/log.hpp"
#include "base/switches.hpp"
#include "render/gpu/device/bitmap_samplers.hpp"
#include "render/gpu/device/keep_alive.hpp"
#include "render/gpu/device/unverified.hpp"
#include "render/gpu/env.hpp"
#include "render/gpu/pipelines/pipeline_cache.hpp"
#include "render/gpu/pipelines/resolve_region.hpp"
#include "wstr/utf8_check.hpp"

#include <bit>
#include <charconv>
#include <cstdlib>

namespace pennon_render_gpu {

namespace {
constexpr const char* kDescriptorsTarget = "pennon_render_gpu";
}

std::shared_ptr<Descriptors> Descriptors::create(pennon_webgpu::Instance instance, pennon_webgpu::Adapter adapter,
                                                 pennon_webgpu::Device device, pennon_webgpu::Queue queue,
                                                 Options options) {
    std::shared_ptr<Descriptors> d(new Descriptors());
    d->instance = std::move(instance);
    d->adapter = std::move(adapter);
    d->device = std::move(device);
    d->queue = std::move(queue);
    d->limits = d->device.limits();
    d->info = options.described_as ? *options.described_as : d->device.adapter_info();
    d->backend = d->info.backend;
    d->options_ = options;
    d->settle_family_decisions();
    bool want_thread = options.submit_thread.value_or(d->backend == pennon_webgpu::Api::Dx12);
    if (want_thread) {
        SubmitHooks hooks;
        hooks.poll = [device = d->device] { return device.poll(false); };
        hooks.register_done = [queue = d->queue](std::function<void()> callback) {
            queue.on_submitted_work_done(std::move(callback));
        };
        d->submit_thread = SubmitThread::start(std::move(hooks));
        if (d->submit_thread)
            PENNON_INFO(kDescriptorsTarget, "Frames are sent to the GPU from a thread of their own ({})",
                        pennon_webgpu::api_name(d->backend));
    }
    d->device.on_submitted(
        [log = d->submissions](pennon_webgpu::SubmissionIndex index) { log->note(index, pennon_platform::now()); });
    d->loss_cells->lost = d->lost;
    d->loss_cells->work_log = std::make_shared<GpuWorkLog>();
    std::weak_ptr<gpu_loss::Cells> cells = d->loss_cells;
    d->device.on_device_lost([cells](std::string_view message) {
        if (auto c = cells.lock()) gpu_loss::device_lost(*c, message);
    });
    d->device.on_uncaptured_error([cells, backend = d->backend](const pennon_webgpu::GpuError& error) {
        if (auto c = cells.lock()) gpu_loss::uncaptured_error(*c, backend, error);
    });
    return d;
}

Descriptors::Descriptors() : resolve_regions_(std::make_unique<ResolveRegions>()) {}

void Descriptors::gave(int kind) {
    loss_cells->work_log->gave(kind);
    if (auto k = keep_alive) k->note_given(kind);
}

Descriptors::~Descriptors() {
    if (submit_thread) submit_thread->stop();
}

PipelineCacheFile* Descriptors::load_pipeline_cache() {
    std::call_once(pipeline_cache_once_, [&] {
        if (!options_.pipeline_cache_path.empty() && (device.features() & pennon_webgpu::FeaturePipelineCache)) {
            PENNON_INFO(kDescriptorsTarget, "Read {} bytes of compiled pipelines from {}", options_.pipeline_cache_read,
                        options_.pipeline_cache_path);
            pennon_webgpu::Device held = device;
            pipeline_cache_ = std::make_unique<PipelineCacheFile>(options_.pipeline_cache_path,
                                                                  [held] { return held.pipeline_cache_data(); });
        }
        pipeline_cache_loaded_.store(true);
    });
    return pipeline_cache_.get();
}

Unverified Descriptors::unverified() const { return unverified_for(info); }

bool Descriptors::pipeline_cache_may_have_grown() {
    if (!pipeline_cache_loaded_.load() || !pipeline_cache_) return false;
    return pipeline_cache_->may_have_grown(device.live_pipelines());
}

bool Descriptors::batches_writes() const {
    static const bool switch_zero = [] {
        const char* value = pennon::read_switch("PENNON_GL_BATCHED_WRITES");
        return value && std::string_view(value) == "0";
    }();
    return backend == pennon_webgpu::Api::Gl && !switch_zero;
}

bool Descriptors::base_vertex() const { return adapter && adapter.downlevel().base_vertex; }

void Descriptors::mark_lost() { lost->store(true); }

void Descriptors::sync_submits() {
    if (!submit_thread) return;
    bool busy = submit_thread->in_flight() != 0;
    auto t0 = pennon_platform::now();
    if (!submit_thread->wait_idle(kGpuWaitLimit)) {
        PENNON_ERROR(kDescriptorsTarget,
                     "The submit thread did not finish its work within {} s: the GPU counts as lost",
                     kGpuWaitLimit.count());
        mark_lost();
        return;
    }
    if (!busy) return;
    device.poll(false);
    waits::waits_record().note(t0, pennon_platform::now());
}

bool Descriptors::check_memory(const std::function<void()>& work) {
    if (backend == pennon_webgpu::Api::BrowserWebGpu) {
        work();
        return true;
    }
    device.push_error_scope(pennon_webgpu::ErrorFilter::OutOfMemory);
    device.push_error_scope(pennon_webgpu::ErrorFilter::Validation);
    work();
    auto validation = device.pop_error_scope();
    auto oom = device.pop_error_scope();
    if (oom && *oom) {
        out_of_memory.store(true);
        out_of_memory_seen.store(true);
        ran_out_earlier.store(true);
        memory_failures.fetch_add(1);
        note_ran_out();
        return false;
    }
    if (validation && *validation) {
        bool after_running_out = out_of_memory.load() || out_of_memory_seen.load() || memory_failures.load() != 0 ||
                                 ran_out_earlier.load() || lost->load();
        if (after_running_out)
            PENNON_DEBUG(kDescriptorsTarget, "GPU error after running out of memory: {}", (*validation)->message);
        else descriptors::unexpected_error((*validation)->message);
    }
    return true;
}

namespace descriptors {
namespace {
std::atomic<std::uint32_t>& unexpected_errors() {
    static std::atomic<std::uint32_t> count{0};
    return count;
}
}  // namespace

void forget_unexpected_errors_for_tests() { unexpected_errors().store(0); }

void unexpected_error(std::string_view error) {
    const std::uint32_t before = unexpected_errors().fetch_add(1);
    // The first ten, then the ones after a power of two: the 17th, the 33rd, ...
    if (before < 10 || std::has_single_bit(before))
        PENNON_ERROR(kDescriptorsTarget, "pennon_webgpu error ({} so far): {}", before + 1, error);
}
}  // namespace descriptors

namespace waits {

namespace {
pennon_platform::Instant epoch() {
    static const auto start = pennon_platform::now();
    return start;
}
}  // namespace

void Ring::note(pennon_platform::Instant from, pennon_platform::Instant to) {
    auto e = epoch();
    auto ns = [&](auto t) -> std::uint64_t {
        return t < e ? 0
                     : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(t - e).count());
    };
    std::uint64_t slot = next.fetch_add(1) % 256;
    std::uint64_t s = ns(from);
    std::uint64_t f = std::max(s, ns(to));
    start[slot].store(s);
    end[slot].store(f == 0 ? 1 : f);
}

pennon_platform::Instant records_epoch() { return epoch(); }

Ring& waits_record() {
    static Ring ring;
    epoch();
    return ring;
}

Ring& looks() {
    static Ring ring;
    epoch();
    return ring;
}

bool wait_on_gpu(Descriptors& d, std::optional<pennon_webgpu::SubmissionIndex> index) {
    if (d.lost->load()) return false;
    d.device.poll(false);
    auto t0 = pennon_platform::now();
    auto status = d.device.poll(true, index, std::chrono::nanoseconds(d.wait_limit).count());
    waits_record().note(t0, pennon_platform::now());
    if (status == pennon_webgpu::PollStatus::Complete) return true;
    if (status == pennon_webgpu::PollStatus::TimedOut)
        PENNON_ERROR(kDescriptorsTarget, "The GPU did not finish within {} s: it counts as lost", d.wait_limit.count());
    d.mark_lost();
    return false;
}

}  // namespace waits

namespace perf {

std::optional<std::uint64_t> parse_budget_override(std::optional<std::string_view> value) {
    if (!value || !pennon_wstr::is_valid_utf8(*value)) return std::nullopt;
    std::string_view text = *value;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t mib = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mib);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // MiB past 2^44 would wrap when shifted into bytes: they mean "as much as there is".
    return mib > (UINT64_MAX >> 20) ? UINT64_MAX : mib << 20;
}

std::optional<std::uint64_t> budget_override() {
    static const std::optional<std::uint64_t> value = [] {
        const char* raw = pennon::read_switch("PENNON_GPU_BUDGET_MB");
        auto bytes = parse_budget_override(raw ? std::optional<std::string_view>(raw) : std::nullopt);
        if (bytes)
            PENNON_INFO(kDescriptorsTarget, "GPU memory ceiling forced to {} MB by PENNON_GPU_BUDGET_MB", *bytes >> 20);
        return bytes;
    }();
    return value;
}

}  // namespace perf

}  // namespace pennon_render_gpu

#include "render/gpu/pipelines/warm_up.hpp"

#include "base/log.hpp"
#include "base/text.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/gpu_jobs.hpp"
#include "render/gpu/device/submit_thread.hpp"
#include "render/gpu/device/unverified.hpp"
#include "render/gpu/filters/blur_compute.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/pipelines/pipeline_cache.hpp"
#include "render/gpu/pipelines/pipelines.hpp"

#include <pthread.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace pennon_render_gpu {

namespace wgpu = pennon_webgpu;

namespace {
constexpr const char* kWarmUpTarget = "pennon_render_gpu::warm_up";

using Key = std::pair<std::uint32_t, wgpu::TextureFormat>;

struct Queue {
    std::mutex lock;
    std::vector<std::function<void()>> jobs;
    std::size_t next = 0;
    std::size_t first_count = 0;
    std::atomic<std::size_t> remaining{0};
};

void name_thread(std::string_view name) {
    std::string n(name.substr(0, 15));
    pthread_setname_np(pthread_self(), n.c_str());
}

void worker_loop(Queue& q, std::atomic<bool>& stop, std::atomic<bool>& done) {
    if (stop.load()) return;
    for (;;) {
        if (gpu_jobs::ENDING.load()) return;
        std::function<void()> job;
        std::size_t index = 0;
        {
            std::lock_guard guard(q.lock);
            if (q.next >= q.jobs.size()) return;
            index = q.next++;
            job = std::move(q.jobs[index]);
        }
        job();
        if (index < q.first_count && q.remaining.fetch_sub(1) == 1) done.store(true);
        if (stop.load()) return;
    }
}

struct Task {
    std::shared_ptr<Descriptors> descriptors;
    std::shared_ptr<std::atomic<bool>> stop, done;
    GpuJob job;
    wgpu::TextureFormat format;
};

void run_task(Task& task);

// Releases the device set, then ends the job: waiters for background jobs find the device let go of.
void run_and_end(Task task) {
    run_task(task);
    gpu_jobs::release(std::move(task.descriptors));
    GpuJob ended = std::move(task.job);
}

void run_task(Task& task) {
    const auto start = std::chrono::steady_clock::now();
    name_thread(kWarmUpThreadName);
    auto& d = *task.descriptors;
    d.load_pipeline_cache();
    if (task.stop->load() || gpu_jobs::ENDING.load()) return;
    auto made = warm_up_jobs(d, task.format, warm_up_all(d));
    Queue q;
    q.jobs = std::move(made.jobs);
    q.first_count = made.first_count;
    q.remaining = made.first_count;
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    const std::uint32_t workers =
        warm_up_workers(online > 0 ? std::optional<unsigned>(static_cast<unsigned>(online)) : std::nullopt);
    std::vector<std::thread> others;
    for (std::uint32_t i = 1; i < workers; ++i) {
        try {
            others.emplace_back([&] {
                name_thread(kWarmUpThreadName);
                worker_loop(q, *task.stop, *task.done);
            });
        } catch (const std::system_error&) {
            // Fewer workers: the rest still runs.
        }
    }
    worker_loop(q, *task.stop, *task.done);
    for (auto& t : others) t.join();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (!task.stop->load()) {
        PENNON_INFO(kWarmUpTarget, "Made the pipelines ahead of time on {} threads in {} ms", workers, ms.count());
        if (auto* cache = d.load_pipeline_cache()) cache->save(d.device.live_pipelines());
    } else {
        PENNON_INFO(kWarmUpTarget, "Stopped making the pipelines ahead of time after {} ms", ms.count());
    }
    // The jobs no worker took are dropped unrun with the queue.
}

}  // namespace

std::uint32_t warm_up_workers(std::optional<unsigned> processors) {
    if (!processors || *processors <= 1) return 1;
    if (*processors < 8) return *processors / 2;
    return 4;
}

WarmUpAll decide_warm_up_all(const wgpu::AdapterInfo& info, const EnvLookup& env) {
    const std::string name = pennon::ascii_lowercase(info.name);
    const bool qualcomm =
        info.vendor == kVendorQualcomm || info.vendor == 0x4D4F4351 || name.find("adreno") != std::string::npos;
    auto value = env("PENNON_WARM_UP_ALL");
    const bool asked = value && *value != "0";
    if (asked) return {true, "PENNON_WARM_UP_ALL"};
    if (qualcomm) return {true, "Qualcomm GPU"};
    return {};
}

bool warm_up_all(const Descriptors& d) {
    static const bool all = [&] {
        const WarmUpAll decided = decide_warm_up_all(d.adapter ? d.adapter.info() : d.info, process_env());
        if (decided.all)
            PENNON_INFO(kWarmUpTarget, "Pipelines: all made ahead of time, as before ({})", decided.reason);
        return decided.all;
    }();
    return all;
}

WarmUpJobs warm_up_jobs(Descriptors& d, wgpu::TextureFormat format, bool all) {
    using pennon_render::StageQuality;
    const auto rgba = wgpu::TextureFormat::Rgba8Unorm;
    auto add_unique = [](std::vector<Key>& list, Key key) {
        if (list.empty() || list.back() != key) list.push_back(key);
    };
    std::vector<Key> high;
    add_unique(high, {d.quality_sample_count(StageQuality::High, format), format});
    add_unique(high, {d.quality_sample_count(StageQuality::High, rgba), rgba});
    if (all) add_unique(high, {1, rgba});
    std::vector<Key> medium;
    for (Key key : {Key{d.quality_sample_count(StageQuality::Medium, format), format},
                    Key{d.quality_sample_count(StageQuality::Medium, rgba), rgba}})
        if (std::find(high.begin(), high.end(), key) == high.end()) add_unique(medium, key);

    auto sets_of = [&](const std::vector<Key>& keys) {
        std::vector<std::shared_ptr<Pipelines>> out;
        for (const auto& [samples, f] : keys) out.push_back(pipelines_for(d, samples, f));
        return out;
    };
    const auto high_sets = sets_of(high), medium_sets = sets_of(medium);
    const wgpu::Device device = d.device;
    WarmUpJobs out;
    auto whole = [&](ShapePipeline* p) { out.jobs.push_back([p, device] { p->compile_all(device); }); };
    auto plain = [&](ShapePipeline* p) { out.jobs.push_back([p, device] { p->compile_plain(device); }); };
    auto five = [&](const Pipelines& p) {
        whole(p.color.get());
        whole(p.gradient.get());
        whole(p.bitmap[static_cast<std::size_t>(TrivialBlend::Normal)].get());
        whole(p.lines.get());
        whole(p.alpha_mask.get());
    };
    for (const auto& p : high_sets) five(*p);
    out.first_count = out.jobs.size();
    for (const auto& p : high_sets) {
        plain(p->gradient_stroke.get());
        plain(p->bitmap_stroke.get());
    }
    for (const auto& p : medium_sets) five(*p);
    // The filters' pipelines (filters draw single-sampled pictures); the displacement map's wait for a use.
    Filters& filters = filters_of(d);
    Descriptors* set = &d;
    out.jobs.push_back([&filters, set] { filters.blur.pipeline(*set, 1); });
    if (filters.blur.compute) {
        out.jobs.push_back([&filters, set] { filters.blur.compute->pipeline(*set); });
        out.jobs.push_back([&filters, set] { filters.blur.compute->composite_pipeline(*set); });
    }
    out.jobs.push_back([&filters, set] { filters.glow.pipeline(*set, 1); });
    out.jobs.push_back([&filters, set] { filters.bevel.pipeline(*set, 1); });
    out.jobs.push_back([&filters, set] { filters.gradient.pipeline(*set, 1); });
    out.jobs.push_back([&filters, set] { filters.color_matrix.pipeline(*set, 1); });
    if (all)
        for (const auto& p : high_sets)
            for (auto blend : {TrivialBlend::Add, TrivialBlend::Subtract, TrivialBlend::Screen, TrivialBlend::Multiply})
                whole(p->bitmap[static_cast<std::size_t>(blend)].get());
    // Each job tells the device set when warm-up work was handed to the GPU; the
    // sets stay alive with the jobs.
    std::shared_ptr<Descriptors> held = d.shared_from_this();
    for (auto& job : out.jobs)
        job = [job = std::move(job), held, keep = std::vector{high_sets, medium_sets}] {
            held->gave(1);
            job();
            held->gave(1);
        };
    return out;
}

WarmUp warm_up_pipelines(std::shared_ptr<Descriptors> descriptors, wgpu::TextureFormat format) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    Task task{std::move(descriptors), stop, done, GpuJob::start(), format};
    try {
        std::thread(run_and_end, std::move(task)).detach();
    } catch (const std::system_error& e) {
        PENNON_WARN(kWarmUpTarget, "Couldn't make pipelines ahead of time: {}", e.what());
        done->store(true);
    }
    return WarmUp(done, stop);
}

}  // namespace pennon_render_gpu

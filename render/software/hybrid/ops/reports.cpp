// The hybrid's reports: the route summary, the debug text and the
// performance report, with the GPU side's parts when it exists.
#include <numeric>

#include <fmt/format.h>

#include "base/quoted.hpp"
#include "memory/memory_ceiling.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/presenter/belt.hpp"
#include "render/gpu/reports.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_render_software::hybrid {

namespace {

namespace wgpu = pennon_webgpu;

// The break after the switch also covers a value outside the enum, which reads as "Other".
std::string_view hybrid_device_type_name(wgpu::DeviceType type) {
    switch (type) {
        case wgpu::DeviceType::IntegratedGpu: return "IntegratedGpu";
        case wgpu::DeviceType::DiscreteGpu: return "DiscreteGpu";
        case wgpu::DeviceType::VirtualGpu: return "VirtualGpu";
        case wgpu::DeviceType::Cpu: return "Cpu";
        case wgpu::DeviceType::Other: break;
    }
    return "Other";
}

}  // namespace

std::string HybridRenderBackend::route_summary() const {
    const auto& times = router_.cpu().times;
    // The mean of the recorded CPU times, so {8, 12} gives 10; with none recorded it is 0 and not
    // a division by zero.
    const float cpu_ms =
        times.size() == 0 ? 0.0f : std::accumulate(times.begin(), times.end(), 0.0f) / static_cast<float>(times.size());
    return fmt::format("route={} cpu_ms={} gpu_ms={} frames={}/{} switches_left={} scale={} {}",
                       side_name(router_.side()), pennon_render_gpu::shortest_decimal(cpu_ms),
                       pennon_render_gpu::shortest_decimal(router_.gpu_figure().value_or(0.0f)),
                       router_.around().cpu_frames, gpu_.gpu_frames,
                       pennon_render_gpu::shortest_decimal(router_.credits()),
                       pennon_render_gpu::shortest_decimal(draw_scale_),
                       pennon_render_gpu::route_summary_line(
                           pennon_render_gpu::perf::CACHE_COPIES.load(), pennon_render_gpu::perf::CACHE_FRAMES.load(),
                           pennon_render_gpu::perf::RESIDENT_CACHES.load(),
                           pennon_render_gpu::perf::RETAINED_BYTES.load(), summary_copies_, summary_frames_));
}

std::string HybridRenderBackend::debug_info() const {
    std::string out = cpu_->debug_info();
    // Without a device there is no adapter to describe, and the CPU renderer's text stands alone.
    // The picture size further needs a presenter, which may be missing while the device exists.
    if (!gpu_.device) return out;
    const auto& info = gpu_.device->info;
    out += fmt::format("\nAdapter Backend: {}", wgpu::api_name(info.backend));
    out += fmt::format("\nAdapter Name: {}", pennon::debug_quoted(info.name));
    out += fmt::format("\nAdapter Device Type: {}", hybrid_device_type_name(info.device_type));
    out += fmt::format("\nAdapter Driver Name: {}", pennon::debug_quoted(info.driver));
    out += fmt::format("\nAdapter Driver Info: {}", pennon::debug_quoted(info.driver_info));
    if (gpu_.presenter) {
        const auto [w, h] = gpu_.presenter->target_size;
        out += fmt::format("\nPicture size: {}x{}", w, h);
        if (auto uploads = gpu_.presenter->uploads.describe()) out += "\n" + *uploads;
    }
    return out;
}

// Taking a report resets counters, so two callers would each see part of the activity. A value is
// returned even when the CPU renderer has none.
std::optional<pennon_render::PerfReport> HybridRenderBackend::take_perf_report() {
    pennon_render::PerfReport out = cpu_->take_perf_report().value_or(pennon_render::PerfReport{});
    if (gpu_.device) {
        // Names pair with the device's byte counters by position, so the order and the loop's
        // bound must change together with them.
        static constexpr const char* kHybridMemoryNames[] = {"bitmaps", "pooled", "geometry", "buffers", "context3d"};
        for (int i = 0; i < 5; ++i)
            out.memory.emplace_back(kHybridMemoryNames[i], gpu_.device->memory->bytes[i].load());
    }
    // exchange reads and zeroes in one step, so an amount added by another thread at that moment
    // lands in this report or the next and isn't lost.
    out.memory.emplace_back("uploaded", pennon_render_gpu::perf::UPLOADED.exchange(0));
    out.memory.emplace_back("pipelines", pennon_render_gpu::perf::PIPELINES.exchange(0));
    out.memory.emplace_back("belt_trims", pennon_render_gpu::perf::BELT_TRIMS.exchange(0));
    std::uint64_t staging = 0;
    if (gpu_.presenter) {
        staging = gpu_.presenter->belt ? gpu_.presenter->belt->bytes() : 0;
        const auto [w, h] = gpu_.presenter->target_size;
        // Widening w first keeps the product in 64 bits. A 1920x1080 target adds 8294400 to the
        // staging bytes.
        out.memory.emplace_back("gpu", staging + std::uint64_t{w} * h * 4);
    }
    if (gpu_.side) {
        auto side = gpu_.side->renderer->take_gpu_perf_report();
        // The staging bytes are already in the "gpu" entry and are taken off here so they aren't
        // listed twice. If the side counted less than that, 0 is reported, as the unsigned
        // subtraction would wrap.
        out.memory.emplace_back("gpu_side", side.counted > staging ? side.counted - staging : 0);
        for (auto& item : side.memory) out.memory.push_back(std::move(item));
        for (const auto& t : side.timings) {
            double ms = 0;
            // The stage gets the sum of its samples, so 1.5 and 2.5 ms become one entry of 4 ms
            // beside its count.
            for (float v : t.ms) ms += v;
            out.stages.push_back(
                {t.group + "/" + t.name,
                 std::chrono::duration_cast<pennon_render::Duration>(std::chrono::duration<double, std::milli>(ms)),
                 t.count});
        }
    }
    return out;
}

// Says yes only when nothing speaks against it: a tight memory class, a raised ceiling level on a
// machine whose memory is RAM, or missing timings each give false.
bool HybridRenderBackend::frames_leave_room() const {
    if (machine_.memory_class_tight) return false;
    if (machine_.memory_is_ram && pennon_memory::memory_ceiling::level() > 0) return false;
    const auto side = cpu_timing_.room_side();
    // Timings taken on the other side say nothing about the one drawing now, so after a switch
    // this stays false until the measured side matches the router's.
    return side && *side == router_.side() && cpu_timing_.room().room();
}

}  // namespace pennon_render_software::hybrid

/*
 * Turns the renderer's state and counters into text and report structures. The process-wide
 * counters are defined here and raised elsewhere. One kind of reading swaps a counter to zero, so
 * a report takes what has gathered since the one before. The cache summary instead leaves its
 * counters alone and subtracts values remembered from its last call. The general performance
 * report is built from the GPU one, so asking for either uses up the same counts and timings. The
 * backend methods are templates defined here and instantiated at the end for both kinds of target.
 */
#include "render/gpu/reports.hpp"
#include "render/gpu/view_target.hpp"

#include "base/quoted.hpp"

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace pennon_render_gpu {

using namespace pennon_render;
namespace wgpu = pennon_webgpu;

namespace perf {
// These are shared by every backend in the process, so a report made by one backend also covers
// work done by another. They are atomic because they can be raised and read without a common lock.
std::atomic<std::uint64_t> PIPELINES{0};
std::atomic<std::uint64_t> RENDER_PASSES{0};
std::atomic<std::uint64_t> SNAPSHOT_PIXELS{0};
std::atomic<std::uint64_t> LAYERS{0};
std::atomic<std::uint64_t> RESOLVES{0};
std::atomic<std::uint64_t> CACHE_COPIES{0};
std::atomic<std::uint64_t> CACHE_FRAMES{0};
std::atomic<std::uint64_t> RESIDENT_CACHES{0};
std::atomic<std::uint64_t> RETAINED_BYTES{0};
}  // namespace perf

// Fixed notation without a precision makes to_chars write the fewest digits that read back as the
// same double, so 3.0 gives "3" and 0.1 gives "0.1". Even the longest finite double in this form
// takes fewer than 400 characters, so the buffer holds it. The result is not null-terminated,
// hence the string is built from the two pointers.
std::string shortest_decimal(double value) {
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc{}) return "0";
    return std::string(buf, end);
}

// With copies 30 and frames 10 against last values of 12 and 4, the differences are 18 and 6,
// giving "cache_copies/frame=3". Retained bytes of 1572864 print as 1.5. The resident count and
// the bytes are current levels and are not differenced.
std::string route_summary_line(std::uint64_t copies, std::uint64_t frames, std::uint64_t resident,
                               std::uint64_t retained_bytes, std::uint64_t& last_copies, std::uint64_t& last_frames) {
    // The counters are unsigned, so a value lower than the remembered one would wrap to a huge
    // difference; it counts as zero instead, and the next call measures from the lower value.
    const std::uint64_t dc = copies >= last_copies ? copies - last_copies : 0;
    const std::uint64_t df = frames >= last_frames ? frames - last_frames : 0;
    last_copies = copies;
    last_frames = frames;
    // With no new frame the divisor is 1, which avoids a division by zero and shows the copies
    // themselves.
    const double per_frame = static_cast<double>(dc) / static_cast<double>(df ? df : 1);
    return fmt::format("cache_copies/frame={} resident={} retained_MB={}", shortest_decimal(per_frame), resident,
                       shortest_decimal(static_cast<double>(retained_bytes) / 1048576.0));
}

namespace {

std::string_view device_type_name(wgpu::DeviceType type) {
    switch (type) {
        case wgpu::DeviceType::IntegratedGpu: return "IntegratedGpu";
        case wgpu::DeviceType::DiscreteGpu: return "DiscreteGpu";
        case wgpu::DeviceType::VirtualGpu: return "VirtualGpu";
        case wgpu::DeviceType::Cpu: return "Cpu";
        // Falls out of the switch to the shared return, which also covers a value outside the
        // enumerators.
        case wgpu::DeviceType::Other: break;
    }
    return "Other";
}

// Joins the names of the set bits in table order, for example "Features(TIMESTAMP_QUERY |
// PIPELINE_CACHE)", or "Features()" when none match. A bit without a row in the table is left out
// of the text, so a new feature needs a row here to show up.
std::string features_text(wgpu::Features features) {
    static constexpr std::pair<wgpu::Features, std::string_view> kNames[] = {
        {wgpu::FeatureTimestampQuery, "TIMESTAMP_QUERY"},
        {wgpu::FeatureTextureCompressionBc, "TEXTURE_COMPRESSION_BC"},
        {wgpu::FeatureFloat32Filterable, "FLOAT32_FILTERABLE"},
        {wgpu::FeatureTimestampInEncoders, "TIMESTAMP_QUERY_INSIDE_ENCODERS"},
        {wgpu::FeatureTimestampInPasses, "TIMESTAMP_QUERY_INSIDE_PASSES"},
        {wgpu::FeatureAdapterFormatFeatures, "TEXTURE_ADAPTER_SPECIFIC_FORMAT_FEATURES"},
        {wgpu::FeaturePipelineCache, "PIPELINE_CACHE"},
        {wgpu::FeatureTextureRegionResolve, "TEXTURE_REGION_RESOLVE"},
        {wgpu::FeatureAdvancedBlend, "ADVANCED_BLEND"},
        {wgpu::FeatureFramebufferFetch, "FRAMEBUFFER_FETCH"},
    };
    std::string out;
    // The separator goes in front of each name but the first, told by the output still being
    // empty.
    for (const auto& [bit, name] : kNames)
        if (features & bit) out += fmt::format("{}{}", out.empty() ? "" : " | ", name);
    return fmt::format("Features({})", out);
}

std::string limits_text(const wgpu::Limits& l) {
    std::string out = "Limits { ";
    // Values are widened to 64 bits so that one helper serves limits of different integer widths.
    // Each entry ends with a comma and a space.
    auto add = [&](std::string_view name, std::uint64_t value) { out += fmt::format("{}: {}, ", name, value); };
    add("max_texture_dimension_1d", l.max_texture_dimension_1d);
    add("max_texture_dimension_2d", l.max_texture_dimension_2d);
    add("max_texture_dimension_3d", l.max_texture_dimension_3d);
    add("max_texture_array_layers", l.max_texture_array_layers);
    add("max_bind_groups", l.max_bind_groups);
    add("max_bind_groups_plus_vertex_buffers", l.max_bind_groups_plus_vertex_buffers);
    add("max_bindings_per_bind_group", l.max_bindings_per_bind_group);
    add("max_dynamic_uniform_buffers_per_pipeline_layout", l.max_dynamic_uniform_buffers_per_pipeline_layout);
    add("max_dynamic_storage_buffers_per_pipeline_layout", l.max_dynamic_storage_buffers_per_pipeline_layout);
    add("max_sampled_textures_per_shader_stage", l.max_sampled_textures_per_shader_stage);
    add("max_samplers_per_shader_stage", l.max_samplers_per_shader_stage);
    add("max_storage_buffers_per_shader_stage", l.max_storage_buffers_per_shader_stage);
    add("max_storage_textures_per_shader_stage", l.max_storage_textures_per_shader_stage);
    add("max_uniform_buffers_per_shader_stage", l.max_uniform_buffers_per_shader_stage);
    add("max_uniform_buffer_binding_size", l.max_uniform_buffer_binding_size);
    add("max_storage_buffer_binding_size", l.max_storage_buffer_binding_size);
    add("max_vertex_buffers", l.max_vertex_buffers);
    add("max_buffer_size", l.max_buffer_size);
    add("max_vertex_attributes", l.max_vertex_attributes);
    add("max_vertex_buffer_array_stride", l.max_vertex_buffer_array_stride);
    add("max_inter_stage_shader_variables", l.max_inter_stage_shader_variables);
    add("min_uniform_buffer_offset_alignment", l.min_uniform_buffer_offset_alignment);
    add("min_storage_buffer_offset_alignment", l.min_storage_buffer_offset_alignment);
    add("max_color_attachments", l.max_color_attachments);
    add("max_color_attachment_bytes_per_sample", l.max_color_attachment_bytes_per_sample);
    add("max_compute_workgroup_storage_size", l.max_compute_workgroup_storage_size);
    add("max_compute_invocations_per_workgroup", l.max_compute_invocations_per_workgroup);
    add("max_compute_workgroup_size_x", l.max_compute_workgroup_size_x);
    add("max_compute_workgroup_size_y", l.max_compute_workgroup_size_y);
    add("max_compute_workgroup_size_z", l.max_compute_workgroup_size_z);
    add("max_compute_workgroups_per_dimension", l.max_compute_workgroups_per_dimension);
    add("max_non_sampler_bindings", l.max_non_sampler_bindings);
    add("max_buffers_per_shader_stage", l.max_buffers_per_shader_stage);
    add("max_binding_array_elements", l.max_binding_array_elements);
    add("max_immediate_size", l.max_immediate_size);
    add("max_task_mesh_limits", l.max_task_mesh_limits);
    add("max_acceleration_structures", l.max_acceleration_structures);
    add("max_multiview_views", l.max_multiview_views);
    // Drops the comma and space after the last entry. This relies on at least one entry having
    // been added, and on the separator staying two characters long.
    out.resize(out.size() - 2);
    return out + " }";
}

std::string_view quality_name(StageQuality q) {
    switch (q) {
        case StageQuality::Low: return "low";
        case StageQuality::Medium: return "medium";
        case StageQuality::High: return "high";
        case StageQuality::Best: return "best";
        case StageQuality::High8x8: return "8x8";
        case StageQuality::High8x8Linear: return "8x8linear";
        case StageQuality::High16x16: return "16x16";
        case StageQuality::High16x16Linear: return "16x16linear";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new quality has no case.
    return "low";
}

}  // namespace

template <class T>
std::string GpuRenderBackend<T>::debug_info() const {
    const auto& d = *descriptors_;
    // The adapter is asked anew each time.
    const wgpu::AdapterInfo info = d.adapter ? d.adapter.info() : d.info;
    const wgpu::Features device = d.device.features();
    // Without an adapter the device's own features stand in, which makes the list of available
    // features below come out empty.
    const wgpu::Features adapter = d.adapter ? d.adapter.features() : device;
    std::string out;
    out += "Renderer: webgpu\n";
    out += fmt::format("Adapter Backend: {}\n", wgpu::api_name(info.backend));
    // The names and driver texts come from outside the program, so they go through the quoting
    // helper before they join the line-based text.
    out += fmt::format("Adapter Name: {}\n", pennon::debug_quoted(info.name));
    out += fmt::format("Adapter Device Type: {}\n", device_type_name(info.device_type));
    out += fmt::format("Adapter Driver Name: {}\n", pennon::debug_quoted(info.driver));
    out += fmt::format("Adapter Driver Info: {}\n", pennon::debug_quoted(info.driver_info));
    out += fmt::format("Enabled features: {}\n", features_text(device));
    // Lists what the adapter offers beyond the enabled set: the mask removes each feature the
    // device already has.
    out += fmt::format("Available features: {}\n", features_text(adapter & ~device));
    out += fmt::format("Current limits: {}\n", limits_text(d.limits));
    out += fmt::format("Surface quality: {}\n", quality_name(surface_.quality));
    out += fmt::format("Surface samples: {}\n", surface_.sample_count);
    // Doubled braces are fmt's escape for literal ones. This last line carries no newline, so the
    // text ends without one.
    out += fmt::format("Surface size: Extent3d {{ width: {}, height: {}, depth_or_array_layers: 1 }}", target_.width(),
                       target_.height());
    return out;
}

// Calling this changes state: the upload and pipeline counters, the gathered waits and the pass
// timings are taken out, and a second call right after finds only what came in between. The memory
// figures are levels and stay as they are.
template <class T>
GpuPerfReport GpuRenderBackend<T>::take_gpu_perf_report() {
    const auto& d = *descriptors_;
    GpuPerfReport r;

    // The memory query is an optional function and may itself return nothing. In both cases the
    // system figures stay unset, which is distinct from a reading of zero.
    if (auto report = d.memory_report ? d.memory_report() : std::nullopt) {
        r.system_used = report->usage;
        r.system_budget = report->budget;
    }
    // Reading and zeroing happen in one atomic step, so an increment from another thread lands
    // either in this report or in the next. A load followed by a store could lose it.
    r.uploaded = perf::UPLOADED.exchange(0);
    r.pipelines = perf::PIPELINES.exchange(0);
    // The names are matched to the byte counters by position, so this order must follow the
    // indices of the memory counts, and the loop bound must change along with the list.
    static constexpr const char* kNames[] = {"bitmaps", "pooled", "geometry", "buffers", "context3d"};
    std::uint64_t sum = 0;
    for (int i = 0; i < 5; ++i) {
        // Each kind is loaded once and used for both the entry and the sum, so the total agrees
        // with the listed figures even if the counters move meanwhile.
        const std::uint64_t bytes = d.memory->bytes[i].load();
        r.memory.emplace_back(kNames[i], bytes);
        sum += bytes;
    }
    const std::uint64_t ceiling = d.memory->ceiling.load();
    // The largest 64-bit value stands for no ceiling and leaves the field unset.
    if (ceiling != UINT64_MAX) r.gpu_ceiling = ceiling;
    // Nothing is held for good on this device set, so the five kinds are the count.
    r.counted = sum;
    // Moves the waits out and leaves an empty list behind to gather the next ones.
    if (gpu_times_) r.gpu_ms = std::exchange(gpu_times_->waits_ms, {});
    if (gpu_passes_) {
        // Runs before the series are taken below, so that frames it brings in can be part of this
        // report.
        take_profiled_frames();
        for (auto& s : gpu_passes_->take())
            r.timings.push_back({std::move(s.group), std::move(s.path), std::move(s.samples), s.count});
    }
    return r;
}

// Flattens the GPU report into named figures and stages: the five memory kinds come first, then
// three totals. The ceiling, the system figures and the waits have no place in it, yet the call
// consumes the waits all the same.
template <class T>
std::optional<PerfReport> GpuRenderBackend<T>::take_perf_report() {
    GpuPerfReport gpu = take_gpu_perf_report();
    PerfReport out;
    out.memory = std::move(gpu.memory);
    out.memory.emplace_back("counted", gpu.counted);
    out.memory.emplace_back("uploaded", gpu.uploaded);
    out.memory.emplace_back("pipelines", gpu.pipelines);
    // Per-pass GPU times: one stage per series, its milliseconds summed.
    for (const auto& t : gpu.timings) {
        // Summed as double to keep rounding small over many float samples. Samples of 0.5 and 0.25
        // give a stage of 0.75 ms, and the cast then drops what is finer than a Duration tick.
        double ms = 0;
        for (float v : t.ms) ms += v;
        out.stages.push_back({t.group + "/" + t.name,
                              std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(ms)),
                              t.count});
    }
    return out;
}

// Const, yet each call moves the remembered copies and frames on, so the figure covers the time
// since the previous call on this backend. The counters themselves are only loaded, which lets
// several backends each keep their own starting point.
template <class T>
std::string GpuRenderBackend<T>::route_summary() const {
    return route_summary_line(perf::CACHE_COPIES.load(), perf::CACHE_FRAMES.load(), perf::RESIDENT_CACHES.load(),
                              perf::RETAINED_BYTES.load(), last_cache_copies_, last_cache_frames_);
}

// The template bodies are visible only here, so each method must be instantiated for each target
// type. A new method or target without its line here would fail at link time.
template std::string GpuRenderBackend<PictureTarget>::debug_info() const;
template GpuPerfReport GpuRenderBackend<PictureTarget>::take_gpu_perf_report();
template std::optional<PerfReport> GpuRenderBackend<PictureTarget>::take_perf_report();
template std::string GpuRenderBackend<PictureTarget>::route_summary() const;
template std::string GpuRenderBackend<ViewTarget>::debug_info() const;
template GpuPerfReport GpuRenderBackend<ViewTarget>::take_gpu_perf_report();
template std::optional<PerfReport> GpuRenderBackend<ViewTarget>::take_perf_report();
template std::string GpuRenderBackend<ViewTarget>::route_summary() const;

}  // namespace pennon_render_gpu

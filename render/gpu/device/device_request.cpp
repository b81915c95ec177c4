/*
 * Opens a GPU in three steps: an instance built from environment switches, an adapter taken from
 * it, and a device described by a plan. The plan is worked out from the adapter's reported values
 * and an environment lookup, with no device at hand; request_device then carries it out. Saved
 * pipeline cache bytes are read between adapter and device, since the file's name comes from the
 * adapter and the device takes the bytes when it is made. Decision lines gather in the plan and
 * are logged or handed to the caller before the request goes out.
 */
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/pipelines/pipeline_cache.hpp"

#include <unistd.h>

#include "base/log.hpp"
#include "render/gpu/device/memory_hints.hpp"
#include "render/gpu/device/unverified.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "base/text.hpp"
#include "base/try.hpp"

namespace pennon_render_gpu {

namespace {
constexpr const char* kDeviceRequestTarget = "pennon_render_gpu";
using namespace pennon_webgpu;

// A value other than exactly "0" counts as on, so "false" and "00" turn the switch on too.
bool switch_set(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    return value && *value != "0";
}
}  // namespace

InstanceFlags instance_flags(const EnvLookup& env) {
    InstanceFlags flags;
    flags.validation = switch_set(env, "PENNON_WEBGPU_VALIDATION");
    flags.debug = switch_set(env, "PENNON_WEBGPU_DEBUG");
    flags.discard_labels = switch_set(env, "PENNON_WEBGPU_DISCARD_LABELS");
    flags.allow_noncompliant = switch_set(env, "PENNON_WEBGPU_ALLOW_NONCOMPLIANT");
    flags.gpu_based_validation = switch_set(env, "PENNON_WEBGPU_GPU_VALIDATION");
    flags.validate_indirect = switch_set(env, "PENNON_WEBGPU_VALIDATE_INDIRECT");
    flags.strict = switch_set(env, "PENNON_WEBGPU_STRICT");
    return flags;
}

// Letter case is ignored, so "Auto" works. Unlike the flags, a value of "1" or "on" is not
// recognised and leaves the setting off.
GlDebugFns gl_debug_fns(const EnvLookup& env) {
    auto value = env("PENNON_WEBGPU_GL_DEBUG_FNS");
    if (!value) return GlDebugFns::Off;
    const std::string text = pennon::ascii_lowercase(*value);
    if (text == "auto") return GlDebugFns::Auto;
    if (text == "enabled" || text == "forceenabled" || text == "force_enabled") return GlDebugFns::On;
    return GlDebugFns::Off;
}

Instance create_gpu_instance(ApiSet backends, BackendOptions backend_options, const void* window) {
    // Only whether there is a window matters; the comparison gives a bool, which selects the other
    // overload instead of this one again.
    return create_gpu_instance(backends, backend_options, window != nullptr);
}

Instance create_gpu_instance(ApiSet backends, BackendOptions backend_options, bool window_surfaces) {
    EnvLookup env = process_env();
    InstanceDescriptor desc;
    desc.backends = backends;
    desc.flags = instance_flags(env);
    desc.options = backend_options;
    // Set after the caller's options are copied in, so the environment's answer replaces whatever
    // they held in this field.
    desc.options.gl_debug_fns = gl_debug_fns(env);
    desc.window_surfaces = window_surfaces;
    if (backends & api_bit(Api::Gl)) {
        const char* setting = desc.options.gl_debug_fns == GlDebugFns::Auto ? "auto"
                              : desc.options.gl_debug_fns == GlDebugFns::On ? "forced on"
                                                                            : "off";
        PENNON_INFO(kDeviceRequestTarget,
                    "GL debug functions: {}; PENNON_WEBGPU_GL_DEBUG_FNS=auto leaves the choice to the GPU layer",
                    setting);
    }
    return Instance::create(desc);
}

// Fields not set here keep the defaults of Limits. Copied fields ask for what the adapter has; the
// fixed numbers do not depend on it. WebGPU refuses a device when a required limit is beyond the
// adapter's, so raising a fixed number can cost some adapters their device.
Limits requested_limits(const Limits& a, bool downlevel_compute) {
    Limits l;
    l.max_texture_dimension_1d = a.max_texture_dimension_1d;
    l.max_texture_dimension_2d = a.max_texture_dimension_2d;
    l.max_texture_dimension_3d = a.max_texture_dimension_3d;
    l.max_texture_array_layers = 256;
    l.max_bind_groups = 4;
    l.max_bind_groups_plus_vertex_buffers = 24;
    l.max_bindings_per_bind_group = 1000;
    l.max_dynamic_uniform_buffers_per_pipeline_layout = 8;
    // With zero, no pipeline layout may use a storage buffer with a dynamic offset.
    l.max_dynamic_storage_buffers_per_pipeline_layout = 0;
    l.max_sampled_textures_per_shader_stage = 16;
    l.max_samplers_per_shader_stage = 16;
    l.max_uniform_buffers_per_shader_stage = 11;
    l.max_uniform_buffer_binding_size = a.max_uniform_buffer_binding_size;
    l.max_vertex_buffers = 8;
    l.max_buffer_size = 268435456;
    l.max_vertex_attributes = 16;
    l.max_vertex_buffer_array_stride = 255;
    l.max_inter_stage_shader_variables = a.max_inter_stage_shader_variables;
    // For alignments the smaller number is the better one. Offsets have to be multiples of the
    // adapter's value taken here, not of an assumed constant.
    l.min_uniform_buffer_offset_alignment = a.min_uniform_buffer_offset_alignment;
    l.min_storage_buffer_offset_alignment = a.min_storage_buffer_offset_alignment;
    l.max_color_attachments = 4;
    l.max_color_attachment_bytes_per_sample = 32;
    l.max_non_sampler_bindings = 1000000;
    l.max_buffers_per_shader_stage = 19;
    // Compute limits are raised together or not at all: an adapter with compute shaders but only
    // 32 invocations per workgroup keeps the defaults for the whole group.
    bool compute = downlevel_compute && a.max_storage_buffers_per_shader_stage != 0 &&
                   a.max_storage_textures_per_shader_stage != 0 && a.max_compute_invocations_per_workgroup >= 64 &&
                   a.max_compute_workgroup_size_x >= 64;
    if (compute) {
        l.max_storage_buffers_per_shader_stage = 1;
        l.max_storage_textures_per_shader_stage = 1;
        // Caps the adapter's size at 16777216 but never goes below the default: an adapter with
        // 134217728 is asked for 16777216, one with 8388608 for that, unless the default is
        // larger.
        l.max_storage_buffer_binding_size = std::max(
            l.max_storage_buffer_binding_size, std::min<std::uint64_t>(a.max_storage_buffer_binding_size, 16777216));
        l.max_compute_invocations_per_workgroup = 64;
        l.max_compute_workgroup_size_x = 64;
        // A workgroup is a single row: 64 x 1 x 1 uses up the 64 invocations, while an 8 x 8 one
        // would break the y limit.
        l.max_compute_workgroup_size_y = 1;
        l.max_compute_workgroup_size_z = 1;
        l.max_compute_workgroups_per_dimension = a.max_compute_workgroups_per_dimension;
    }
    return l;
}

// The first check that matches decides, so their order is the precedence.
// PENNON_FRAMEBUFFER_FETCH=on beats PENNON_NO_TILE_MEMORY and the device rules, but not the input
// attachment check. The switch is compared exactly: "ON" counts as no answer and falls through to
// the later checks.
FetchDecision decide_framebuffer_fetch(const FetchInputs& in, const EnvLookup& env) {
    const auto& info = in.info;
    auto fetch_switch = env("PENNON_FRAMEBUFFER_FETCH");
    // Presence alone counts, so PENNON_NO_TILE_MEMORY=0 acts like =1.
    bool no_tile_memory = env("PENNON_NO_TILE_MEMORY").has_value();
    auto off = [&](const char* reason, bool keep_suffix) {
        return FetchDecision{
            false, fmt::format("Framebuffer fetch: off on {} ({}, {}), {}{}", info.name, api_log_name(info.backend),
                               info.driver_info, reason, keep_suffix ? "; PENNON_FRAMEBUFFER_FETCH=on keeps it" : "")};
    };
    auto on = [&] {
        return FetchDecision{
            true, fmt::format("Framebuffer fetch: on with {} ({:04x}:{:04x}, {}, {}){}", info.name, info.vendor,
                              info.device, api_log_name(info.backend), info.driver_info,
                              info.backend == Api::Vulkan
                                  ? "; only render passes with a blend that reads it read their attachments (KX-106)"
                                  : "")};
    };
    // Comes before the switch is looked at, and passes false so that the line does not offer an
    // override that would have no effect.
    if (!in.targets_can_be_input)
        return off("as the window's presented images can't be input attachments, which it needs there", false);
    if (fetch_switch == "off") return off("as asked", true);
    if (fetch_switch == "on") return on();
    if (no_tile_memory) return off("as asked", true);
    if (unverified::framebuffer_fetch_crashes(info.backend, info.vendor, info.name))
        return off("as it crashes there (Chromium GPU driver bug 314)", true);
    if (unverified::framebuffer_fetch_cycle_broken(info.backend, info.name))
        return off("as its Vulkan cycle is broken on PowerVR (Impeller, a thin source)", true);
    if (unverified::framebuffer_fetch_draws_wrong(info.backend, info.name, info.driver_info))
        return off("as it draws wrong before Mali driver r53 (Filament), on a Mali not checked with this driver", true);
    return on();
}

DeviceRequestPlan plan_device_request(const AdapterInfo& info, const Limits& adapter_limits, Features adapter_features,
                                      DownlevelCapabilities downlevel, bool targets_can_be_input,
                                      const EnvLookup& env) {
    DeviceRequestPlan plan;
    Limits limits = requested_limits(adapter_limits, downlevel.compute_shaders);
    Features wanted = FeatureTimestampQuery | FeatureTextureCompressionBc | FeatureFloat32Filterable |
                      FeatureTimestampInEncoders | FeatureTimestampInPasses | FeatureAdapterFormatFeatures |
                      FeaturePipelineCache | FeatureTextureRegionResolve | FeatureAdvancedBlend |
                      FeatureFramebufferFetch;
    auto rules = Unverified::decide(info.backend, info.vendor, info.name);
    // The cap can only lower the side: 4096 against an adapter's 16384 gives 4096, while against
    // 2048 it changes nothing and adds no line. It has to follow requested_limits, which has
    // already copied the adapter's value, and it leaves the 1D and 3D limits alone.
    if (rules.texture_side_cap && *rules.texture_side_cap < adapter_limits.max_texture_dimension_2d) {
        plan.lines.push_back(fmt::format(
            "Blind fix KX-239 on {} ({}): textures at most {} px a side, under the {} px it advertises (Rive: past "
            "2048 "
            "failing there; Chromium: 4096 on Android before 14); a tester's check is asked",
            info.name, api_log_name(info.backend), *rules.texture_side_cap, adapter_limits.max_texture_dimension_2d));
        limits.max_texture_dimension_2d = *rules.texture_side_cap;
    }
    if (adapter_features & FeatureFramebufferFetch) {
        auto fetch = decide_framebuffer_fetch({targets_can_be_input, info}, env);
        // Clearing the bit in the wanted set is what turns the decision into effect, so it has to
        // happen before the intersection below.
        if (!fetch.on) wanted &= ~Features{FeatureFramebufferFetch};
        plan.lines.push_back(fetch.line);
    }
    auto hints = decide_memory_hints(info, env);
    plan.lines.insert(plan.lines.end(), hints.lines.begin(), hints.lines.end());
    // WebGPU refuses a request for a feature the adapter lacks, so the wanted ones are cut down to
    // those on offer.
    plan.descriptor.required_features = adapter_features & wanted;
    plan.descriptor.required_limits = limits;
    plan.descriptor.memory_hints = hints.hints;
    return plan;
}

std::expected<std::pair<Device, Queue>, DeviceRequestError> request_device(
    const Adapter& adapter, bool targets_can_be_input, std::vector<std::uint8_t> pipeline_cache_data,
    std::vector<std::string>* deferred_lines) {
    auto plan = plan_device_request(adapter.info(), adapter.limits(), adapter.features(), adapter.downlevel(),
                                    targets_can_be_input, process_env());
    // Without the feature the bytes are left out of the descriptor and the device starts with no
    // cache data.
    if (plan.descriptor.required_features & FeaturePipelineCache)
        plan.descriptor.pipeline_cache_data = std::move(pipeline_cache_data);
    // Done before the request, so the decisions are on record even when the adapter refuses the
    // device.
    if (deferred_lines) deferred_lines->insert(deferred_lines->end(), plan.lines.begin(), plan.lines.end());
    else
        for (const auto& line : plan.lines) PENNON_INFO(kDeviceRequestTarget, "{}", line);
    return adapter.request_device(plan.descriptor);
}

std::expected<GpuDevice, DeviceError> request_adapter_and_device_on(
    ApiSet backends, const Instance& instance, const void* surface, PowerPreference power_preference,
    bool force_fallback_adapter, const std::string& pipeline_cache_dir, std::vector<std::string>* deferred_lines) {
    auto adapter = instance.request_adapter({power_preference, force_fallback_adapter, surface});
    // The API set serves only this error's text; the search itself goes by the instance.
    if (!adapter) return std::unexpected(NoAdapter{backends});
    // The device's pipeline cache starts from the file of its adapter, when there is one.
    std::string path;
    std::vector<std::uint8_t> data;
    // With no key or no directory, the path stays empty and the count of bytes read stays 0.
    if (auto key = pipeline_cache_key(adapter.info()); key && !pipeline_cache_dir.empty()) {
        const std::filesystem::path file = std::filesystem::path(pipeline_cache_dir) / *key;
        clean_up_pipeline_cache(file, static_cast<std::uint32_t>(::getpid()));
        data = read_pipeline_cache(file);
        path = file.string();
    }
    // Taken before the move below, after which the size of data can't be relied on. It counts what
    // was read, even if the plan then leaves the bytes out.
    const std::uint64_t read = data.size();
    // Passing true means the input attachment check in decide_framebuffer_fetch does not turn
    // fetch off on this path.
    auto device = request_device(adapter, true, std::move(data), deferred_lines);
    PENNON_TRY_VOID(device);
    return GpuDevice{adapter, device->first, device->second, std::move(path), read};
}

std::expected<GpuDevice, DeviceError> request_adapter_and_device(ApiSet backends, const Instance& instance,
                                                                 const void* surface,
                                                                 PowerPreference power_preference) {
    // The directory and deferred lines keep their defaults, so no cache file is read and the
    // decision lines are logged at once.
    return request_adapter_and_device_on(backends, instance, surface, power_preference, false);
}

}  // namespace pennon_render_gpu

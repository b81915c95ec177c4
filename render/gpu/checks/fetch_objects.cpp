// Making the framebuffer-fetch self-check's objects. The fetch draws use the
// renderer's own fetch program (its blend functions and discard rule), so the
// check tries what complex blends will draw with.
#include "render/gpu/checks/fetch_objects.hpp"

#include "platform/clock.hpp"
#include "render/gpu/checks/fetch_scene.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/blend_ways.hpp"
#include "render/gpu/pipelines/pipelines.hpp"

#include <cstring>

#include "base/try.hpp"
#include "fetch_check_blend_frag.spv.h"
#include "fetch_check_blend_ms_frag.spv.h"
#include "fetch_check_frag.spv.h"
#include "fetch_check_vert.spv.h"

namespace pennon_render_gpu::fetch_check {

using namespace pennon_webgpu;

namespace {

constexpr const char* kFetchCheckLabel = "Fetch self-check";

// Creates the buffer already mapped, so the bytes go in without a queue write or a copy command.
// Unmapping has to come before the GPU uses it. If the mapped range has another size than asked
// for, nothing is copied.
Buffer fetch_check_filled(const Device& device, const char* label, std::uint32_t usage,
                          std::span<const std::uint8_t> bytes) {
    Buffer buffer = device.create_buffer({label, bytes.size(), usage, true});
    auto mapped = buffer_mapped_range(buffer, 0, bytes.size());
    if (mapped.size() == bytes.size()) std::memcpy(mapped.data(), bytes.data(), bytes.size());
    buffer_unmap(buffer);
    return buffer;
}

// The parts shared by the pipelines of all targets. The blend_samples module stays empty when only
// a single-sample target is made.
struct FetchCheckPrograms {
    ShaderModule vertex, plain, blend, blend_samples;
    PipelineLayout layout;
};

// With a mode, the pipeline reads the destination in the shader and blends there; with none, it is
// an ordinary pipeline and its fetch and constants settings stay at their defaults.
RenderPipeline fetch_check_pipeline(const Device& device, const FetchCheckPrograms& programs, const ShaderModule& fs,
                                    TextureFormat format, std::uint32_t samples, std::optional<ComplexBlend> mode) {
    RenderPipelineDescriptor d;
    d.label = kFetchCheckLabel;
    d.layout = programs.layout;
    d.vertex = programs.vertex;
    d.fragment = fs;
    d.buffers = {{kVertexStride, {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x4, 8, 1}}}};
    d.color_format = format;
    d.sample_count = samples;
    if (mode) {
        // The enum's number goes straight into the shader as constant 1, so the shader's numbering
        // of modes must agree with ComplexBlend.
        d.fetch = true;
        // The fetch program's blend mode; a transparent fragment is discarded.
        d.constants = {{1, static_cast<std::uint32_t>(*mode)}, {2, 0}};
    }
    return device.create_render_pipeline(d);
}

}  // namespace

// Any format but Bgra8Unorm is checked as Rgba8Unorm, so the targets always have four bytes per
// pixel.
TextureFormat check_format(TextureFormat frames) {
    return frames == TextureFormat::Bgra8Unorm ? TextureFormat::Bgra8Unorm : TextureFormat::Rgba8Unorm;
}

// Runs on a background thread, so it only creates objects through the device and submits no work.
std::expected<CheckObjects, GpuError> make_objects(Descriptors& d, TextureFormat frames, std::uint32_t samples) {
    const auto began = pennon_platform::now();
    d.load_pipeline_cache();
    const Device& device = d.device;
    device.push_error_scope(ErrorFilter::OutOfMemory);
    device.push_error_scope(ErrorFilter::Validation);

    CheckObjects o;
    const TextureFormat format = check_format(frames);
    // Copied pixels keep the target's byte order, so a reader of the readback needs this to tell
    // red from blue.
    o.bgra = format == TextureFormat::Bgra8Unorm;
    FetchCheckPrograms programs;
    programs.vertex = device.create_shader_module(fetch_check_vert);
    programs.plain = device.create_shader_module(fetch_check_frag);
    programs.blend = device.create_shader_module(fetch_check_blend_frag);
    if (samples > 1) programs.blend_samples = device.create_shader_module(fetch_check_blend_ms_frag);

    o.source = device.create_texture(
        {"Fetch self-check source", {1, 1, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureCopyDst | TextureBinding});
    const std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Only the buffer is filled here. The source texture is created without contents and gets the
    // white texel through a later copy, for which the two usages are set.
    o.texel = fetch_check_filled(device, "Fetch self-check source texel", BufferCopySrc, white);
    const BindGroupLayoutEntry source_entries[] = {{0, StageFragment, BindingType::SampledTexture},
                                                   {1, StageFragment, BindingType::Sampler}};
    BindGroupLayout source_layout = device.create_bind_group_layout(source_entries);
    Sampler sampler = device.create_sampler({});
    BindGroupEntry bound[2];
    bound[0].binding = 0;
    bound[0].texture = o.source;
    bound[1].binding = 1;
    bound[1].sampler = sampler;
    o.bind_group = device.create_bind_group(source_layout, bound);
    BindGroupLayout empty_layout = device.create_bind_group_layout({});
    o.empty = device.create_bind_group(empty_layout, {});
    const BindGroupLayoutEntry input_entry{0, StageFragment, BindingType::InputAttachment};
    BindGroupLayout input_layout = device.create_bind_group_layout({&input_entry, 1});
    // A layout's place in this list is its group number: the source is group 0 and the input
    // attachment group 3. The empty layouts keep groups 1 and 2 occupied so that the last one
    // lands on 3.
    const BindGroupLayout layouts[] = {source_layout, empty_layout, empty_layout, input_layout};
    programs.layout = device.create_pipeline_layout(layouts);

    const std::uint32_t fetch = fetch_usage(d);
    const std::uint32_t single_usage = TextureCopySrc | TextureCopyDst | TextureBinding | TextureRenderAttachment;
    // The single-sample target is always made and comes first. A sample count of 4 gives two
    // targets, while 0 or 1 gives just the one.
    std::vector<std::uint32_t> counts{1};
    if (samples >= 2) counts.push_back(samples);
    for (std::uint32_t n : counts) {
        Target t;
        t.samples = n;
        if (n == 1) {
            t.render =
                device.create_texture({kFetchCheckLabel, {kWidth, kHeight, 1}, 1, 1, format, single_usage | fetch});
        } else {
            // The multisampled texture gets one extra usage at most: copy source where regions can
            // be resolved, otherwise texture binding, except on GL, where it gets neither.
            std::uint32_t usage = TextureRenderAttachment | fetch;
            if (d.region_resolves) usage |= TextureCopySrc;
            else if (d.backend != Api::Gl) usage |= TextureBinding;
            t.render = device.create_texture({"Fetch self-check (samples)", {kWidth, kHeight, 1}, 1, n, format, usage});
            t.resolve = device.create_texture({kFetchCheckLabel, {kWidth, kHeight, 1}, 1, 1, format, single_usage});
        }
        // The two conditions agree: the multisample module is created for sample counts above 1,
        // exactly when this loop reaches such a count.
        const ShaderModule& blend = n > 1 ? programs.blend_samples : programs.blend;
        t.pipelines[kPlain] = fetch_check_pipeline(device, programs, programs.plain, format, n, std::nullopt);
        t.pipelines[kFetchMultiply] = fetch_check_pipeline(device, programs, blend, format, n, ComplexBlend::Multiply);
        t.pipelines[kFetchOverlay] = fetch_check_pipeline(device, programs, blend, format, n, ComplexBlend::Overlay);
        // The group binds the very texture being drawn to, which is how the shader sees the colour
        // underneath. It is left empty when the device set offers no fetch usage, as the texture
        // then lacks the usage for it.
        if (fetch) {
            BindGroupEntry under;
            under.binding = 0;
            under.texture = t.render;
            t.under = device.create_bind_group(input_layout, {&under, 1});
        }
        o.targets.push_back(std::move(t));
    }

    const Scene scene = vertices();
    o.vertex_bytes = scene.bytes().size();
    o.vertices = fetch_check_filled(device, "Fetch self-check vertices", BufferVertex, scene.bytes());
    // One block per target, so the size follows the number of targets made above and must be
    // computed after the loop.
    o.readback.size = kTargetBytes * o.targets.size();
    o.readback.buffer =
        device.create_buffer({"Fetch self-check readback", o.readback.size, BufferMapRead | BufferCopyDst, false});

    auto validation = device.pop_error_scope();
    auto memory = device.pop_error_scope();
    // Errors that were caught go first, and failures of the pops themselves only after both. An
    // out-of-memory error is therefore still reported when popping the validation scope failed.
    if (validation && *validation) return std::unexpected(**validation);
    if (memory && *memory) return std::unexpected(**memory);
    PENNON_TRY_VOID(validation);
    PENNON_TRY_VOID(memory);
    // The time covers loading the pipeline cache and waiting for the scopes as well as the
    // creation calls.
    o.making = std::chrono::duration_cast<std::chrono::nanoseconds>(pennon_platform::now() - began);
    return o;
}

// A multisampled target counts once per sample plus once for its resolve texture. With 4 samples
// the targets come to 1 + 4 + 1 = 6 times kTargetBytes, and the readback adds 2 more. The
// one-pixel source and its buffer are left out.
std::uint64_t CheckObjects::bytes() const {
    std::uint64_t total = readback.size + vertex_bytes;
    for (const Target& t : targets) total += t.samples * kTargetBytes + (t.resolve ? kTargetBytes : 0);
    return total;
}

}  // namespace pennon_render_gpu::fetch_check

/*
 * Creates everything the advanced-blend check draws with: a 4-sample target with its stencil, a
 * single-sample resolve target, the readback buffer, the scene's vertices, the source texture and
 * 27 pipelines. The pipelines are copies of one base description that differ in blend mode,
 * fragment shader, stencil state and colour writing. Creation runs inside two error scopes whose
 * results are looked at once, at the end, so no single call is checked on its own.
 */
#include "render/gpu/checks/advanced_objects.hpp"

#include "render/gpu/checks/advanced_scene.hpp"

#include <cstring>

#include "advanced_check_color_frag.spv.h"
#include "advanced_check_texture_frag.spv.h"
#include "advanced_check_vert.spv.h"
#include "base/try.hpp"

namespace pennon_render_gpu::advanced_check {

using namespace pennon_webgpu;

namespace {

constexpr const char* kAdvancedLabel = "Advanced blend check";

// Hard light is also the fallback, so a mode added to kModes needs its own case here, or it would
// be drawn with the hard light equation without any error.
BlendMode advanced_equation_of(ComplexBlend mode) {
    switch (mode) {
        case ComplexBlend::Multiply: return BlendMode::AdvancedMultiply;
        case ComplexBlend::Lighten: return BlendMode::AdvancedLighten;
        case ComplexBlend::Darken: return BlendMode::AdvancedDarken;
        case ComplexBlend::Difference: return BlendMode::AdvancedDifference;
        case ComplexBlend::Overlay: return BlendMode::AdvancedOverlay;
        default: return BlendMode::AdvancedHardLight;
    }
}

}  // namespace

// The caller runs this under a call_once and keeps only a successful result, so an error returned
// here is final for that device set: later starts find no objects and answer with a failed
// readback.
std::expected<std::shared_ptr<CheckObjects>, GpuError> make_objects(const Device& device, const Queue& queue) {
    if (!(device.features() & FeatureAdvancedBlend))
        return std::unexpected(GpuError{ErrorKind::Validation, "the device has no advanced blend equations"});
    device.push_error_scope(ErrorFilter::OutOfMemory);
    device.push_error_scope(ErrorFilter::Validation);
    auto o = std::make_shared<CheckObjects>();
    const Extent3d size{kWidth, kHeight, 1};
    o->samples = device.create_texture(
        {"Advanced blend check (samples)", size, 1, 4, TextureFormat::Rgba8Unorm, TextureRenderAttachment});
    // The layer's stencil attachments come with depth.
    o->stencil = device.create_texture(
        {"Advanced blend check (stencil)", size, 1, 4, TextureFormat::Depth24PlusStencil8, TextureRenderAttachment});
    o->resolve = device.create_texture(
        {kAdvancedLabel, size, 1, 1, TextureFormat::Rgba8Unorm, TextureRenderAttachment | TextureCopySrc});
    // A row of 24 pixels fills only 96 bytes, but WebGPU wants rows in a texture-to-buffer copy to
    // be a multiple of 256 bytes apart, so the buffer takes 32 * 256 = 8192.
    o->readback.size = kReadbackBytes;
    o->readback.buffer =
        device.create_buffer({"Advanced blend check readback", kReadbackBytes, BufferMapRead | BufferCopyDst, false});
    const CheckVertices scene = vertices();
    o->vertices = device.create_buffer({"Advanced blend check vertices", scene.bytes().size(), BufferVertex, true});
    auto mapped = buffer_mapped_range(o->vertices, 0, scene.bytes().size());
    // The copy happens only if the whole range was mapped, so a failed or short mapping is never
    // written past its end.
    if (mapped.size() == scene.bytes().size()) std::memcpy(mapped.data(), scene.bytes().data(), mapped.size());
    buffer_unmap(o->vertices);
    o->source = device.create_texture(
        {"Advanced blend check source", {2, 1, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureCopyDst | TextureBinding});
    queue.write_texture({o->source, 0, {}}, kSourceTexels, {0, 8, 1}, {2, 1, 1});
    SamplerDescriptor nearest;
    nearest.lod_max = 32;
    Sampler sampler = device.create_sampler(nearest);
    const BindGroupLayoutEntry entries[] = {{0, StageFragment, BindingType::SampledTexture},
                                            {1, StageFragment, BindingType::Sampler}};
    BindGroupLayout layout = device.create_bind_group_layout(entries);
    BindGroupEntry bound[2];
    bound[0].binding = 0;
    bound[0].texture = o->source;
    bound[1].binding = 1;
    bound[1].sampler = sampler;
    o->bind_group = device.create_bind_group(layout, bound);
    ShaderModule vs = device.create_shader_module(advanced_check_vert);
    ShaderModule colour_fs = device.create_shader_module(advanced_check_color_frag);
    ShaderModule texture_fs = device.create_shader_module(advanced_check_texture_frag);

    RenderPipelineDescriptor base;
    base.label = kAdvancedLabel;
    // The colour-only pipelines share this layout with the textured ones, so the bind group set
    // once at the start of a pass fits whichever pipeline follows.
    base.layout = device.create_pipeline_layout({&layout, 1});
    base.vertex = vs;
    base.fragment = colour_fs;
    base.buffers = {
        {kVertexStride,
         {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x4, 8, 1}, {VertexFormat::Float32x2, 24, 2}}}};
    base.color_format = TextureFormat::Rgba8Unorm;
    base.sample_count = 4;
    // A pipeline used in a pass with a stencil attachment must declare stencil state too, so even
    // the draws that ignore the mask need this one.
    StencilState always;  // every test passes, nothing written
    StencilState equal;
    equal.compare = CompareFunction::Equal;
    // Used with reference 0, this turns 0 into 1 under the mask quads. The stencil texture is
    // loaded, not cleared, on each start, so the values survive: on the next start those samples
    // hold 1, fail the test against 0 and stay at 1. Incrementing without the test would give 2,
    // and the masked draws, which compare with 1, would then miss.
    StencilState raise;
    raise.compare = CompareFunction::Equal;
    raise.pass = StencilOperation::IncrementClamp;

    auto made = [&](BlendMode blend, const ShaderModule& fs, std::optional<StencilState> stencil, bool write) {
        RenderPipelineDescriptor d = base;
        d.blend = blend;
        d.fragment = fs;
        d.stencil = stencil;
        d.write_color = write;
        return device.create_render_pipeline(d);
    };
    o->plain = made(BlendMode::PremultipliedAlpha, colour_fs, std::nullopt, true);
    o->plain_stencil = made(BlendMode::PremultipliedAlpha, colour_fs, always, true);
    // Colour writing is off because the mask quads carry the empty backdrop's colour, and
    // replacing with it would wipe the backdrop that the masked pairs blend over.
    o->mask = made(BlendMode::Replace, colour_fs, raise, false);
    for (std::size_t m = 0; m < kModes.size(); ++m) {
        const BlendMode equation = advanced_equation_of(kModes[m]);
        o->colour[m] = made(equation, colour_fs, std::nullopt, true);
        o->textured[m] = made(equation, texture_fs, std::nullopt, true);
        o->stencil_always[m] = made(equation, colour_fs, always, true);
        o->stencil_equal[m] = made(equation, colour_fs, equal, true);
    }

    // Scopes pop in the reverse of the order they were pushed, so validation comes first. Both are
    // popped before any return; otherwise an early error would leave a scope open on the device.
    auto validation = device.pop_error_scope();
    auto memory = device.pop_error_scope();
    PENNON_TRY_VOID(validation);
    if (*validation) return std::unexpected(**validation);
    PENNON_TRY_VOID(memory);
    if (*memory) return std::unexpected(**memory);
    return o;
}

}  // namespace pennon_render_gpu::advanced_check

/*
 * Sets up a device's filters and supplies the steps their passes share. filters_of builds the set
 * once per device through Filters::create, which settles how blurs are made, then creates the
 * layouts and a shared triangle, while pipelines wait in PipelineSlots until a sample count is
 * first asked for. A typical filter takes a pooled target from output_for, uploads its uniform and
 * vertices, binds them with source_bind_group and records one triangle with draw_pass. The
 * target's sample count follows the source texture, and the pipeline has to be asked for with that
 * same count.
 */
#include "render/gpu/filters/filters.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/switches.hpp"
#include "render/gpu/device/bitmap_samplers.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/blur.hpp"
#include "render/gpu/filters/blur_compute.hpp"
#include "render/gpu/frame_buffers.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/texture_pool.hpp"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {
constexpr const char* kFiltersLog = "pennon_render_gpu::filters";
constexpr std::uint32_t kQualcommVendor = 0x5143, kQualcommVendorToo = 1297040209;

// A drawn output keeps what is drawn over its pixels; the others start transparent.
TargetStart start_over(const pennon_webgpu::Texture& texture, bool drawn) {
    if (drawn) return {TargetStart::Existing{texture, false}};
    return {TargetStart::ExistingCleared{texture, Color{0, 0, 0, 0}}};
}
}  // namespace

// The sample count goes to the command target alone; the pooled texture is always asked for with
// the same fixed counts. A failed take panics before anything is built over the texture.
FilterTarget::FilterTarget(Descriptors& d, TexturePool& pool, std::uint32_t width, std::uint32_t height,
                           TextureFormat format, std::uint32_t sample_count, std::uint32_t usage, bool drawn)
    : pool_(pool), width_(width), height_(height) {
    texture_ = pool.take(d, {"filter", {width, height, 1}, 1, 1, format, usage});
    if (!texture_) pennon::panic("Item should exist until dropped");
    target_ = std::make_unique<CommandTarget>(
        CommandTarget::over_texture(d, pool, start_over(texture_, drawn), sample_count));
    target_->allocate_samples(false, false);
}

FilterTarget::FilterTarget(Descriptors& d, TexturePool& pool, pennon_webgpu::Texture taken, bool drawn)
    : pool_(pool), texture_(std::move(taken)) {
    if (!texture_) pennon::panic("Item should exist until dropped");
    // The size comes from the texture itself, so it can be read only after the null check.
    const auto& desc = texture_descriptor(texture_);
    width_ = desc.size.width;
    height_ = desc.size.height;
    target_ = std::make_unique<CommandTarget>(CommandTarget::over_texture(d, pool, start_over(texture_, drawn), 1));
    target_->allocate_samples(false, false);
}

FilterTarget::~FilterTarget() {
    // The command target was made over the texture, so it goes first; only then is the texture
    // handed back for reuse. The pool is held by reference and must outlive this object.
    target_.reset();
    pool_.give(std::move(texture_));
}

std::array<float, 12> FilterSource::vertices() const {
    const auto& desc = texture_descriptor(texture);
    const float tw = static_cast<float>(desc.size.width), th = static_cast<float>(desc.size.height);
    const float x = static_cast<float>(point[0]), y = static_cast<float>(point[1]);
    const float w = static_cast<float>(size[0]), h = static_cast<float>(size[1]);
    // Corners (0,0), (2,0) and (0,2) make a triangle whose long side passes through (1,1), so it
    // covers the unit square. The far coordinates are extended to match: with x = 10, w = 100 and
    // a texture 200 wide, u runs from 0.05 to 1.05 and is 0.55, pixel 110, at position 1.
    return {0, 0, x / tw, y / th, 2, 0, (2 * (x + w) - x) / tw, y / th, 0, 2, x / tw, (2 * (y + h) - y) / th};
}

std::array<float, 24> FilterSource::vertices_with_highlight_and_shadow(float dx, float dy) const {
    const auto base = vertices();
    const auto& desc = texture_descriptor(texture);
    // Texture coordinates are fractions, so pixel offsets are divided by the texture's size: 4
    // pixels on a width of 200 are 0.02.
    const float ox = dx / static_cast<float>(desc.size.width), oy = dy / static_cast<float>(desc.size.height);
    std::array<float, 24> out{};
    for (int v = 0; v < 3; ++v) {
        const float px = base[v * 4], py = base[v * 4 + 1], u = base[v * 4 + 2], t = base[v * 4 + 3];
        // Each vertex grows from four floats to eight, so a pipeline reading this needs a 32-byte
        // stride: position, source coordinates, then the pair moved by plus the offset and the
        // pair moved by minus it.
        float* o = &out[v * 8];
        o[0] = px, o[1] = py, o[2] = u, o[3] = t;
        o[4] = u + ox, o[5] = t + oy;
        o[6] = u - ox, o[7] = t - oy;
    }
    return out;
}

const RenderPipeline& PipelineSlots::get(std::uint32_t sample_count, const Make& make) {
    // Zero has no bit set and 3 has two, so both panic here, as does 32. What remains maps to
    // slots 0 to 4: 8 samples use slot 3.
    if (!std::has_single_bit(sample_count) || sample_count > 16)
        pennon::panic("Filters are drawn with 1, 2, 4, 8 or 16 samples");
    const auto slot = static_cast<std::size_t>(std::countr_zero(sample_count));
    // Threads asking for the same count wait for one build, and counts do not block each other.
    // Once a slot is filled, make is ignored. The returned reference stays valid as long as this
    // object does.
    std::call_once(once_[slot], [&] { pipelines_[slot] = make(sample_count); });
    return pipelines_[slot];
}

// Defined here and not in the header, which only declares ComputeBlur and Resample: destroying a
// unique_ptr needs the complete type.
BlurFilter::BlurFilter() = default;
BlurFilter::~BlurFilter() = default;

// Works from its arguments alone and returns its messages instead of logging them, so any device
// can be described to it. The switch has three states: "0" asks for computed blurs, any other
// value for drawn ones, and no value leaves the choice to the device.
BlurDecisions decide_blurs(const BlurDeviceFacts& facts, std::optional<std::string> env) {
    BlurDecisions out;
    const auto& info = facts.info;
    const bool xclipse = info.name.find("Xclipse") != std::string::npos;
    const bool qualcomm_vulkan =
        info.backend == Api::Vulkan && (info.vendor == kQualcommVendor || info.vendor == kQualcommVendorToo);
    if (xclipse)
        out.lines.push_back("Shaders compare unsigned values with zero as `< 1u` or `> 0u` on " + info.name +
                            ": Xclipse drivers before 25 get `== 0u` wrong (Samsung's advice, Dawn crbug 543420711)");
    const std::string metal_line =
        "Compute blurs add a runtime zero to their u32 divisions, for Apple Silicon before macOS 26.6.1 (Dawn); "
        "PENNON_DRAWN_BLURS=1 draws blurs instead";
    bool computed;
    // Tested first so that "0" overrides the driver exceptions below. It does not override the
    // capability check further down.
    if (env && *env == "0") {
        computed = true;
        if (info.backend == Api::Metal) out.lines.push_back(metal_line);
    } else if (qualcomm_vulkan) {
        computed = false;
        out.lines.push_back("Blurs are drawn, not computed, on " + info.name +
                            ": a compute pass after a render pass crashes there (Dawn); PENNON_DRAWN_BLURS=0 "
                            "computes them");
    } else if (info.backend == Api::Gl && xclipse) {
        computed = false;
        out.lines.push_back("Blurs are drawn, not computed, on " + info.name +
                            " (blind fix KX-134): Xclipse's GL (ANGLE) crashes in glDispatchCompute (4.6.0 "
                            "reports); PENNON_DRAWN_BLURS=0 computes them");
    } else if (info.backend == Api::Metal) {
        // Same choice as the last branch; Metal is apart only to report its line when blurs are
        // computed.
        computed = !env.has_value();
        if (computed) out.lines.push_back(metal_line);
    } else {
        computed = !env.has_value();
    }
    const auto& l = facts.limits;
    // The least a device must offer for computed blurs. One that allows 32 invocations per
    // workgroup draws its blurs even when the switch is "0".
    const bool can = facts.compute_shaders && facts.rgba8_storage && l.max_storage_textures_per_shader_stage >= 1 &&
                     l.max_storage_buffers_per_shader_stage >= 1 && l.max_compute_invocations_per_workgroup >= 64 &&
                     l.max_compute_workgroup_size_x >= 64 && l.max_compute_workgroups_per_dimension >= 1024;
    out.computed = computed && can;
    // Depends on the backend alone, whether blurs are computed or drawn.
    out.shrinks_big_blurs = info.backend != Api::Gl;
    if (!out.shrinks_big_blurs)
        out.lines.push_back(
            "Big blurs are made at full size: GL, whose passes cost the CPU more than the pixels they save (and "
            "Adreno 3xx/4xx's shader compiler crashes on their loops, Chromium GPU bug 246)");
    std::optional<std::string> zero_reason;
    // Qualcomm with Vulkan is tested before the computed flag, so its limit is 0 even when the
    // switch has made blurs computed there.
    if (qualcomm_vulkan) zero_reason = "Qualcomm with Vulkan draws its blurs (KX-8), unchecked at full size";
    else if (!out.computed) zero_reason = "blurs are drawn, not computed";
    // Having a reason is what turns the limit off; the text is used only in the message.
    out.full_size_blur_limit = zero_reason ? 0 : 512;
    if (zero_reason) out.lines.push_back("Small caches' blurs are made smaller, on their own: " + *zero_reason);
    if (!out.computed)
        out.lines.push_back(
            "Caches are copied out of atlas pages into their own textures (KX-125 off): blurs are drawn, not computed");
    return out;
}

namespace filters {

BindGroupLayoutEntry texture_entry(std::uint32_t binding, std::uint32_t visibility) {
    BindGroupLayoutEntry e;
    e.binding = binding;
    e.visibility = visibility;
    e.type = BindingType::SampledTexture;
    return e;
}
BindGroupLayoutEntry sampler_entry(std::uint32_t binding, std::uint32_t visibility) {
    BindGroupLayoutEntry e;
    e.binding = binding;
    e.visibility = visibility;
    e.type = BindingType::Sampler;
    return e;
}
BindGroupLayoutEntry uniform_entry(std::uint32_t binding, std::uint32_t visibility, std::uint64_t size) {
    BindGroupLayoutEntry e;
    e.binding = binding;
    e.visibility = visibility;
    e.type = BindingType::UniformBuffer;
    // WebGPU checks the bound range against this minimum, so it may not exceed the size given in
    // the bind group entry.
    e.min_binding_size = size;
    return e;
}

RenderPipeline make_filter_pipeline(Descriptors& d, const std::string& label, const PipelineLayout& layout,
                                    const ShaderModule& vertex, const ShaderModule& fragment,
                                    std::vector<VertexAttribute> attributes, std::uint32_t stride,
                                    std::uint32_t sample_count) {
    RenderPipelineDescriptor desc;
    desc.label = label;
    desc.layout = layout;
    desc.vertex = vertex;
    desc.fragment = fragment;
    // A stride of 0 means no vertex buffer, and the attributes are then ignored. draw_pass matches
    // this by skipping a null buffer.
    if (stride > 0) desc.buffers.push_back({stride, std::move(attributes)});
    // The format is fixed, and a WebGPU pass accepts only pipelines whose color format equals its
    // attachment's.
    desc.color_format = TextureFormat::Rgba8Unorm;
    desc.blend = BlendMode::Replace;
    desc.sample_count = sample_count;
    return d.device.create_render_pipeline(desc);
}

std::unique_ptr<FilterTarget> output_for(Descriptors& d, TexturePool& pool, const FilterSource& source) {
    const auto& desc = texture_descriptor(source.texture);
    // The output is as large as the region, not the texture. Passing false for drawn makes it
    // start transparent.
    return std::make_unique<FilterTarget>(d, pool, source.size[0], source.size[1], desc.format, desc.sample_count,
                                          FilterTarget::kUsage, false);
}

void draw_pass(Descriptors&, CommandEncoder& encoder, FilterTarget& target, const RenderPipeline& pipeline,
               const BindGroup& group, const Buffer& vertices, const char* label) {
    ColorAttachment color = target.target().attachments();
    // Only a running count, which orders nothing between threads, so relaxed is enough.
    perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
    RenderPass pass = encoder.begin_render_pass({label, {color}, std::nullopt});
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    if (vertices) pass.set_vertex_buffer(0, vertices);
    pass.draw(3);
    // The encoder can record nothing else until the pass has ended.
    pass.end();
}

BindGroup source_bind_group(Descriptors& d, const BindGroupLayout& layout, const pennon_webgpu::Texture& source,
                            const Buffer& uniform, std::uint64_t uniform_size,
                            std::initializer_list<pennon_webgpu::Texture> more) {
    // Three fixed entries and up to three textures. Each array index is also its binding number,
    // so a glow's blurred texture lands at 3 and a gradient's ramp at 4.
    BindGroupEntry entries[6];
    entries[0].binding = 0;
    entries[0].texture = source;
    entries[1].binding = 1;
    entries[1].sampler = d.bitmap_samplers().clamped_nearest;
    entries[2].binding = 2;
    entries[2].buffer = uniform;
    entries[2].size = uniform_size;
    std::size_t n = 3;
    for (const auto& texture : more) {
        // Checked before the write, so a fourth extra texture panics instead of running past the
        // array.
        if (n == std::size(entries)) pennon::panic("a filter pass binds at most three more textures");
        entries[n].binding = static_cast<std::uint32_t>(n);
        entries[n].texture = texture;
        ++n;
    }
    // Only the filled entries are passed, since a bind group must have exactly the bindings of its
    // layout.
    return d.device.create_bind_group(layout, std::span<const BindGroupEntry>(entries, n));
}

void draw_over_blur(Descriptors& d, CommandEncoder& encoder, UploadBuffers& uploads, FilterTarget& out,
                    const RenderPipeline& pipeline, const BindGroupLayout& layout, const FilterSource& source,
                    const FilterSource& blurred, const Buffer& uniform, std::uint64_t uniform_size,
                    std::initializer_list<std::array<float, 2>> offsets, const pennon_webgpu::Texture* extra,
                    const char* label) {
    const auto vertices = blur_vertices(source, blurred, offsets);
    // The vertices are in a vector, so the byte count comes from its length; sizeof would measure
    // the vector object. One offset gives six floats per vertex, 72 bytes in all.
    Buffer vertex = upload_bytes(d, uploads, BufferVertex, vertices.data(), vertices.size() * sizeof(float));
    // A null extra leaves four bindings, as the glow and bevel layouts have; the ramp makes the
    // five of the gradient layout.
    BindGroup group =
        extra ? source_bind_group(d, layout, source.texture, uniform, uniform_size, {blurred.texture, *extra})
              : source_bind_group(d, layout, source.texture, uniform, uniform_size, {blurred.texture});
    draw_pass(d, encoder, out, pipeline, group, vertex, label);
}

Buffer upload_bytes(Descriptors& d, UploadBuffers& uploads, std::uint32_t usage, const void* data, std::size_t size) {
    return uploads.upload(d, usage, std::span(static_cast<const std::uint8_t*>(data), size));
}

}  // namespace filters

std::unique_ptr<Filters> Filters::create(Descriptors& d, std::optional<std::string> env, bool read_env) {
    // A switch that is set replaces the env argument; one that is not leaves it alone. With
    // read_env false the argument alone decides.
    if (read_env)
        if (const char* v = pennon::read_switch("PENNON_DRAWN_BLURS")) env = std::string(v);
    auto f = std::make_unique<Filters>();
    BlurDeviceFacts facts;
    facts.info = d.info;
    // The backend recorded on the descriptors replaces the one in the adapter info, and
    // decide_blurs branches on it.
    facts.info.backend = d.backend;
    facts.limits = d.limits;
    // Without an adapter both facts are false, so blurs end up drawn.
    facts.compute_shaders = d.adapter && d.adapter.downlevel().compute_shaders;
    facts.rgba8_storage = d.adapter && d.adapter.storage_texture_format(TextureFormat::Rgba8Unorm);
    f->decisions = decide_blurs(facts, std::move(env));
    for (const auto& line : f->decisions.lines) PENNON_INFO(kFiltersLog, "{}", line);
    f->blur.shrinks_big_blurs = f->decisions.shrinks_big_blurs;
    f->blur.full_size_blur_limit = f->decisions.full_size_blur_limit;
    // Made only after the decision, so a device that cannot compute is never asked for compute
    // objects.
    if (f->decisions.computed) f->blur.compute = ComputeBlur::make(d.device);

    using filters::sampler_entry;
    using filters::texture_entry;
    using filters::uniform_entry;
    const Device& device = d.device;
    auto member = [&](FilterMember& m, std::vector<BindGroupLayoutEntry> entries) {
        m.bind_group_layout = device.create_bind_group_layout(entries);
        // Each pipeline layout has this single group, which is why draw_pass binds at index 0.
        m.pipeline_layout = device.create_pipeline_layout(std::span(&m.bind_group_layout, 1));
    };
    member(f->blur, {texture_entry(0, StageFragment), sampler_entry(1, StageFragment),
                     uniform_entry(2, StageVertex | StageFragment, 48)});
    member(f->color_matrix,
           {texture_entry(0, StageFragment), sampler_entry(1, StageFragment), uniform_entry(2, StageFragment, 80)});
    // Glow and bevel have the same bindings: the usual three and the blurred picture at 3.
    for (FilterMember* m : {static_cast<FilterMember*>(&f->glow), static_cast<FilterMember*>(&f->bevel)})
        member(*m, {texture_entry(0, StageFragment), sampler_entry(1, StageFragment),
                    uniform_entry(2, StageFragment, 48), texture_entry(3, StageFragment)});
    member(f->gradient,
           {texture_entry(0, StageFragment), sampler_entry(1, StageFragment), uniform_entry(2, StageFragment, 16),
            texture_entry(3, StageFragment), texture_entry(4, StageFragment)});
    member(f->displacement_map,
           {texture_entry(0, StageFragment), texture_entry(1, StageFragment), sampler_entry(2, StageFragment),
            sampler_entry(3, StageFragment), uniform_entry(4, StageFragment, 64)});
    // Position and coordinates are equal at each corner, so the unit square shows the whole
    // texture. The layout is the same 16 bytes per vertex as in FilterSource::vertices().
    const float cover[12] = {0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 0, 2};
    // The copy destination usage is needed for the queue write that fills the buffer.
    f->cover_triangle = device.create_buffer({"filter triangle", sizeof(cover), BufferVertex | BufferCopyDst, false});
    d.queue.write_buffer(f->cover_triangle, 0, std::span(reinterpret_cast<const std::uint8_t*>(cover), sizeof(cover)));
    return f;
}

Filters& filters_of(Descriptors& d) {
    // Concurrent first callers wait for one set to be built. The environment is read only then, so
    // changing the switch later has no effect on this device.
    std::call_once(d.filters_once, [&] { d.filter_set = Filters::create(d); });
    return *d.filter_set;
}

}  // namespace pennon_render_gpu

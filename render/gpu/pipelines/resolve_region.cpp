#include "render/gpu/pipelines/resolve_region.hpp"

#include "base/panic.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/reports.hpp"

#include "resolve_region_frag.spv.h"
#include "resolve_region_vert.spv.h"

namespace pennon_render_gpu {

namespace wgpu = pennon_webgpu;

ResolveRegions& Descriptors::resolve_regions() {
    std::call_once(resolve_regions_->made, [&] {
        auto& r = *resolve_regions_;
        r.vertex = device.create_shader_module(resolve_region_vert);
        r.fragment = device.create_shader_module(resolve_region_frag);
        wgpu::BindGroupLayoutEntry entry{0, wgpu::StageFragment, wgpu::BindingType::SampledTexture, false, 0, true};
        r.layout = device.create_bind_group_layout(std::span(&entry, 1));
        r.pipeline_layout = device.create_pipeline_layout(std::span(&r.layout, 1));
    });
    return *resolve_regions_;
}

const wgpu::BindGroupLayout& Descriptors::spare_layout() { return resolve_regions().layout; }

wgpu::RenderPipeline Descriptors::resolve_region_pipeline(std::uint32_t samples, wgpu::TextureFormat format) {
    ResolveRegions& r = resolve_regions();
    std::lock_guard guard(r.lock);
    auto& made = r.pipelines[{samples, format}];
    if (!made) {
        wgpu::RenderPipelineDescriptor desc;
        desc.layout = r.pipeline_layout;
        desc.vertex = r.vertex;
        desc.fragment = r.fragment;
        desc.color_format = format;
        desc.sample_count = 1;
        desc.constants = {{0, samples}};
        made = device.create_render_pipeline(desc);
        perf::PIPELINES.fetch_add(1, std::memory_order_relaxed);
    }
    return made;
}

void resolve_region(Descriptors& d, wgpu::CommandEncoder& encoder, const wgpu::Texture& source, std::uint32_t x,
                    std::uint32_t y, const wgpu::Texture& target) {
    const auto& from = wgpu::texture_descriptor(source);
    const auto& to = wgpu::texture_descriptor(target);
    if (x > 0xFFFF || y > 0xFFFF) pennon::panic("A region to resolve starts past 65535");
    auto pipeline = d.resolve_region_pipeline(from.sample_count, to.format);
    wgpu::BindGroupEntry entry;
    entry.binding = 0;
    entry.texture = source;
    auto group = d.device.create_bind_group(d.spare_layout(), std::span(&entry, 1));
    wgpu::ColorAttachment color;
    color.view = target;
    color.load = wgpu::LoadOp::Clear;
    auto pass = encoder.begin_render_pass({"Resolve region", {color}});
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    pass.draw(3, 1, 0, x | (y << 16));
    pass.end();
}

}  // namespace pennon_render_gpu

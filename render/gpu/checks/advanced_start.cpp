// Recording and submitting the advanced-blend self-check: backdrops, the pairs
// of sources blended by each equation (empty and half-transparent backdrops,
// textured sources), a normal draw after them in the pass and in the next one,
// and the stencil cases, then the resolved image copied for reading.
#include "render/gpu/checks/advanced_objects.hpp"
#include "render/gpu/checks/advanced_scene.hpp"
#include "render/gpu/device/descriptors.hpp"

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {

// A pair's first quad, then its second.
void advanced_pair(RenderPass& pass, const RenderPipeline& pipeline, advanced_check::Range pair) {
    pass.set_pipeline(pipeline);
    pass.draw(6, 1, pair.start);
    pass.draw(6, 1, pair.start + 6);
}

void advanced_range(RenderPass& pass, const RenderPipeline& pipeline, advanced_check::Range range) {
    pass.set_pipeline(pipeline);
    pass.draw(range.count(), 1, range.start);
}

}  // namespace

PendingReadback Descriptors::start_advanced_check() {
    std::call_once(advanced_check_once, [&] {
        auto made = advanced_check::make_objects(device, queue);
        if (made) advanced_check_objects = std::move(*made);
    });
    const auto o = advanced_check_objects;
    if (!o) {
        // Nothing to draw with: the answer is a failed readback.
        return {std::make_shared<std::atomic<std::uint8_t>>(PendingReadback::kFailed), pennon_platform::now()};
    }
    const advanced_check::CheckVertices v = advanced_check::vertices();
    CommandEncoder encoder = device.create_command_encoder("Advanced blend check");
    ColorAttachment colour;
    colour.view = o->samples;
    colour.resolve_target = o->resolve;
    colour.clear = {0, 0, 0, 0};
    auto begin = [&](LoadOp load, bool stencil) {
        colour.load = load;
        RenderPassDescriptor desc{"Advanced blend check", {colour}};
        if (stencil) {
            DepthStencilAttachment s;
            s.view = o->stencil;
            s.stencil_load = LoadOp::Load;
            desc.depth_stencil = s;
        }
        RenderPass pass = encoder.begin_render_pass(desc);
        pass.set_vertex_buffer(0, o->vertices);
        pass.set_bind_group(0, o->bind_group);
        return pass;
    };
    {
        RenderPass pass = begin(LoadOp::Clear, false);
        advanced_range(pass, o->plain, v.backdrops);
        pass.end();
    }
    {
        RenderPass pass = begin(LoadOp::Load, false);
        for (std::size_t m = 0; m < 6; ++m) advanced_pair(pass, o->colour[m], v.pairs_top[m]);
        advanced_range(pass, o->plain, v.normal_after);
        for (std::size_t m = 0; m < 6; ++m) advanced_pair(pass, o->textured[m], v.pairs_textured[m]);
        pass.end();
    }
    {
        RenderPass pass = begin(LoadOp::Load, true);
        advanced_range(pass, o->plain_stencil, v.normal_next_pass);
        pass.set_stencil_reference(0);
        advanced_range(pass, o->mask, v.masks);
        pass.set_stencil_reference(1);
        for (std::size_t m = 0; m < 6; ++m) advanced_pair(pass, o->stencil_equal[m], v.pairs_masked[m]);
        for (std::size_t m = 0; m < 6; ++m) advanced_pair(pass, o->stencil_always[m], v.pairs_stencil[m]);
        pass.end();
    }
    encoder.copy_texture_to_buffer({o->resolve, 0, {}},
                                   {o->readback.buffer, {0, advanced_check::kRowBytes, advanced_check::kHeight}},
                                   {advanced_check::kWidth, advanced_check::kHeight, 1});
    queue.submit({encoder.finish()});
    return map_check_readback(o->readback, pennon_platform::now());
}

}  // namespace pennon_render_gpu

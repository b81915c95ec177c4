// One run of the framebuffer-fetch self-check: the test picture drawn into
// every target in three passes (the last under a scissor), each target copied
// into its readback block, and the mapping asked for.
#include "render/gpu/checks/fetch_objects.hpp"
#include "render/gpu/checks/fetch_scene.hpp"

namespace pennon_render_gpu::fetch_check {

using namespace pennon_webgpu;

namespace {

void fetch_check_draws(RenderPass& pass, const Target& t, std::span<const CheckDraw> draws) {
    for (const CheckDraw& draw : draws) {
        pass.set_pipeline(t.pipelines[draw.kind]);
        pass.draw(draw.end - draw.start, 1, draw.start);
    }
}

}  // namespace

PendingReadback CheckObjects::submit(const Device& device, const Queue& queue) const {
    for (const Target& t : targets)
        if (!t.under) {
            // Made where fetch is not usable: nothing can be drawn, so nothing comes back.
            PendingReadback failed{std::make_shared<std::atomic<std::uint8_t>>(PendingReadback::kFailed),
                                   pennon_platform::now()};
            return failed;
        }
    const Scene scene = fetch_check::vertices();
    CommandEncoder encoder = device.create_command_encoder("Fetch self-check");
    encoder.copy_buffer_to_texture({texel, {}}, {source, 0, {}}, {1, 1, 1});
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Target& t = targets[i];
        for (int step = 0; step < 3; ++step) {
            ColorAttachment color;
            color.view = t.render;
            color.resolve_target = t.resolve;
            color.load = step == 0 ? LoadOp::Clear : LoadOp::Load;
            color.clear = {0.4, 0, 0, 1};
            RenderPassDescriptor desc{"Fetch self-check", {color}};
            desc.fetch = true;
            RenderPass pass = encoder.begin_render_pass(desc);
            pass.set_vertex_buffer(0, vertices);
            pass.set_bind_group(0, bind_group);
            pass.set_bind_group(1, empty);
            pass.set_bind_group(2, empty);
            pass.set_bind_group(3, t.under);
            if (step == 0) {
                pass.set_pipeline(t.pipelines[kPlain]);
                pass.draw(scene.base_end - scene.base_start, 1, scene.base_start);
            }
            if (step == 2) pass.set_scissor_rect(22, 67, 207, 26);
            fetch_check_draws(pass, t, scene.bands[step]);
            pass.end();
        }
        encoder.copy_texture_to_buffer({t.resolve ? t.resolve : t.render, 0, {}},
                                       {readback.buffer, {i * kTargetBytes, kWidth * 4, kHeight}},
                                       {kWidth, kHeight, 1});
    }
    queue.submit({encoder.finish()});
    return map_check_readback(readback, pennon_platform::now());
}

}  // namespace pennon_render_gpu::fetch_check

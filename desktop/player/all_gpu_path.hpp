#pragma once
// The all-GPU path ("PENNON_RENDERER=gpu"): one GPU renderer drawing every
// frame straight into the window's view, with no CPU renderer, router or
// presenter.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "desktop/player/renderer.hpp"
#include "render/gpu/env.hpp"
#include "render/gpu/view_target.hpp"

namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_player {

// Built on the window's device set and view; a view past the device's
// largest texture, or a renderer that can't be made, is refused with the
// error's text. `env` gives the renderer's switches.
std::expected<MadeRenderer, pennon::Error> make_all_gpu_renderer(
    const RendererSetup& setup, std::shared_ptr<pennon_render_gpu::Descriptors> device,
    pennon_render_gpu::ViewTarget target, const pennon_render_gpu::EnvLookup& env = pennon_render_gpu::process_env());

// The RAM figures: the renderer's texture budget and GPU memory follow the
// system's own, the raster scratch limits the one the test override caps.
void tell_gpu_renderer_memory(pennon_render::RenderBackend& backend, std::optional<std::uint64_t> system);

}  // namespace pennon_player

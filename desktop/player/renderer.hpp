#pragma once
// The renderer step of a player's construction: which backend draws the
// player, built with its settings. Frames are drawn on the CPU; the maker is
// a seam, so that a backend that routes frames elsewhere can take its place.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pennon_render {
class RenderBackend;
}
namespace pennon_render_software {
class SoftwareRenderBackend;
}

namespace pennon_player {

struct RendererSetup {
    std::uint32_t width = 0, height = 0;  // the view the player draws into
    bool partial_redraw = true;           // the launch option
};

struct MadeRenderer {
    std::unique_ptr<pennon_render::RenderBackend> backend;
    // The CPU renderer whose pictures the window shows.
    pennon_render_software::SoftwareRenderBackend* cpu = nullptr;
    std::string debug_info;
};

using RendererMaker = std::function<MadeRenderer(const RendererSetup&)>;

// Tells the CPU renderer's scratch pools the machine's memory (the platform's
// figure, 0 when unknown), which their limits follow. Once a process; every
// maker below calls it after building its backend.
void tell_machine_memory();

// The CPU renderer: on its raster thread unless "PENNON_RASTER_THREAD" is
// exactly "0"; a 0 x 0 view gets a 1 x 1 frame buffer.
MadeRenderer make_cpu_renderer(const RendererSetup& setup);

// The default: the hybrid renderer, which draws every frame on its CPU side
// while this build has no GPU renderer. "PENNON_RENDERER=gpu" asks for the
// all-GPU path, which is not here either, so that player gets the plain CPU
// renderer.
MadeRenderer make_renderer(const RendererSetup& setup);

}  // namespace pennon_player

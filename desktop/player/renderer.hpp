#pragma once
// The renderer step of a player's construction: which backend draws the
// player, built with its settings. The maker is a seam: a window gives the
// one that builds the renderer on its device set and views.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/cli.hpp"
#include "desktop/player/window_renderer.hpp"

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
    // The launch options' cache folder: its "graphics" folder holds the
    // per-device notes (empty: no notes). Text, so that a setup stays a
    // literal type.
    std::string cache_folder{};
    pennon_desktop::GameModePreference gamemode = pennon_desktop::GameModePreference::Default;
};

struct MadeRenderer {
    std::unique_ptr<pennon_render::RenderBackend> backend;
    // The CPU renderer whose pictures the window shows.
    pennon_render_software::SoftwareRenderBackend* cpu = nullptr;
    // What the window asks of the renderer (it outlives none of the
    // renderer's users); none for a renderer the window only draws (the
    // plain CPU renderer, the all-GPU renderer).
    std::unique_ptr<WindowRenderer> window;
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

// Without a window's device set: the hybrid renderer, which draws every frame
// on its CPU side. "PENNON_RENDERER=gpu" asks for the all-GPU path, which
// needs the window's view, so that player gets the plain CPU renderer. The
// window's maker builds both on its device set (window_hybrid, all_gpu_path).
MadeRenderer make_renderer(const RendererSetup& setup);

}  // namespace pennon_player

#pragma once
// The stand-in for the GPU device set and the GUI. Two routes: an SDL renderer
// with one streaming texture per player, updated from the CPU renderer's
// framebuffer and copied into its pane; or the window's own surface, into
// which the changed rows of each framebuffer are converted and only those
// rows sent to the window system (no GPU or GL step at all).
#include <cstdint>
#include <vector>

#include "desktop/window/fitting.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
namespace pennon_render_software {
class SoftwareRenderBackend;
}

namespace pennon_window {

enum class PresentRoute : std::uint8_t { Surface, Renderer };

class SdlPresenter {
public:
    // The surface route falls back to the renderer when the window has no surface.
    explicit SdlPresenter(SDL_Window* window, PresentRoute route = PresentRoute::Renderer);
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool ok() const { return renderer_ != nullptr || surface_route_; }
    PresentRoute route() const { return surface_route_ ? PresentRoute::Surface : PresentRoute::Renderer; }
    // One picture: every player's last frame in its pane, then shown.
    bool present(const std::vector<pennon_render_software::SoftwareRenderBackend*>& players, const Panes& panes,
                 std::uint32_t window_width);

private:
    struct Slot {
        SDL_Texture* texture = nullptr;
        std::uint32_t width = 0, height = 0;
        // Surface route: the pixels last sent, to find the rows that changed.
        std::vector<std::uint32_t> shown;
        int x = -1;
    };
    bool present_surface(const std::vector<pennon_render_software::SoftwareRenderBackend*>& players, const Panes& panes,
                         std::uint32_t window_width);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool surface_route_ = false;
    // The surface's size when last cleared; a new surface is cleared whole once.
    int surface_w_ = -1, surface_h_ = -1;
    std::vector<Slot> slots_;
};

}  // namespace pennon_window

#pragma once
// The stand-in for the GPU device set and the GUI. Two routes: an SDL renderer
// with one streaming texture per player, updated from the CPU renderer's
// framebuffer and copied into its pane; or the window's own surface (MIT-SHM
// under X), which each CPU renderer writes into as it draws, in the surface's
// pixel format (a frame target), so that a present only sends the rectangles
// drawn since the last one (no GPU or GL step, no copy here). The route is
// chosen once (present_choice) and logged in one line.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "desktop/window/fitting.hpp"
#include "desktop/window/present_choice.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
namespace pennon_render_software {
class SoftwareRenderBackend;
namespace engine {
struct Framebuffer;
using SharedFramebuffer = std::shared_ptr<Framebuffer>;
}  // namespace engine
}  // namespace pennon_render_software

namespace pennon_window {

class SdlPresenter {
public:
    // The surface route falls back to the renderer when the window has no surface.
    explicit SdlPresenter(SDL_Window* window, PresentRoute route = PresentRoute::Auto);
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool ok() const { return renderer_ != nullptr || surface_route_; }
    PresentRoute route() const { return surface_route_ ? PresentRoute::Surface : PresentRoute::Renderer; }
    // One picture: every player's last frame in its pane, then shown.
    bool present(std::span<pennon_render_software::SoftwareRenderBackend* const> players, const Panes& panes,
                 std::uint32_t window_width);
    bool present(pennon_render_software::SoftwareRenderBackend& main, const Panes& panes, std::uint32_t window_width) {
        pennon_render_software::SoftwareRenderBackend* const one[] = {&main};
        return present(one, panes, window_width);
    }
    // The window system lost what the window showed (an expose): the next
    // present sends everything again.
    void resend_all() { surface_w_ = -1; }

private:
    struct Slot {
        SDL_Texture* texture = nullptr;
        std::uint32_t width = 0, height = 0;
        int x = -1;
    };
    bool use_surface();
    void release_targets(std::span<pennon_render_software::SoftwareRenderBackend* const> keep);
    bool present_surface(std::span<pennon_render_software::SoftwareRenderBackend* const> players, const Panes& panes,
                         std::uint32_t window_width);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool surface_route_ = false;
    // The surface as last written: its rows hold what the window shows, so a
    // row is sent only when its new pixels differ from them. A new surface is
    // cleared and sent whole once.
    const SDL_Surface* surface_ = nullptr;
    int surface_w_ = -1, surface_h_ = -1;
    std::vector<Slot> slots_;
    std::vector<SDL_Rect> sent_;
    // Framebuffers that write into the surface as they are drawn; released
    // when no longer shown and before the surface goes.
    std::vector<pennon_render_software::engine::SharedFramebuffer> targeted_;
    std::vector<std::unique_lock<std::mutex>> locks_;
};

}  // namespace pennon_window

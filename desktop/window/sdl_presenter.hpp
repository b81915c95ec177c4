#pragma once
// The stand-in for the GPU device set and the GUI: an SDL renderer with one
// streaming texture per player, updated from the CPU renderer's framebuffer
// and copied into its pane.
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

class SdlPresenter {
public:
    explicit SdlPresenter(SDL_Window* window);
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // One picture: every player's last frame in its pane, then shown.
    bool present(const std::vector<pennon_render_software::SoftwareRenderBackend*>& players, const Panes& panes,
                 std::uint32_t window_width);

private:
    struct Slot {
        SDL_Texture* texture = nullptr;
        std::uint32_t width = 0, height = 0;
    };
    SDL_Renderer* renderer_ = nullptr;
    std::vector<Slot> slots_;
};

}  // namespace pennon_window

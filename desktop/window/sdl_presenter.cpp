#include "desktop/window/sdl_presenter.hpp"

#include <SDL.h>

#include <mutex>

#include "base/log.hpp"
#include "render/software/backend/software_backend.hpp"

namespace pennon_window {

SdlPresenter::SdlPresenter(SDL_Window* window) {
    // No vsync: presents are paced by the schedule, not by blocking here.
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) PENNON_ERROR("pennon_desktop::gui::controller", "No renderer for the window: {}", SDL_GetError());
}

SdlPresenter::~SdlPresenter() {
    for (Slot& s : slots_)
        if (s.texture) SDL_DestroyTexture(s.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool SdlPresenter::present(const std::vector<pennon_render_software::SoftwareRenderBackend*>& players,
                           const Panes& panes, std::uint32_t window_width) {
    if (!renderer_) return false;
    if (slots_.size() < players.size()) slots_.resize(players.size());
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (std::size_t i = 0; i < players.size(); ++i) {
        const std::optional<Pane>& pane = i == 1 && panes.side ? panes.side : panes.main;
        if (!pane) continue;
        Slot& slot = slots_[i];
        const auto& frame = players[i]->framebuffer();
        std::lock_guard lock(frame->lock);
        if (!slot.texture || slot.width != frame->width || slot.height != frame->height) {
            if (slot.texture) SDL_DestroyTexture(slot.texture);
            // Premultiplied RGBA words, red in the low byte.
            slot.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                             static_cast<int>(frame->width), static_cast<int>(frame->height));
            slot.width = frame->width;
            slot.height = frame->height;
            if (!slot.texture) continue;
        }
        SDL_UpdateTexture(slot.texture, nullptr, frame->pixels.data(), static_cast<int>(frame->width * 4));
        const SDL_Rect dst{static_cast<int>(pane->start * window_width), 0, static_cast<int>(pane->width),
                           static_cast<int>(pane->height)};
        SDL_RenderCopy(renderer_, slot.texture, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
    return true;
}

}  // namespace pennon_window

#include "desktop/window/sdl_presenter.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/log.hpp"
#include "render/software/backend/software_backend.hpp"

namespace pennon_window {

namespace {

// Premultiplied RGBA words (red in the low byte) to the surface's 32-bit words;
// what is left of the alpha is over black, as the window shows it.
void convert_row(const std::uint32_t* src, std::uint32_t* dst, std::size_t n, bool swap_red_blue) {
    if (!swap_red_blue) {
        std::memcpy(dst, src, n * 4);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t v = src[i];
        dst[i] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
    }
}

}  // namespace

SdlPresenter::SdlPresenter(SDL_Window* window, PresentRoute route) : window_(window) {
    if (route == PresentRoute::Surface) {
        const SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface && surface->format->BytesPerPixel == 4 &&
            ((surface->format->Rshift == 16 && surface->format->Bshift == 0) ||
             (surface->format->Rshift == 0 && surface->format->Bshift == 16))) {
            surface_route_ = true;
            return;
        }
        PENNON_INFO("pennon_desktop::gui::controller", "The window's surface can't be written directly{}{}",
                    surface ? "" : ": ", surface ? "" : SDL_GetError());
    }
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

bool SdlPresenter::present_surface(const std::vector<pennon_render_software::SoftwareRenderBackend*>& players,
                                   const Panes& panes, std::uint32_t window_width) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    if (slots_.size() < players.size()) slots_.resize(players.size());
    auto pane_of = [&](std::size_t i) -> const std::optional<Pane>& {
        return i == 1 && panes.side ? panes.side : panes.main;
    };
    // A new surface or a pane that moved or changed size: black outside the
    // panes, everything sent again.
    bool whole = surface->w != surface_w_ || surface->h != surface_h_;
    for (std::size_t i = 0; i < players.size() && !whole; ++i) {
        const auto& frame = players[i]->framebuffer();
        std::lock_guard lock(frame->lock);
        const int x0 = pane_of(i) ? static_cast<int>(pane_of(i)->start * window_width) : -1;
        const Slot& slot = slots_[i];
        whole = slot.width != frame->width || slot.height != frame->height || slot.x != x0;
    }
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        surface_w_ = surface->w;
        surface_h_ = surface->h;
    }
    const bool swap = surface->format->Rshift == 16;
    std::vector<SDL_Rect> sent;
    for (std::size_t i = 0; i < players.size(); ++i) {
        const std::optional<Pane>& pane = pane_of(i);
        Slot& slot = slots_[i];
        if (!pane) {
            slot.x = -1;
            continue;
        }
        const int x0 = static_cast<int>(pane->start * window_width);
        const auto& frame = players[i]->framebuffer();
        std::lock_guard lock(frame->lock);
        const int w = std::min(static_cast<int>(frame->width), surface->w - x0);
        const int h = std::min(static_cast<int>(frame->height), surface->h);
        if (w <= 0 || h <= 0) continue;
        const std::size_t row_words = frame->width;
        if (whole) {
            slot.width = frame->width;
            slot.height = frame->height;
            slot.x = x0;
            slot.shown.assign(frame->pixels.size(), 0);
        }
        // Only rows that differ from what was last sent are converted and sent.
        int first = -1, last = -1;
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* src = frame->pixels.data() + y * row_words;
            std::uint32_t* shown = slot.shown.data() + y * row_words;
            if (!whole && std::memcmp(src, shown, static_cast<std::size_t>(w) * 4) == 0) continue;
            std::memcpy(shown, src, static_cast<std::size_t>(w) * 4);
            auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * surface->pitch) +
                        x0;
            convert_row(src, dst, static_cast<std::size_t>(w), swap);
            if (first < 0) first = y;
            last = y;
        }
        if (first >= 0) sent.push_back(SDL_Rect{x0, first, w, last - first + 1});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) return SDL_UpdateWindowSurface(window_) == 0;
    // Nothing changed: the window already shows this picture.
    if (sent.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size())) == 0;
}

bool SdlPresenter::present(const std::vector<pennon_render_software::SoftwareRenderBackend*>& players,
                           const Panes& panes, std::uint32_t window_width) {
    if (surface_route_) return present_surface(players, panes, window_width);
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

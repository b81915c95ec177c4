#include "desktop/window/sdl_presenter.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/log.hpp"
#include "desktop/window/x_display.hpp"
#include "render/software/backend/software_backend.hpp"

namespace pennon_window {

namespace {

constexpr const char* kTarget = "pennon_desktop::gui::controller";

DisplayFacts facts_of(SDL_Window* window) {
    DisplayFacts facts;
    const char* driver = SDL_GetCurrentVideoDriver();
    facts.video_driver = driver ? driver : "";
    if (facts.video_driver == "x11") facts.x_direct_rendering = x_direct_rendering(window);
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    facts.gl_forced_software = soft && *soft && std::strcmp(soft, "0") != 0 && SDL_strcasecmp(soft, "false") != 0;
    if (const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER); asked && *asked) facts.render_driver = asked;
    return facts;
}

// The OpenGL renderer's name, asked of the context the SDL renderer made current.
std::string gl_renderer_name(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

std::string renderer_line(SDL_Renderer* renderer, const std::string& gl) {
    SDL_RendererInfo info;
    const char* name = SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "?";
    return gl.empty() ? fmt::format("SDL's {} renderer", name) : fmt::format("SDL's {} renderer ({})", name, gl);
}

}  // namespace

bool convert_row_if_changed(const std::uint32_t* src, std::uint32_t* dst, std::size_t n, bool swap_red_blue) {
    // One pass that always writes: simple enough for the compiler to vectorise.
    std::uint32_t diff = 0;
    if (swap_red_blue) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t v = src[i];
            const std::uint32_t w = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
            diff |= w ^ dst[i];
            dst[i] = w;
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            diff |= src[i] ^ dst[i];
            dst[i] = src[i];
        }
    }
    return diff != 0;
}

SdlPresenter::SdlPresenter(SDL_Window* window, PresentRoute asked) : window_(window) {
    const RouteChoice choice = choose_route(asked, facts_of(window));
    if (choice.route == PresentRoute::Surface) {
        if (use_surface()) {
            PENNON_INFO(kTarget, "Presenting through the window's surface: {}", choice.why);
            return;
        }
        PENNON_INFO(kTarget, "The window's surface can't be written directly: {}", SDL_GetError());
    }
    // No vsync: presents are paced by the schedule, not by blocking here.
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (renderer_ && choice.check_gl) {
        const std::string gl = gl_renderer_name(renderer_);
        if (software_gl(gl)) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            if (use_surface()) {
                PENNON_INFO(kTarget, "Presenting through the window's surface: OpenGL draws on the CPU ({})", gl);
                return;
            }
            renderer_ = SDL_CreateRenderer(window, -1, 0);
        }
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        PENNON_ERROR(kTarget, "No renderer for the window: {}", SDL_GetError());
        return;
    }
    PENNON_INFO(kTarget, "Presenting through {}: {}", renderer_line(renderer_, gl_renderer_name(renderer_)),
                choice.why);
}

SdlPresenter::~SdlPresenter() {
    for (Slot& s : slots_)
        if (s.texture) SDL_DestroyTexture(s.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool SdlPresenter::use_surface() {
    // The window's own framebuffer (MIT-SHM under X), not SDL's copy of it
    // into an OpenGL texture, unless the user asked otherwise.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    surface_route_ = surface && surface->format->BytesPerPixel == 4 &&
                     ((surface->format->Rshift == 16 && surface->format->Bshift == 0) ||
                      (surface->format->Rshift == 0 && surface->format->Bshift == 16));
    if (surface && !surface_route_) SDL_SetError("its format is %s", SDL_GetPixelFormatName(surface->format->format));
    return surface_route_;
}

bool SdlPresenter::present_surface(std::span<pennon_render_software::SoftwareRenderBackend* const> players,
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
    bool whole = surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_;
    for (std::size_t i = 0; i < players.size() && !whole; ++i) {
        const auto& frame = players[i]->framebuffer();
        std::lock_guard lock(frame->lock);
        const int x0 = pane_of(i) ? static_cast<int>(pane_of(i)->start * window_width) : -1;
        const Slot& slot = slots_[i];
        whole = slot.width != frame->width || slot.height != frame->height || slot.x != x0;
    }
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        surface_ = surface;
        surface_w_ = surface->w;
        surface_h_ = surface->h;
    }
    const bool swap = surface->format->Rshift == 16;
    sent_.clear();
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
        if (whole) {
            slot.width = frame->width;
            slot.height = frame->height;
            slot.x = x0;
        }
        const int w = std::min(static_cast<int>(frame->width), surface->w - x0);
        const int h = std::min(static_cast<int>(frame->height), surface->h);
        if (w <= 0 || h <= 0) continue;
        const std::size_t row_words = frame->width;
        // Only rows that differ from what the surface holds are sent.
        int first = -1, last = -1;
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* src = frame->pixels.data() + y * row_words;
            auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * surface->pitch) +
                        x0;
            if (!convert_row_if_changed(src, dst, static_cast<std::size_t>(w), swap)) continue;
            if (first < 0) first = y;
            last = y;
        }
        if (first >= 0) sent_.push_back(SDL_Rect{x0, first, w, last - first + 1});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) return SDL_UpdateWindowSurface(window_) == 0;
    // Nothing changed: the window already shows this picture.
    if (sent_.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size())) == 0;
}

bool SdlPresenter::present(std::span<pennon_render_software::SoftwareRenderBackend* const> players, const Panes& panes,
                           std::uint32_t window_width) {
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

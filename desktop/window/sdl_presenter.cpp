/*
 * Shows the CPU-drawn frames of one or more players in an SDL window, over a route the constructor
 * settles for the presenter's lifetime. On the surface route a present hands each visible
 * framebuffer a target inside the window's surface, and later presents collect the rectangles that
 * were written there. On the renderer route a present uploads each whole framebuffer to a texture
 * and copies that into its pane. Both routes read frames under the framebuffer's own lock and
 * remember sizes per player index in slots_, so players should keep their order between calls.
 */
#include "desktop/window/sdl_presenter.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/log.hpp"
#include "desktop/window/x_display.hpp"
#include "render/software/backend/frame_target.hpp"
#include "render/software/backend/software_backend.hpp"

namespace pennon_window {

namespace engine = pennon_render_software::engine;

namespace {

constexpr const char* kTarget = "pennon_desktop::gui::controller";

DisplayFacts facts_of(SDL_Window* window) {
    DisplayFacts facts;
    const char* driver = SDL_GetCurrentVideoDriver();
    facts.video_driver = driver ? driver : "";
    if (facts.video_driver == "x11") facts.x_direct_rendering = x_direct_rendering(window);
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // Unset, empty, "0" and "false" in any letter case all mean not forced; any other text, such
    // as "1" or "yes", counts as forced.
    facts.gl_forced_software = soft && *soft && std::strcmp(soft, "0") != 0 && SDL_strcasecmp(soft, "false") != 0;
    if (const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER); asked && *asked) facts.render_driver = asked;
    return facts;
}

// The OpenGL renderer's name, asked of the context the SDL renderer made current.
std::string gl_renderer_name(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Comparing six characters also accepts "opengles2". Other renderers give an empty name, since
    // there may be no current GL context to ask.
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

// The surface is tried first if chosen, then SDL's default renderer, then its software renderer.
// When all fail, renderer_ stays null and surface_route_ false, which is what ok() reports.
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
            // The renderer goes before the surface is asked for, because SDL does not allow a
            // window to use both at once.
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
    // An empty keep list detaches every frame, so no raster thread goes on writing into the
    // surface once this presenter is gone.
    release_targets({});
    // Textures go before their renderer: destroying the renderer frees them too, and these
    // pointers would then dangle.
    for (Slot& s : slots_)
        if (s.texture) SDL_DestroyTexture(s.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool SdlPresenter::use_surface() {
    // The window's own framebuffer (MIT-SHM under X), not SDL's copy of it
    // into an OpenGL texture, unless the user asked otherwise.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // Only 32-bit pixels with red and blue in bytes 0 and 2, either way round, are accepted,
    // because a frame target can only copy words as they are or swap those two channels.
    surface_route_ = surface && surface->format->BytesPerPixel == 4 &&
                     ((surface->format->Rshift == 16 && surface->format->Bshift == 0) ||
                      (surface->format->Rshift == 0 && surface->format->Bshift == 16));
    // Gives the constructor's log line a reason; when there is no surface at all, SDL has already
    // set its own error.
    if (surface && !surface_route_) SDL_SetError("its format is %s", SDL_GetPixelFormatName(surface->format->format));
    return surface_route_;
}

// Detaches each targeted frame that no player in keep owns. The last entry fills the gap, so i
// stays put after a removal and the moved entry is checked next.
void SdlPresenter::release_targets(std::span<pennon_render_software::SoftwareRenderBackend* const> keep) {
    auto kept = [&](const engine::SharedFramebuffer& frame) {
        return std::any_of(keep.begin(), keep.end(), [&](auto* p) { return p->framebuffer() == frame; });
    };
    for (std::size_t i = 0; i < targeted_.size();) {
        if (kept(targeted_[i])) {
            ++i;
            continue;
        }
        {
            // The guard ends before the entry is overwritten below: that may drop the last
            // reference to the framebuffer, and its mutex must not be destroyed while held.
            std::lock_guard lock(targeted_[i]->lock);
            engine::set_frame_target_locked(*targeted_[i], nullptr);
        }
        targeted_[i] = std::move(targeted_.back());
        targeted_.pop_back();
    }
}

bool SdlPresenter::present_surface(std::span<pennon_render_software::SoftwareRenderBackend* const> players,
                                   const Panes& panes, std::uint32_t window_width) {
    // Frames no longer shown here stop writing into the surface.
    release_targets(players);
    // Each shown frame stays locked through the present: its raster thread
    // writes the surface only under that lock, and SDL may replace the surface.
    locks_.clear();
    // Players must have distinct framebuffers, since locking one std::mutex twice on the same
    // thread is undefined.
    for (auto* p : players) locks_.emplace_back(p->framebuffer()->lock);
    // Releases the frames on every return path, while the vector keeps its capacity for the next
    // present.
    struct Unlock {
        std::vector<std::unique_lock<std::mutex>>& locks;
        ~Unlock() { locks.clear(); }
    } unlock{locks_};

    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    if (slots_.size() < players.size()) slots_.resize(players.size());
    auto pane_of = [&](std::size_t i) -> const std::optional<Pane>& {
        return i == 1 && panes.side ? panes.side : panes.main;
    };
    // A new surface or a pane that moved or changed size: black outside the
    // panes, everything written and sent again.
    bool whole = surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_;
    for (std::size_t i = 0; i < players.size() && !whole; ++i) {
        const engine::Framebuffer& frame = *players[i]->framebuffer();
        // -1 stands for "no pane", the same value the loop below stores in slot.x for a hidden
        // player.
        const int x0 = pane_of(i) ? static_cast<int>(pane_of(i)->start * window_width) : -1;
        const Slot& slot = slots_[i];
        whole = slot.width != frame.width || slot.height != frame.height || slot.x != x0;
    }
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        surface_ = surface;
        surface_w_ = surface->w;
        surface_h_ = surface->h;
    }
    // Frames keep red in the low byte, so a surface with red at bit 16 needs the swap: 0xFF0000C8
    // is written as 0xFFC80000.
    const bool swap = surface->format->Rshift == 16;
    sent_.clear();
    for (std::size_t i = 0; i < players.size(); ++i) {
        const std::optional<Pane>& pane = pane_of(i);
        Slot& slot = slots_[i];
        engine::Framebuffer& frame = *players[i]->framebuffer();
        const int x0 = pane ? static_cast<int>(pane->start * window_width) : 0;
        // Frames are clipped here, not scaled. With an 800 px surface, a pane starting at 0.75 of
        // an 800 px window and a 400 px frame, x0 is 600 and w is min(400, 200) = 200.
        const int w = std::min(static_cast<int>(frame.width), surface->w - x0);
        const int h = std::min(static_cast<int>(frame.height), surface->h);
        if (!pane || w <= 0 || h <= 0) {
            slot.x = pane ? x0 : -1;
            // The frame's lock is already held through locks_, which the _locked call relies on.
            if (frame.target) engine::set_frame_target_locked(frame, nullptr);
            continue;
        }
        if (whole) {
            slot.width = frame.width;
            slot.height = frame.height;
            slot.x = x0;
        }
        engine::FrameTarget place;
        place.pixels = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(x0) * 4;
        place.stride = static_cast<std::size_t>(surface->pitch);
        place.width = static_cast<std::uint32_t>(w);
        place.height = static_cast<std::uint32_t>(h);
        place.swap_red_blue = swap;
        if (whole || !frame.target || !frame.target->same_place(place)) {
            // The whole frame once; from then on the raster thread writes what it draws.
            auto target = frame.target ? frame.target : std::make_shared<engine::FrameTarget>();
            place.written = std::move(target->written);
            *target = std::move(place);
            engine::set_frame_target_locked(frame, std::move(target));
            // Listed once per framebuffer, so that release_targets can find it when its player is
            // no longer shown.
            if (std::find(targeted_.begin(), targeted_.end(), players[i]->framebuffer()) == targeted_.end())
                targeted_.push_back(players[i]->framebuffer());
            sent_.push_back(SDL_Rect{x0, 0, w, h});
            continue;
        }
        // Only what was drawn since the last present is sent.
        for (const engine::PixelRect& r : frame.target->written)
            sent_.push_back(SDL_Rect{x0 + static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                                     static_cast<int>(r.height)});
        // Cleared while the frame is still locked, so a rectangle the raster thread adds later is
        // kept for the next present. Rectangles are in frame coordinates: x = 10 in a pane at x0 =
        // 600 is sent as 610.
        frame.target->written.clear();
    }
    // SDL needs the surface unlocked before it is sent; the frames themselves stay locked until
    // the return.
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) return SDL_UpdateWindowSurface(window_) == 0;
    // Nothing drawn: the window already shows this picture.
    if (sent_.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size())) == 0;
}

bool SdlPresenter::present(std::span<pennon_render_software::SoftwareRenderBackend* const> players, const Panes& panes,
                           std::uint32_t window_width) {
    if (surface_route_) return present_surface(players, panes, window_width);
    if (!renderer_) return false;
    if (slots_.size() < players.size()) slots_.resize(players.size());
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The back buffer's content is undefined after a present, so this route redraws the whole
    // window each time.
    SDL_RenderClear(renderer_);
    for (std::size_t i = 0; i < players.size(); ++i) {
        const std::optional<Pane>& pane = i == 1 && panes.side ? panes.side : panes.main;
        if (!pane) continue;
        Slot& slot = slots_[i];
        const auto& frame = players[i]->framebuffer();
        // SDL_UpdateTexture copies the pixels before it returns, so the lock is needed only for
        // this player's turn.
        std::lock_guard lock(frame->lock);
        if (!slot.texture || slot.width != frame->width || slot.height != frame->height) {
            if (slot.texture) SDL_DestroyTexture(slot.texture);
            // Premultiplied RGBA words, red in the low byte.
            slot.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                             static_cast<int>(frame->width), static_cast<int>(frame->height));
            slot.width = frame->width;
            slot.height = frame->height;
            // The null texture makes the next present try again, even though the size is already
            // recorded; the other players are still drawn.
            if (!slot.texture) continue;
        }
        SDL_UpdateTexture(slot.texture, nullptr, frame->pixels.data(), static_cast<int>(frame->width * 4));
        // Unlike the surface route, the copy stretches the frame to the pane's size if the two
        // differ.
        const SDL_Rect dst{static_cast<int>(pane->start * window_width), 0, static_cast<int>(pane->width),
                           static_cast<int>(pane->height)};
        SDL_RenderCopy(renderer_, slot.texture, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
    return true;
}

}  // namespace pennon_window

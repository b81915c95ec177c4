/*
 * Sets the window's icon from a bitmap in a resource folder, finds the folder of the running
 * executable, and hands two drawing settings to the renderer of each given player, one player lock
 * at a time.
 */
#include "desktop/window/window_ops.hpp"

#include <SDL.h>

#include <mutex>
#include <system_error>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/player/player.hpp"
#include "render/backend.hpp"

namespace pennon_window {
namespace {

constexpr const char* kWindowOpsLog = "pennon_desktop::app";

// Never waits for a lock: a player whose mutex is held elsewhere causes a panic, by which time
// players earlier in the span already have the change.
template <typename F>
void each_renderer(std::span<pennon_core::SharedPlayer* const> players, F f) {
    for (pennon_core::SharedPlayer* p : players) {
        std::unique_lock lock(p->mutex, std::try_to_lock);
        if (!lock.owns_lock()) pennon::panic("Player lock must be available");
        f(p->player->renderer());
    }
}

}  // namespace

bool set_icon(SDL_Window* window, const std::filesystem::path& resources) {
    std::error_code ec;
    const std::filesystem::path file = resources / icon_file;
    // With `ec` passed, a failed lookup counts as no icon instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    SDL_Surface* icon = SDL_LoadBMP(file.c_str());
    if (!icon) return false;
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon, so the surface is freed here.
    SDL_FreeSurface(icon);
    return true;
}

std::filesystem::path resource_folder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // /opt/app/bin/player gives /opt/app/bin; an unreadable link gives an empty path.
    return ec ? std::filesystem::path() : exe.parent_path();
}

void apply_auto_scale(std::span<pennon_core::SharedPlayer* const> players, bool on, std::string_view why) {
    PENNON_INFO(kWindowOpsLog, "Lower resolution when slow is {} ({})", on ? "on" : "off", why);
    each_renderer(players, [on](pennon_render::DrawingPolicy& r) { r.set_auto_scale(on); });
}

void apply_softer_edges(std::span<pennon_core::SharedPlayer* const> players, bool on, std::string_view why) {
    // Only switching off is logged here; both values reach the renderers.
    if (!on) PENNON_INFO(kWindowOpsLog, "Softer edges (faster) is off ({})", why);
    each_renderer(players, [on](pennon_render::DrawingPolicy& r) { r.set_softer_edges(on); });
}

}  // namespace pennon_window

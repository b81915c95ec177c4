// The player's side of the debug windows: one pass of them per GUI frame,
// inside an update, with the debug state held for its whole length.
#include "base/panic.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/debug/debug_windows.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core {

void Player::set_debug_windows(std::unique_ptr<DebugWindows> windows) { debug_windows_ = std::move(windows); }

void Player::show_debug_ui(ImGuiContext* gui, double movie_offset) {
    if (!debug_windows_) return;
    if (debug_ui_taken_) pennon::panic("debug UI already borrowed");
    debug_ui_taken_ = true;
    mutate_with_update_context([&](UpdateContext& ctx) { debug_windows_->show(gui, ctx, *debug_ui_, movie_offset); });
    debug_ui_taken_ = false;
}

}  // namespace pennon_core

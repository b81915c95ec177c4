/*
 * Runs work inside the player's arena and gives that work its context. mutate_with_update_context
 * enters the arena, gathers the root, the backends and the player's own state into an
 * UpdateContext and hands it to a callback; the destructor's last writes go the same way. Through
 * the context's methods below, the callback gets the player's handle, notifies the host, asks for
 * the script time limit and writes to the trace log.
 */
#include "core/player/player.hpp"

#include <cmath>

#include "base/channel.hpp"
#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/audio/backend.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/debug/debug_windows.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_arena.hpp"
#include "core/player/player_frame.hpp"
#include "core/player/player_render.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/seams/player_seams.hpp"
#include "core/seams/stage_renderer.hpp"
#include "memory/player_registry.hpp"
#include "render/backend.hpp"
#include "video/backend.hpp"

namespace pennon_core {

Player::Player()
    : frame_(std::make_unique<PlayerFrame>()),
      seams_(std::make_unique<PlayerSeams>()),
      render_(std::make_unique<PlayerRenderState>()),
      debug_ui_(std::make_unique<DebugUi>()) {}
// The flushes are full updates, so they need the arena and the backends still in place. When the
// player dies with its SharedPlayer, the weak handle no longer locks, so nothing under a flush may
// call player_handle.
Player::~Player() {
    // Saved data not flushed by the movie is written now.
    if (arena_ && avm1_) mutate_with_update_context([&](UpdateContext& ctx) { avm1_->flush_shared_objects(ctx); });
    if (arena_ && avm2_) mutate_with_update_context([&](UpdateContext& ctx) { avm2_->flush_shared_objects(ctx); });
    // The bus forgets this player's names and inbox before the rest goes.
    if (arena_)
        arena_->arena.mutate([](pennon_gc::Mutation&, GcRootData& root) { root.local_connections.bus_member.reset(); });
    // A player destroyed before build registered it still has number 0, which is not its own to
    // give back.
    if (registered_) pennon_memory::memory_transient::unregister_player(player_number_);
}

// The script sides and the backends are dereferenced untested, so they must be set before the
// first update. Notifications, display list and load service go in as plain pointers and may be
// null. The rate is compared once the arena is left, so audio hears only the outcome: 12 to 24 to
// 30 reports 30, and 12 to 24 to 12 reports nothing.
void Player::mutate_with_update_context(FnRef<void(UpdateContext&)> fn) {
    const double rate_before = frame_rate_;
    arena_->arena.mutate([&](pennon_gc::Mutation& mc, GcRootData& root) {
        UpdateContext ctx{mc,
                          root,
                          *avm1_,
                          *avm2_,
                          *ui_,
                          *storage_,
                          *log_,
                          *locale_,
                          *navigator_,
                          needs_render_,
                          stubs_,
                          frame_rate_,
                          forced_frame_rate_,
                          player_version_,
                          start_,
                          pennon_platform::now(),
                          self_,
                          *renderer_,
                          *audio_,
                          *video_,
                          settings_,
                          system_,
                          input_,
                          simulated_clock_ms_,
                          notifications_.get(),
                          display_.get(),
                          loads_.get(),
                          &frame_->qe,
                          seams_.get()};
        fn(ctx);
    });
    // A NaN rate never equals itself, so it always counts as changed.
    if (!(frame_rate_ == rate_before)) audio_->set_frame_rate(frame_rate_);
}

void Player::collect_debt() { arena_->arena.collect_debt(); }

std::size_t Player::live_objects() const noexcept { return arena_->arena.live_objects(); }

std::shared_ptr<SharedPlayer> UpdateContext::player_handle() const {
    auto strong = player.lock();
    if (!strong) pennon::panic("Could not upgrade weak reference to player");
    return strong;
}

void UpdateContext::send_notification(PlayerNotification notification) {
    if (!notifications) return;
    // send returns something that tests true when it fails; the notification is then lost and only
    // logged.
    if (notifications->send(std::move(notification)))
        PENNON_ERROR("pennon_core::player", "Failed to send player notification: {}", "the receiver is gone");
}

// The host's setting wins over the movie's own limit. With a movie limit of 20 and no setting the
// result is 20 s; with a setting of 1 s and 500000000 ns it is 1.5 s whatever the movie says. With
// neither, the default ExecutionDuration applies.
std::chrono::nanoseconds UpdateContext::script_time_limit() const {
    ExecutionDuration d;
    if (settings.max_execution_duration) d = *settings.max_execution_duration;
    else if (root.script_timeout_seconds != 0) d = {root.script_timeout_seconds, 0};
    return std::chrono::seconds(d.seconds) + std::chrono::nanoseconds(d.nanoseconds);
}

// Works on a copy, as the view is read-only. Each carriage return is replaced one for one, so the
// length stays the same.
void UpdateContext::avm_trace(std::string_view message) {
    std::string text(message);
    for (char& c : text)
        if (c == '\r') c = '\n';
    log.avm_trace(text);
}

}  // namespace pennon_core

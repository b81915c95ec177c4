/*
 * Gives callers access to the arena and the frame's last step. An update lends its callback an
 * UpdateContext built from the root, the backends and the settings; run_frame goes through that
 * same path. Collection calls the arena directly, so it belongs between updates.
 */
#include "core/player.hpp"

#include "base/panic.hpp"
#include "core/gc_root.hpp"
#include "core/null_script_seams.hpp"
#include "core/player_arena.hpp"
#include "core/update_context.hpp"

namespace pennon_core {

Player::Player() = default;
// Defined here because the header only forward-declares PlayerArena, and its unique_ptr needs the
// full type to delete it.
Player::~Player() = default;

void Player::mutate_with_update_context(FnRef<void(UpdateContext&)> fn) {
    arena_->arena.mutate([&](pennon_gc::Mutation& mc, GcRootData& root) {
        // Built afresh for each update and gone when the callback returns, so fn must not keep a
        // reference to it.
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
                          self_};
        fn(ctx);
    });
}

void Player::run_frame() {
    mutate_with_update_context([this](UpdateContext& ctx) {
        // Without a display list the queue is just emptied; otherwise its entries would stay
        // traced and pile up.
        if (display_) display_->finish_pending_removals(ctx);
        else ctx.root.avm1_unload_queue.clear();
    });
}

void Player::collect_debt() { arena_->arena.collect_debt(); }

void Player::collect_garbage() { arena_->arena.collect_all(); }

std::size_t Player::live_objects() const noexcept { return arena_->arena.live_objects(); }

std::shared_ptr<SharedPlayer> UpdateContext::player_handle() const {
    auto strong = player.lock();
    if (!strong) pennon::panic("Could not upgrade weak reference to player");
    return strong;
}

}  // namespace pennon_core

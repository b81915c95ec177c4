// Game controllers: the pending list before ActionScript 3 is set up, and the
// order of a removal (slots first, then the events).
#include "core/input/game_input.hpp"

#include <algorithm>
#include <vector>

#include "core/input/player_event.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_core::game_input {

namespace {
void announce_pending(UpdateContext& ctx) {
    if (ctx.root.game_input_pending.empty() || !ctx.avm2.is_set_up()) return;
    // The list is emptied before the first add_device call and the loop walks a local vector. A
    // moved-from vector has no promised content, hence the clear.
    std::vector<GameInputDeviceInfo> pending = std::move(ctx.root.game_input_pending);
    ctx.root.game_input_pending.clear();
    for (const auto& d : pending) add_device(ctx, d);
}
}  // namespace

void add_device(UpdateContext& ctx, const GameInputDeviceInfo& device) {
    if (!ctx.avm2.is_set_up()) {
        auto& pending = ctx.root.game_input_pending;
        // A number already waiting keeps its first entry; a second arrival under it is dropped.
        if (std::ranges::none_of(pending, [&](const auto& d) { return d.number == device.number; }))
            pending.push_back(device);
        return;
    }
    ctx.avm2.game_input_tell_new_inputs(ctx);
    ctx.avm2.game_input_add_device(ctx, device);
}

void tell_new_inputs(UpdateContext& ctx) {
    announce_pending(ctx);
    ctx.avm2.game_input_tell_new_inputs(ctx);
}

void frame(UpdateContext& ctx) {
    tell_new_inputs(ctx);
    // Comes after the announcement, so a device that was waiting is handed over before this
    // frame's step.
    if (ctx.avm2.is_set_up()) ctx.avm2.game_input_frame(ctx);
}

void remove_device(UpdateContext& ctx, std::uint32_t number) {
    // A device that leaves while still waiting is dropped here, before it could be announced.
    std::erase_if(ctx.root.game_input_pending, [&](const auto& d) { return d.number == number; });
    ctx.avm2.game_input_tell_new_inputs(ctx);
    auto object = ctx.avm2.game_input_take_device(ctx, number);
    // Without an object for this number no slot changes and no event goes out.
    if (!object) return;
    ctx.avm2.set_bool_slot(ctx, *object, kEnabledSlot, false);
    ctx.avm2.set_bool_slot(ctx, *object, kSampleCachingSlot, false);
    ctx.avm2.set_bool_slot(ctx, *object, kRemovedSlot, true);
    for (auto input : ctx.avm2.game_inputs(ctx)) {
        // Checked before each delivery; if the set-up fails, the remaining inputs are not told.
        if (!ctx.avm2.is_set_up() && !ctx.avm2.set_up_globals(ctx)) return;
        ctx.avm2.dispatch_game_input_event(ctx, input, "deviceRemoved", *object);
    }
}

void set_control(UpdateContext& ctx, std::uint32_t number, std::size_t control, double value) {
    // A waiting device keeps the new value in its stored entry, so it is later announced with it.
    // With 4 controls, indexes 0 to 3 are written and 4 is skipped.
    for (auto& d : ctx.root.game_input_pending)
        if (d.number == number && control < d.controls.size()) d.controls[control].value = value;
    ctx.avm2.game_input_set_value(ctx, number, control, value);
}

}  // namespace pennon_core::game_input

// The script seam's game-controller calls on the machine.
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/flash/ui/game_input.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {

void PlayerAvm2Side::game_input_add_device(pennon_core::UpdateContext& ctx, const pennon_core::GameInputDeviceInfo& d) {
    // Without a machine there are no scripts to tell, so the call ends quietly; the other calls on
    // the machine here keep the same rule.
    if (!machine_) return;
    // The guard has to be a named local: it then lasts until the function returns, while an
    // unnamed temporary would end at the semicolon, before the call below runs.
    PlayerMachine::Entered entered(*machine_, ctx);
    pennon_avm2_flash::game_input_add_device(*machine_, d);
}

void PlayerAvm2Side::game_input_tell_new_inputs(pennon_core::UpdateContext& ctx) {
    if (!machine_) return;
    PlayerMachine::Entered entered(*machine_, ctx);
    pennon_avm2_flash::game_input_tell_new_inputs(*machine_);
}

std::optional<pennon_gc::GcErased> PlayerAvm2Side::game_input_take_device(pennon_core::UpdateContext& ctx,
                                                                          std::uint32_t number) {
    if (!machine_) return std::nullopt;
    PlayerMachine::Entered entered(*machine_, ctx);
    auto o = pennon_avm2_flash::game_input_take_device(*machine_, number);
    // The caller gets nullopt both when there is no machine and when no device answers to the
    // number, and can't tell the two apart.
    if (!o) return std::nullopt;
    return o->ptr.erase();
}

void PlayerAvm2Side::game_input_set_value(pennon_core::UpdateContext&, std::uint32_t number, std::size_t control,
                                          double value) {
    // This call doesn't enter the machine and leaves the context unnamed, unlike its neighbours.
    if (machine_) pennon_avm2_flash::game_input_set_value(*machine_, number, control, value);
}

void PlayerAvm2Side::game_input_frame(pennon_core::UpdateContext& ctx) {
    if (!machine_) return;
    PlayerMachine::Entered entered(*machine_, ctx);
    pennon_avm2_flash::game_input_frame(*machine_);
}

std::vector<pennon_gc::GcErased> PlayerAvm2Side::game_inputs(pennon_core::UpdateContext& ctx) {
    std::vector<pennon_gc::GcErased> out;
    // An empty list means either no machine or no inputs.
    if (!machine_) return out;
    for (const auto& o : machine_->game_input.inputs(ctx.mc)) out.push_back(o.ptr.erase());
    return out;
}

void PlayerAvm2Side::set_bool_slot(pennon_core::UpdateContext& ctx, pennon_gc::GcErased object, std::uint32_t index,
                                   bool value) {
    // A null object is let go before it is turned back into a typed one.
    if (!object) return;
    const avm2::Object o = object_from_erased(object);
    auto& slots = o.ptr.write(ctx.mc).slots;
    // The slot is written directly, with no setter and no entry into the machine. An index past
    // the object's slots changes nothing: with 3 slots, index 3 is ignored.
    if (index < slots.size()) slots[index] = avm2::Value::boolean(value);
}

void PlayerAvm2Side::dispatch_game_input_event(pennon_core::UpdateContext& ctx, pennon_gc::GcErased input,
                                               std::string_view type, pennon_gc::GcErased device) {
    if (!machine_) return;
    PlayerMachine::Entered entered(*machine_, ctx);
    pennon_avm2_flash::game_input_dispatch(*machine_, object_from_erased(input), type, object_from_erased(device));
}

}  // namespace pennon_avm2_flash

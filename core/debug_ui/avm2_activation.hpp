#pragma once
// The AVM2 context the debug windows call script with: the player's
// machine, lent the update context for as long as the activation lives
// (one window, one frame), running no method of its own. Getters called
// through it run under the machine's stack guard and time limit.
#include <optional>

#include "core/avm2/flash/player_machine.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

class Avm2DebugActivation {
public:
    Avm2DebugActivation(pennon_avm2_flash::PlayerMachine& pm, pennon_core::UpdateContext& ctx) noexcept
        : pm_(pm), ctx_(ctx), entered_(pm, ctx) {}
    Avm2DebugActivation(const Avm2DebugActivation&) = delete;
    Avm2DebugActivation& operator=(const Avm2DebugActivation&) = delete;

    pennon_core::UpdateContext& context() const noexcept { return ctx_; }
    pennon_core::avm2::Avm2& machine() const noexcept { return pm_.machine(); }

private:
    pennon_avm2_flash::PlayerMachine& pm_;
    pennon_core::UpdateContext& ctx_;
    pennon_avm2_flash::PlayerMachine::Entered entered_;
};

// The player's machine, its globals set up first when they are not yet;
// none for a player without an ActionScript 3 machine.
pennon_avm2_flash::PlayerMachine* debug_machine(pennon_core::UpdateContext& ctx);

}  // namespace pennon_debug_ui

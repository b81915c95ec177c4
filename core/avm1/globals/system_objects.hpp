#pragma once
// Stage, Key, Mouse and Selection: the four singleton objects that read and
// change the stage, the keyboard state, the pointer and keyboard focus. Their
// listeners hear the player's input through the system broadcasts only.
#include <span>

#include "core/avm1/activation.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/globals/services.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals {

// The running update, none outside a player.
inline UpdateContext* update_context_of(Activation& a) {
    PlayerServices* s = a.context().services;
    return s ? s->update_context() : nullptr;
}

// A native that needs the running update: undefined outside a player.
using PlayerNative = Result<Value> (*)(Activation& activation, UpdateContext& context, std::span<const Value> args);
template <PlayerNative F>
Result<Value> in_player(Activation& activation, Object, std::span<const Value> args) {
    UpdateContext* ctx = update_context_of(activation);
    if (!ctx) return Value();
    return F(activation, *ctx, args);
}

}  // namespace pennon_core::avm1::globals

#pragma once
// Stage, Key, Mouse and Selection: the four singleton objects that read and
// change the stage, the keyboard state, the pointer and keyboard focus. Their
// listeners hear the player's input through the system broadcasts only.
#include "core/avm1/activation.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/globals/services.hpp"

namespace pennon_core::avm1::globals {

struct ClassTables;

// The running update, none outside a player.
inline UpdateContext* update_context_of(Activation& a) {
    PlayerServices* s = a.context().services;
    return s ? s->update_context() : nullptr;
}

namespace stage {
void fill(const ClassTables& tables);
}
namespace mouse {
void fill(const ClassTables& tables);
}
namespace selection {
void fill(const ClassTables& tables);
}

}  // namespace pennon_core::avm1::globals

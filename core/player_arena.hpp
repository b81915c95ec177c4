#pragma once
// The player's arena; included only where the arena is entered, so that the
// arena's templates stay out of the player's header.
#include "core/gc_root.hpp"
#include "gc/arena.hpp"

namespace pennon_core {

class PlayerArena {
public:
    PlayerArena() : arena([](pennon_gc::Mutation&) { return GcRootData{}; }) {}
    pennon_gc::Arena<GcRootData> arena;
};

}  // namespace pennon_core

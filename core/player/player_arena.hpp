#pragma once
// The player's arena; included only where the arena is entered, so that the
// arena's templates stay out of the player's header.
#include "core/player/gc_root.hpp"
#include "gc/arena.hpp"

namespace pennon_core {

class PlayerArena {
public:
    explicit PlayerArena(std::uint8_t player_version)
        : arena([&](pennon_gc::Mutation& mc) {
              GcRootData root;
              root.root_movie = pennon_common::tag_utils::SwfMovie::make(
                  mc, pennon_common::tag_utils::SwfMovieData::empty(player_version, std::nullopt));
              return root;
          }) {
        arena.set_finalizer(settle);
    }
    // The root's weak structures, in every finalisation window.
    static void settle(pennon_gc::Finalization& fc, GcRootData& root) {
        if (root.library.settle(fc)) return;  // marking resumes first
        root.orphans.forget_dead(fc);
    }
    pennon_gc::Arena<GcRootData> arena;
};

}  // namespace pennon_core

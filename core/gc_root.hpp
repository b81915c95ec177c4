#pragma once
// Everything a script can reach lives in the player's arena and is reachable
// from this root; the collector traces the members in declaration order.
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/timers.hpp"
#include "gc/gc.hpp"

namespace pennon_core {

struct GcRootData {
    // The empty placeholder of the player's version until a movie is installed.
    pennon_common::tag_utils::SwfMovie root_movie;
    Timers timers;
    // Display objects unloaded by the AVM1 side whose removal the frame loop
    // finishes.
    std::vector<pennon_gc::GcErased> avm1_unload_queue;
    // The stage: the top of the display list (null until the display list
    // makes it). Its kind's record traces the rest of the tree.
    pennon_gc::GcErased stage;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(root_movie);
        t.visit(timers);
        t.visit(avm1_unload_queue);
        t.visit(stage);
    }
};

}  // namespace pennon_core

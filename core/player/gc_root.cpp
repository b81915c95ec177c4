/*
 * Shows the collector what the root keeps alive: a collected object held only by a member left out
 * here could be freed while still in use.
 */
#include "core/player/gc_root.hpp"

namespace pennon_core {

void GcRootData::trace(pennon_gc::Tracer& t) const {
    t.visit(root_movie);
    t.visit(root_clip);
    t.visit(timers);
    t.visit(external_interface);
    t.visit(audio_manager);
    t.visit(avm1_unload_queue);
    t.visit(avm1_runtime);
    t.visit(stage_object);
    t.visit(focus_tracker);
    t.visit(mouse_state);
    t.visit(actions);
    t.visit(orphans);
    t.visit(library);
    t.visit(load_manager);
    t.visit(playing_streams);
    t.visit(context_menu_objects);
    t.visit(net_connections);
    t.visit(sockets);
    t.visit(local_connections);
    // May be null, so it is checked before its own trace runs.
    if (avm2_roots) avm2_roots->trace(t);
    dynamic_roots.trace(t);
}

}  // namespace pennon_core

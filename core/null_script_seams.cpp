/*
 * Serves AVM1 object requests from plain property bags in the arena, running no script.
 */
#include "core/null_script_seams.hpp"

#include "core/gc_root.hpp"
#include "core/update_context.hpp"

namespace pennon_core {

pennon_gc::GcErased NullAvm1Side::construct_script_object(UpdateContext& ctx, pennon_gc::GcErased) {
    return ctx.mc.alloc<PropertyBag>().erase();
}

std::optional<ScriptValue> NullAvm1Side::get_property(UpdateContext&, pennon_gc::GcErased object,
                                                      std::string_view name) {
    // The cast is unchecked: the object must be a PropertyBag, such as construct_script_object
    // allocates.
    const auto& bag = *object.downcast_unchecked<PropertyBag>();
    auto it = bag.properties.find(name);
    if (it == bag.properties.end()) return std::nullopt;
    return it->second;
}

void NullAvm1Side::queue_unload(UpdateContext& ctx, pennon_gc::GcErased display_object) {
    // The entry waits in the root until Player::run_frame handles the queue.
    ctx.root.avm1_unload_queue.push_back(display_object);
}

}  // namespace pennon_core

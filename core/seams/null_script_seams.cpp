/*
 * Script objects here are PropertyBags allocated through the update context, and a property is
 * found by walking the bag for an exact name. define_value keeps each name unique, which
 * get_property relies on when it returns the first match. queue_unload appends to the root's
 * unload list and does no removal itself.
 */
#include "core/seams/null_script_seams.hpp"

#include "core/backend/file_dialog.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core {

// Without a machine the selection has nowhere to live.
void Avm2Side::set_file_selection(UpdateContext&, pennon_gc::GcErased, std::unique_ptr<FileDialogSelection>) {}

pennon_gc::GcErased NullAvm1Side::construct_script_object(UpdateContext& ctx, pennon_gc::GcErased) {
    return ctx.mc.alloc<PropertyBag>().erase();
}

std::optional<ScriptValue> NullAvm1Side::get_property(UpdateContext&, pennon_gc::GcErased object,
                                                      std::string_view name) {
    for (const auto& [key, value] : object.downcast_unchecked<PropertyBag>()->properties)
        if (key == name) return value;
    return std::nullopt;
}

// The object must be a PropertyBag, since the downcast is unchecked. Redefining keeps the place:
// a, b, then a again leaves a, b with the new a.
void NullAvm1Side::define_value(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                                ScriptValue value) {
    auto& properties = object.downcast_unchecked<PropertyBag>().write(ctx.mc).properties;
    for (auto& [key, old] : properties) {
        if (key == name) {
            old = std::move(value);
            return;
        }
    }
    properties.emplace_back(std::string(name), std::move(value));
}

std::vector<std::pair<std::string, ScriptValue>> NullAvm1Side::own_properties(UpdateContext&,
                                                                              pennon_gc::GcErased object) {
    return object.downcast_unchecked<PropertyBag>()->properties;
}

void NullAvm1Side::queue_unload(UpdateContext& ctx, pennon_gc::GcErased display_object) {
    ctx.root.avm1_unload_queue.push_back(display_object);
}

}  // namespace pennon_core

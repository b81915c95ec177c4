#pragma once
// The link between a display object and its script object. The script
// object of a display object is a StageObject whose record names the
// display object; the display object keeps its script object in its AVM2
// slot. A class derived from DisplayObject allocates StageObjects: when a
// timeline makes the display object first (its own object, a placed child),
// the allocation links to it; a script's `new` is left to each class's
// allocator.
#include <optional>

#include "core/avm2/allocators.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;
using pennon_display::DisplayObject;

struct StageObjectData : avm2::ScriptObjectData {
    StageObjectData(avm2::BaseParts b, std::optional<DisplayObject> d)
        : ScriptObjectData(std::move(b.slots), b.instance_class, b.proto, b.vtable), display_object(d) {}
    // None until linked (an object a script made before its display side exists).
    std::optional<DisplayObject> display_object;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(display_object);
    }
};

// The display object of a receiver; none for anything that is not a linked
// StageObject.
std::optional<DisplayObject> display_object_of(avm2::Object o);
std::optional<DisplayObject> display_object_of(avm2::Value v);
// The script object of a display object; none before its allocation.
std::optional<avm2::Object> script_object_of(const DisplayObject& d);

// A script object handed through the core as an erased handle, with its kind
// again. Only the kinds the core passes (display objects' objects,
// functions, classes, events, LoaderInfos, plain objects) come back exact.
avm2::Object object_from_erased(pennon_gc::GcErased e);

// Makes a StageObject for the class linked to `d` and gives `d` its script
// object.
avm2::Object make_stage_object(pennon_core::UpdateContext& ctx, avm2::Context& cx, avm2::ClassObject cls,
                               const DisplayObject& d);

// The allocator of DisplayObject and its subclasses: links to the display
// object the timeline is making (PlayerMachine::pending_display_object), or
// makes an unlinked object for each class's own allocator to complete.
avm2::Result<avm2::Object> display_object_allocator(avm2::Context& cx, avm2::ClassObject cls);

}  // namespace pennon_avm2_flash

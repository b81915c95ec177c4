#pragma once
// The base every object kind starts with: slots, class, vtable, prototype,
// method closures made so far and the dynamic properties.
#include <optional>
#include <vector>

#include "core/avm2/class.hpp"
#include "core/avm2/dynamic_key.hpp"
#include "core/avm2/dynamic_map.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/vtable.hpp"
#include "gc/lock.hpp"

namespace pennon_core::avm2 {

struct ScriptObjectData {
    ScriptObjectData(std::vector<Value> slots_, Class cls, std::optional<Object> proto_, VTable vtable_)
        : slots(std::move(slots_)), instance_class(cls), proto(proto_), vtable(vtable_) {}

    std::vector<Value> slots;
    Class instance_class;
    pennon_gc::RefLock<DynamicMap<DynamicKey, Value>> values;
    std::optional<Object> proto;
    VTable vtable;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(slots);
        t.visit(instance_class);
        t.visit(values);
        t.visit(proto);
        t.visit(vtable);
    }
};

// A plain object: slots copied from the vtable's defaults, no dynamic properties.
Object custom_object(pennon_gc::Mutation& mc, Class cls, std::optional<Object> proto, VTable vtable);

}  // namespace pennon_core::avm2

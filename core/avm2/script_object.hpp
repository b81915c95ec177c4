#pragma once
// The base every object kind starts with (slots, class, vtable, prototype and
// the dynamic properties), the plain object kind, and the default bodies of
// the object operations: dynamic properties, the prototype chain and the
// enumeration protocol. Kinds with their own bodies join the dispatch as
// they are built.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/avm2/class.hpp"
#include "core/avm2/dynamic_key.hpp"
#include "core/avm2/dynamic_map.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/vtable.hpp"
#include "gc/lock.hpp"

namespace pennon_core::avm2 {

using DynamicValues = DynamicMap<DynamicKey, Value>;

struct ScriptObjectData {
    ScriptObjectData(std::vector<Value> slots_, Class cls, std::optional<Object> proto_, VTable vtable_)
        : slots(std::move(slots_)), instance_class(cls), proto(proto_), vtable(vtable_) {}

    std::vector<Value> slots;
    Class instance_class;
    pennon_gc::RefLock<DynamicValues> values;
    std::optional<Object> proto;
    VTable vtable;
    // The function objects of methods read through this object, with their
    // disp ids in rising order: kept for the object's life, so that each read
    // gives the same closure. Only the methods read are held (a table indexed
    // by disp id cost some KiB an object, since disp ids count every
    // inherited method).
    std::vector<std::pair<uint32_t, Object>> bound_methods;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(slots);
        t.visit(instance_class);
        t.visit(values);
        t.visit(proto);
        t.visit(vtable);
        t.visit(bound_methods);
    }
};

// A plain object: slots copied from the vtable's defaults, no dynamic properties.
Object custom_object(pennon_gc::Mutation& mc, Class cls, std::optional<Object> proto, VTable vtable);

// A public name that is no attribute and has a local name.
bool is_plain_public(const Multiname& name) noexcept;

// ReferenceError: %1 the name's URI form, %2 the class name in dotted form.
Error make_reference_error(Context& cx, uint32_t code, const Multiname& name, Class cls);

// Dynamic properties, then the prototype chain; sealed classes raise #1069.
Result<Value> get_property_local(Context& cx, Object o, const Multiname& name);
// After a miss in the object's own values under `key`.
Result<Value> get_property_local_after_own(Context& cx, Object o, std::optional<DynamicKey> key, const Multiname& name);
// Nothing when found nowhere; reference errors for non-public names.
Result<std::optional<Value>> get_dynamic_property(Context& cx, const Multiname& name, const DynamicValues* values,
                                                  std::optional<Object> proto, Class cls);
// Array prototypes answer element names (`name`) from their elements.
std::optional<Value> get_from_prototypes(const DynamicKey& key, AvmString name, std::optional<Object> proto);
// Stores a dynamic property; #1056 on sealed classes and other names.
Result<void> set_property_local(Context& cx, Object o, const Multiname& name, Value v);
// Deletes a dynamic property; false for names that are not plain public ones.
bool delete_property_local(pennon_gc::Mutation& mc, Object o, const Multiname& name);

bool has_own_dynamic_property(Object o, const Multiname& name);
// A trait of the class, or a dynamic property.
bool has_own_property(Object o, const Multiname& name);
// has_own_property along the prototype chain.
bool has_property_via_in(Object o, const Multiname& name);

// The object's class must be dynamic.
void set_dynamic_property(pennon_gc::Mutation& mc, Object o, AvmString name, Value v);
std::optional<Value> get_own_dynamic_property(Object o, AvmString name);
void set_local_property_is_enumerable(pennon_gc::Mutation& mc, Object o, AvmString name, bool flag);
bool property_is_enumerable(Object o, AvmString name);

// Enumeration: 1-based indices, 0 before the first and after the last.
uint32_t get_next_enumerant(Object o, uint32_t last);
Value get_enumerant_name(Object o, uint32_t index);
Result<Value> get_enumerant_value(Context& cx, Object o, uint32_t index);

// The default bodies themselves, for kinds that fall back to them.
Result<Value> script_get_property_local(Context& cx, Object o, const Multiname& name);
Result<void> script_set_property_local(Context& cx, Object o, const Multiname& name, Value v);
bool script_has_own_property(Object o, const Multiname& name);
Value script_get_enumerant_name(Object o, uint32_t index);
// Reads the property an enumerant's name names (public, running version).
Result<Value> enumerant_value_by_name(Context& cx, Object o, Value name);

// Reading a property of an object by name: a trait of its class first, then
// the object's own operations. Slots and constants are read here; methods
// and accessors need the interpreter.
Result<Value> get_property(Context& cx, Object o, const Multiname& name);
// Slot writes coerce to the slot's type (resolving a name once, then kept
// in the slot table); constants refuse with #1074.
Result<void> set_property(Context& cx, Object o, const Multiname& name, Value v);
// As set_property, constants included.
Result<void> init_property(Context& cx, Object o, const Multiname& name, Value v);
// Traits are never deleted; sealed classes answer false.
bool delete_property(pennon_gc::Mutation& mc, Object o, const Multiname& name);
// Coerces and stores into a slot.
Result<void> set_slot(Context& cx, Object o, uint32_t slot, Value v);
// The value coerced to the slot's declared type.
Result<Value> coerce_trait_value(Context& cx, VTable vt, uint32_t slot, Value v);

// Whether the object is an instance of the class, its subclasses or, for an
// interface, a class implementing it.
bool is_of_type(Object o, Class cls);

}  // namespace pennon_core::avm2

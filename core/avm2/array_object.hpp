#pragma once
// Array objects: the shared base and the elements. Names that are array
// indices read and write elements; every other name takes the default bodies.
#include "core/avm2/array.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

struct ArrayObjectData : ScriptObjectData {
    using ScriptObjectData::ScriptObjectData;
    pennon_gc::RefLock<ArrayStorage> array;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(array);
    }
};
using ArrayObject = pennon_gc::Gc<ArrayObjectData>;

inline const ArrayObjectData& array_data(Object o) { return static_cast<const ArrayObjectData&>(*o.ptr); }
inline ArrayObjectData& array_data_mut(pennon_gc::Mutation& mc, Object o) {
    return static_cast<ArrayObjectData&>(o.ptr.write(mc));
}

// An empty array of the class (the Array class or a subclass).
Result<Object> array_allocator(Context& cx, ClassObject cls);

// The element index a name stands for, when it is a plain public name.
std::optional<uint32_t> array_index_name(const Multiname& name) noexcept;

std::optional<Value> array_get_index_property(Object o, uint32_t i);
Result<void> array_set_index_property(pennon_gc::Mutation& mc, Object o, uint32_t i, Value v);

// The kind's bodies (called through the default operations' dispatch).
Result<Value> array_get_property_local(Context& cx, Object o, const Multiname& name);
Result<void> array_set_property_local(Context& cx, Object o, const Multiname& name, Value v);
bool array_has_own_property(Object o, const Multiname& name);
uint32_t array_get_next_enumerant(Object o, uint32_t last);
Value array_get_enumerant_name(Object o, uint32_t index);
Result<Value> array_get_enumerant_value(Context& cx, Object o, uint32_t index);

}  // namespace pennon_core::avm2

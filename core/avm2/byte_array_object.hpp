#pragma once
// ByteArray objects: the shared base and the byte buffer. Canonical index
// names read and write single bytes (reads past the end give undefined);
// every other name takes the default bodies of the sealed class.
#include "core/avm2/byte_array_storage.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

struct ByteArrayObjectData : ScriptObjectData {
    ByteArrayObjectData(std::vector<Value> slots_, Class cls, std::optional<Object> proto_, VTable vtable_,
                        ByteArrayStorage s)
        : ScriptObjectData(std::move(slots_), cls, proto_, vtable_), storage(std::move(s)) {}
    pennon_gc::RefLock<ByteArrayStorage> storage;

    void trace(pennon_gc::Tracer& t) const { ScriptObjectData::trace(t); }
};
using ByteArrayObject = pennon_gc::Gc<ByteArrayObjectData>;

inline const ByteArrayObjectData& byte_array_data(Object o) { return static_cast<const ByteArrayObjectData&>(*o.ptr); }
inline ByteArrayObjectData& byte_array_data_mut(pennon_gc::Mutation& mc, Object o) {
    return static_cast<ByteArrayObjectData&>(o.ptr.write(mc));
}

// An empty byte array with the machine's current default encoding. Classes
// linked to embedded binary data get their bytes from the movie library,
// which joins when the library reaches the machine.
Result<Object> byte_array_allocator(Context& cx, ClassObject cls);
// A byte array of the class around the storage (no constructor runs).
Object byte_array_from_storage(Context& cx, ClassObject cls, ByteArrayStorage storage);

// The byte a value stores: integers and numbers by ToUint32, others through
// the uint conversion; the low 8 bits. Objects must come converted.
Result<uint8_t> byte_of_value(Context& cx, Value v);
// Converts first, then grows with zero bytes and stores; the position stays.
Result<void> byte_array_set_element(Context& cx, Object o, uint32_t index, Value v);

Result<Value> byte_array_get_property_local(Context& cx, Object o, const Multiname& name);
Result<void> byte_array_set_property_local(Context& cx, Object o, const Multiname& name, Value v);
// The byte as an Integer, undefined past the end.
Value byte_array_get_index_property(Object o, uint32_t i);
bool byte_array_has_own_property(Object o, const Multiname& name);

}  // namespace pennon_core::avm2

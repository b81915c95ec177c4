/*
 * Routes property access on byte arrays: a name that array_index_name turns into an index goes to
 * the byte storage, any other name to the script object functions. Both ways of making an array
 * end in byte_array_from_storage, which wraps a storage in an object. Stores turn the value into a
 * byte before they touch the storage.
 */
#include "core/avm2/byte_array_object.hpp"

#include "core/avm2/allocators.hpp"
#include "core/avm2/array_object.hpp"

namespace pennon_core::avm2 {

Result<Object> byte_array_allocator(Context& cx, ClassObject cls) {
    const auto encoding = cx.default_object_encoding == 0 ? ObjectEncoding::Amf0 : ObjectEncoding::Amf3;
    return byte_array_from_storage(cx, cls, ByteArrayStorage(encoding));
}

Object byte_array_from_storage(Context& cx, ClassObject cls, ByteArrayStorage storage) {
    BaseParts b = base_parts(cls);
    const ByteArrayObject o =
        ByteArrayObject::make(cx.mc(), std::move(b.slots), b.instance_class, b.proto, b.vtable, std::move(storage));
    return Object{ObjectKind::ByteArrayObject, o};
}

Result<uint8_t> byte_of_value(Context& cx, Value v) {
    // The cast keeps the low 8 bits: 257 stores 1 and -1 stores 255.
    if (v.kind() == Value::Kind::Integer) return static_cast<uint8_t>(v.as_integer());
    if (v.kind() == Value::Kind::Number) return static_cast<uint8_t>(f64_to_u32(v.as_number()));
    if (v.is_object()) {
        // The hook that makes an object primitive needs the machine; while either is unset, the
        // store ends in a host error instead of a call through null.
        if (!cx.machine || !cx.to_primitive) return fail(Error::host("object conversion before calls exist"));
        const Value p = PENNON_TRY(cx.to_primitive(*cx.machine, v, false));
        return static_cast<uint8_t>(coerce_to_u32(p, ConvertContext{cx.strings, cx.swf_version}));
    }
    return static_cast<uint8_t>(coerce_to_u32(v, ConvertContext{cx.strings, cx.swf_version}));
}

Result<void> byte_array_set_element(Context& cx, Object o, uint32_t index, Value v) {
    // Converted before the storage is borrowed: a failed conversion leaves the array as it was,
    // and no mutable borrow is held while it runs.
    const uint8_t b = PENNON_TRY(byte_of_value(cx, v));
    return byte_array_data_mut(cx.mc(), o).storage.borrow_mut()->set(index, b);
}

Result<Value> byte_array_get_property_local(Context& cx, Object o, const Multiname& name) {
    if (auto i = array_index_name(name)) return byte_array_get_index_property(o, *i);
    return script_get_property_local(cx, o, name);
}

Result<void> byte_array_set_property_local(Context& cx, Object o, const Multiname& name, Value v) {
    if (auto i = array_index_name(name)) return byte_array_set_element(cx, o, *i, v);
    return script_set_property_local(cx, o, name, v);
}

Value byte_array_get_index_property(Object o, uint32_t i) {
    if (auto b = byte_array_data(o).storage.borrow()->get(i)) return Value::integer(*b);
    return Value::undefined();
}

bool byte_array_has_own_property(Object o, const Multiname& name) {
    // An index past the end answers false here and is not looked up as an ordinary name.
    if (auto i = array_index_name(name)) return *i < byte_array_data(o).storage.borrow()->length();
    return script_has_own_property(o, name);
}

}  // namespace pennon_core::avm2

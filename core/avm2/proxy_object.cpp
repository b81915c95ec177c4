/*
 * Turns property access, the `in` test and enumeration on a proxy into calls of the object's own
 * methods, chosen by dispatch id. Arguments are packed as script values, the call goes through
 * ProxyCalls, and an error from it returns to the caller.
 */
#include "core/avm2/proxy_object.hpp"

#include "core/avm2/allocators.hpp"

namespace pennon_core::avm2 {

namespace {

// Indices from 2^31 up become numbers, since the signed cast would turn them negative: 0x80000000
// is passed as 2147483648.
Value index_value(uint32_t i) { return i < 0x8000'0000u ? Value::integer(static_cast<int32_t>(i)) : Value::number(i); }

}  // namespace

Result<Object> proxy_allocator(Context& cx, ClassObject cls) {
    Result<Object> o = scriptobject_allocator(cx, cls);
    // The object is allocated as a plain script object and only retagged, and only on success, as
    // a failed result holds no object.
    if (o) o->kind = ObjectKind::ProxyObject;
    return o;
}

Result<Value> proxy_get_property_local(Context& cx, const ProxyCalls& calls, Object o, const Multiname& name) {
    const Value args[] = {calls.qname_of(cx, name)};
    return calls.call_method(cx, o, proxy_disp::getProperty, std::span<const Value>(args));
}

Result<void> proxy_set_property_local(Context& cx, const ProxyCalls& calls, Object o, const Multiname& name, Value v) {
    const Value args[] = {calls.qname_of(cx, name), v};
    // The method's return value is dropped; only its error matters.
    PENNON_TRY_VOID(calls.call_method(cx, o, proxy_disp::setProperty, std::span<const Value>(args)));
    return {};
}

Result<bool> proxy_has_property_via_in(Context& cx, const ProxyCalls& calls, Object o, const Multiname& name) {
    // The method gets the bare local name as a string, not the QName that get and set pass; a
    // multiname without a name asks for "*".
    const AvmString local = name.name ? name.name.as_string() : AvmString::new_ascii_static(cx.mc(), "*");
    const Value args[] = {Value::string(local)};
    const Value r = PENNON_TRY(calls.call_method(cx, o, proxy_disp::hasProperty, std::span<const Value>(args)));
    return coerce_to_boolean(r);
}

Result<uint32_t> proxy_get_next_enumerant(Context& cx, const ProxyCalls& calls, Object o, uint32_t last) {
    const Value args[] = {index_value(last)};
    const Value r = PENNON_TRY(calls.call_method(cx, o, proxy_disp::nextNameIndex, std::span<const Value>(args)));
    // The method may return a value of another type, so it is coerced to an unsigned index.
    return coerce_to_u32(r, ConvertContext{cx.strings, cx.swf_version});
}

Result<Value> proxy_get_enumerant_name(Context& cx, const ProxyCalls& calls, Object o, uint32_t index) {
    const Value args[] = {index_value(index)};
    return calls.call_method(cx, o, proxy_disp::nextName, std::span<const Value>(args));
}

Result<Value> proxy_get_enumerant_value(Context& cx, const ProxyCalls& calls, Object o, uint32_t index) {
    const Value args[] = {index_value(index)};
    return calls.call_method(cx, o, proxy_disp::nextValue, std::span<const Value>(args));
}

}  // namespace pennon_core::avm2

#pragma once
// Proxy objects: the base alone. Their property operations call the
// flash_proxy methods the Proxy class declares, reached by disp id on the
// object's own vtable; the caller supplies the call and the QName object
// (both belong to the running machine).
#include <span>

#include "core/avm2/class_object.hpp"
#include "core/avm2/script_object.hpp"

namespace pennon_core::avm2 {

// Disp ids of the flash_proxy methods: Object's three come first.
namespace proxy_disp {
inline constexpr uint32_t getProperty = 3;
inline constexpr uint32_t setProperty = 4;
inline constexpr uint32_t callProperty = 5;
inline constexpr uint32_t hasProperty = 6;
inline constexpr uint32_t deleteProperty = 7;
inline constexpr uint32_t getDescendants = 8;
inline constexpr uint32_t nextNameIndex = 9;
inline constexpr uint32_t nextName = 10;
inline constexpr uint32_t nextValue = 11;
inline constexpr uint32_t isAttribute = 12;
}  // namespace proxy_disp

struct ProxyCalls {
    // Calls the method at the disp id of the receiver's vtable.
    Result<Value> (*call_method)(Context& cx, Object receiver, uint32_t disp_id, std::span<const Value> args);
    // A QName object for the name.
    Value (*qname_of)(Context& cx, const Multiname& name);
};

Result<Object> proxy_allocator(Context& cx, ClassObject cls);

Result<Value> proxy_get_property_local(Context& cx, const ProxyCalls& calls, Object o, const Multiname& name);
Result<void> proxy_set_property_local(Context& cx, const ProxyCalls& calls, Object o, const Multiname& name, Value v);
// hasProperty with the local name as a String ("*" when there is none).
Result<bool> proxy_has_property_via_in(Context& cx, const ProxyCalls& calls, Object o, const Multiname& name);
Result<uint32_t> proxy_get_next_enumerant(Context& cx, const ProxyCalls& calls, Object o, uint32_t last);
Result<Value> proxy_get_enumerant_name(Context& cx, const ProxyCalls& calls, Object o, uint32_t index);
Result<Value> proxy_get_enumerant_value(Context& cx, const ProxyCalls& calls, Object o, uint32_t index);

}  // namespace pennon_core::avm2

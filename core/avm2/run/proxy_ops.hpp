#pragma once
// Proxy objects joined to the machine's property operations: each operation
// a Proxy overrides calls its flash_proxy method on the object itself.
#include "core/avm2/native_tables.hpp"
#include "core/avm2/proxy_object.hpp"
#include "core/avm2/run/activation.hpp"

namespace pennon_core::avm2 {

inline bool is_proxy(Value v) noexcept { return v.is_object() && v.as_object().kind == ObjectKind::ProxyObject; }

// The calls the object model's Proxy operations make, through this machine.
const ProxyCalls& machine_proxy_calls() noexcept;

// callProperty with a QName object for the name, then the arguments.
Result<Value> proxy_call_property(Avm2& m, Object o, const Multiname& name, FunctionArgs args);
// deleteProperty with a QName object; its answer as a Boolean.
Result<bool> proxy_delete_property(Avm2& m, Object o, const Multiname& name);
// hasProperty with the name as a String (hasOwnProperty).
Result<bool> proxy_has_own_property(Avm2& m, Object o, AvmString name);
// getDescendants with a QName object.
Result<Value> proxy_get_descendants(Avm2& m, Object o, const Multiname& name);

}  // namespace pennon_core::avm2

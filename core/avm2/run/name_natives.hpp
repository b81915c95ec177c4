#pragma once
// Host functions of the Namespace and QName classes: their constructors, the
// QName call handler and the getters and string forms; and the conversions
// the XML methods share (a value to a namespace, to a name).
#include <optional>
#include <span>

#include "core/avm2/e4x/node.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"

namespace pennon_core::avm2 {

// `new Namespace(args...)` and `new QName(args...)`.
Result<Object> construct_namespace(Avm2& m, std::span<const Value> args);
Result<Object> construct_qname(Avm2& m, std::span<const Value> args);

// A value as `new Namespace(v)` makes it: its URI and prefix.
Result<e4x::Namespace> namespace_arg(Avm2& m, Value v);
// A tree namespace as a Namespace object.
Object namespace_object_of(Avm2& m, const e4x::Namespace& ns);

}  // namespace pennon_core::avm2

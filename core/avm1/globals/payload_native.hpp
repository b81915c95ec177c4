#pragma once
// Members of objects that carry a native payload of one kind (a socket, a
// connection, a stream): the payload is found before the member runs, and a
// member called on any other object returns undefined.
#include <optional>
#include <span>

#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/object_data.hpp"

namespace pennon_core::avm1::globals {

template <class T, NativeObject::Kind K>
std::optional<pennon_gc::Gc<T>> payload_of(Object o) {
    const NativeObject& n = o.native();
    if (n.kind != K || !n.handle) return std::nullopt;
    return n.handle.downcast_unchecked<T>();
}

template <class T>
using PayloadNative = Result<Value> (*)(Activation&, Object, pennon_gc::Gc<T>, std::span<const Value>);

template <class T, NativeObject::Kind K, PayloadNative<T> F>
Result<Value> on_payload(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto payload = payload_of<T, K>(this_obj);
    if (!payload) return Value();
    return F(a, this_obj, *payload, args);
}

}  // namespace pennon_core::avm1::globals

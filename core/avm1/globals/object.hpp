#pragma once
// The natives of Object and Function, and the broadcast behind
// AsBroadcaster.broadcastMessage.
#include <cstdint>
#include <span>

#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1::globals::object {

// Object called, and constructed (also ASnative(101, 9)).
Result<Value> function(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> constructor(Activation& activation, Object this_obj, std::span<const Value> args);

Result<Value> watch(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> unwatch(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> add_property(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> value_of(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> to_string(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> has_own_property(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> is_prototype_of(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> is_property_enumerable(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> to_locale_string(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> register_class(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> broadcast_message(Activation& activation, Object this_obj, std::span<const Value> args);

// Calls the method on each listener of the broadcaster's `_listeners` (a
// copy taken first); true when a listener was an object.
Result<bool> broadcast_internal(Activation& activation, Object broadcaster, std::span<const Value> args,
                                AvmString method);

// Defines `_listeners` (DONT_ENUM | DONT_DELETE... as given) holding the members.
void define_listeners(Activation& activation, Object obj, std::span<const Value> members, uint16_t attributes);

}  // namespace pennon_core::avm1::globals::object

namespace pennon_core::avm1::globals::function {

// Function called, and constructed.
Result<Value> function(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> constructor(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> call(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> apply(Activation& activation, Object this_obj, std::span<const Value> args);

}  // namespace pennon_core::avm1::globals::function

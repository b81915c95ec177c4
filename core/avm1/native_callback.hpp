#pragma once
// A bytecode function called by a native (a sort's comparator, a callback)
// in the frame the action loop's cached calls give it.
#include <optional>
#include <span>

#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {
class Activation;
class Object;
struct Avm1Function;
}  // namespace pennon_core::avm1

namespace pennon_core::avm1::detail {

// What RuntimeHost::exec_bytecode does for a plain call (reason Call) of `f`,
// `collectable` whether the call may collect; nullopt for a call that frame
// does not take (nothing done).
std::optional<Result<Value>> native_callback(Activation& caller, Object callee, const Avm1Function& f, Value this_value,
                                             uint8_t depth, std::span<const Value> args, bool collectable);

}  // namespace pennon_core::avm1::detail

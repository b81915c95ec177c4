#pragma once
// A function body that is one fused op returning its answer (a closure's
// `return x + k`), answered without entering the action loop.
#include <cstddef>
#include <optional>

namespace pennon_core::avm1 {

class Activation;
class DecodedBlock;

namespace detail {

// The number the body of `block` (its first op a Push
// of a register and a name, GetVariable, Add2, Subtract or Multiply, then
// Return) returns in the call's activation `a`, with its four actions
// counted, where the loop's op would answer it at once (a number in the
// register, a cached variable holding a number, no clock read on the way);
// nothing (and nothing counted) otherwise: the loop runs the body.
std::optional<double> one_op_return(Activation& a, const DecodedBlock& block);

}  // namespace detail

}  // namespace pennon_core::avm1
